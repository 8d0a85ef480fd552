/*
 * Checks crash recovery end to end. After an edit, a keeper writes Anime.ini.recovery beside the
 * catalogue in the background, and the next start asks whether to restore it. StartProgram runs
 * the program against a folder with scripted answers. Each test then reads the fake screen's
 * boxes, log and ended flag, the keeper's write count and the entries left in the folder. init
 * gives every test function and data row a new temporary folder, and cleanup makes it writable
 * again before it is removed. Two CatalogueWriter subclasses make writes fail on demand: every
 * write, or only those to the catalogue.
 */
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "editor.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_file.h"
#include "recovery_fixture.h"
#include "scripted_screen.h"
#include "windows_path_limit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>

namespace {

// Fails every write while `failing` is set, from whatever thread writes.
class SwitchedWriter : public CatalogueWriter
{
public:
    // Starts set, so writes fail from the moment setWriter installs this writer; the test clears
    // it to let the keeper catch up.
    std::atomic<bool> failing{true};

protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        // While failing, the base writer is never called, so no byte reaches the device and the
        // piece counts as a failed write.
        return !failing && CatalogueWriter::writePiece(out, piece);
    }
};

// Refuses only pieces bound for a file named Anime.ini and hands every other piece to the base
// writer, so saving the catalogue fails while other writes go through.
class FailAnimeIni : public CatalogueWriter
{
protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        // qobject_cast yields null for a device that is not a file, and such a device is passed
        // on. Only the bare file name is compared, so Anime.ini matches in any folder, deep ones
        // included.
        auto* file = qobject_cast<QFileDevice*>(&out);
        if (file && QFileInfo(file->fileName()).fileName() == QLatin1String("Anime.ini"))
            return false;
        return CatalogueWriter::writePiece(out, piece);
    }
};

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data fills the rows that its
// namesake runs once each.
class TestRecovery : public QObject, protected FolderFiles
{
    Q_OBJECT

    std::unique_ptr<ProgramRun> start(QList<Answer> answers = {}, QString dir = QString()) const
    {
        // An empty dir means the test's own temporary folder; lifecycle and recoveryWriteCatchesUp
        // pass a deep folder or a mounted tmpfs instead.
        return StartProgram(dir.isEmpty() ? m_dir->path() : dir, answers);
    }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // On Windows the whole test case stops here unless enforce returns a positive value, since
        // the deep-folder rows use paths past MAX_PATH.
        QVERIFY(WindowsPathLimit::enforce() > 0);
#endif
    }

    void init()
    {
        // A new folder for every test function and every data row, so no row sees files another
        // left behind.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // unwritableFolder takes write permission away; it is given back first so the folder and
        // its contents can be removed when the QTemporaryDir is destroyed.
        SetFolderWritable(m_dir->path(), true);
        m_dir.reset();
    }

    // change -> killed -> start -> Yes / No -> how the run ends.
    void lifecycle_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("end"); // save, no-save, failed-save
        QTest::addColumn<QStringList>("titlesAfterStart");
        QTest::addColumn<bool>("recoveryAfterEnd");
        QTest::addColumn<QByteArray>("animeAfterEnd");
        QTest::addColumn<int>("depth"); // the folder's path in characters; 0 the test's own

        // restored is the two-title catalogue plus the title the killed run added; saved is the
        // catalogue on disk alone.
        const QStringList restored{"T1", "T2", "新记录"};
        const QStringList saved{"T1", "T2"};
        // Rows that save leave the expected bytes empty: the test parses the saved file to check
        // its titles, then takes its bytes as the expectation.
        QTest::newRow("Yes, then saved")
            << Answer::Yes << "save" << restored << false << QByteArray() << 0;
        QTest::newRow("Yes, then ended unsaved")
            << Answer::Yes << "no-save" << restored << false << CatalogueOf(2) << 0;
        // A failed save keeps the recovery file, so the restored title is still held there, and
        // Anime.ini keeps its two titles.
        QTest::newRow("Yes, then the save fails")
            << Answer::Yes << "failed-save" << restored << true << CatalogueOf(2) << 0;
        QTest::newRow("No, then saved")
            << Answer::No << "save" << saved << false << QByteArray() << 0;
        QTest::newRow("No, then ended unsaved")
            << Answer::No << "no-save" << saved << false << CatalogueOf(2) << 0;
        // Where the recovery file's name, or the folder's own, passes MAX_PATH.
        for (const int depth : {245, 300}) {
            QTest::addRow("Yes, then saved, folder of %d characters", depth)
                << Answer::Yes << "save" << restored << false << QByteArray() << depth;
            QTest::addRow("No, then ended unsaved, folder of %d characters", depth)
                << Answer::No << "no-save" << saved << false << CatalogueOf(2) << depth;
        }
    }

    void lifecycle()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, end);
        QFETCH(QStringList, titlesAfterStart);
        QFETCH(bool, recoveryAfterEnd);
        QFETCH(QByteArray, animeAfterEnd);
        QFETCH(int, depth);

        // Depth 0 runs in the temporary folder itself; otherwise DeepFolder builds a folder below
        // it whose path has that many characters, and an empty path means it could not.
        const QString dir = depth ? DeepFolder(m_dir->path(), depth) : m_dir->path();
        QVERIFY(!dir.isEmpty());
        const auto in = [&dir](const char* name) { return dir + u'/' + QLatin1String(name); };
        const auto read = [&in](const char* name) { return ReadFileBytes(in(name)); };
        // Both runs start from a catalogue of two titles written straight to disk.
        WriteFileBytes(in("Anime.ini"), CatalogueOf(2));
        {
            // The first run lives only in this block, so its ProgramRun is destroyed with no save
            // and no exit question, leaving the recovery file behind.
            auto first = start({}, dir);
            QVERIFY(first->fake.boxes.isEmpty());
            AddThroughEditor(*first->s, first->screen(), QStringLiteral("新记录"));
            // QTRY_COMPARE waits for the keeper's background write; once one write is counted, the
            // recovery file must exist.
            QTRY_COMPARE(first->keeper->writes(), 1);
            QVERIFY(QFile::exists(in("Anime.ini.recovery")));
            // Killed: nothing of the clean end runs.
        }
        // The catalogue still holds two titles: the new title lives only in the recovery file.
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));

        // The second run finds the recovery file and answers its question with the row's answer.
        auto second = start({answer}, dir);
        QCOMPARE(second->fake.boxes.size(), 1);
        const auto& box = second->fake.boxes[0];
        QCOMPARE(box.title, Text::RecoveryTitle);
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(Titles(*second->s), titlesAfterStart);
        // No deletes the recovery file at once; Yes keeps it for now, and the row's ending decides
        // whether it stays.
        QCOMPARE(QFile::exists(in("Anime.ini.recovery")), answer == Answer::Yes);
        // Asked before the main window comes.
        QCOMPARE(second->fake.log.indexOf("message:恢复提示"), 1);
        // With the question at index 1 and showMain at index 3 of the fake's log, exactly one
        // entry comes between them.
        QCOMPARE(second->fake.log.indexOf("showMain"), 3);

        // Three ways to end the run, chosen by the row's end column; each leaves its files for the
        // shared checks after it.
        if (end == QLatin1String("save")) {
            SaveDatabase(*second->s, second->screen());
            QVERIFY(second->fake.ended);
            // A fresh State parses the saved file, so the titles are checked from disk, not from
            // the running program. animeAfterEnd then takes those bytes so the shared comparison
            // below holds for this row too.
            auto check = State::create();
            QVERIFY(Catalogue::parseCatalogue(read("Anime.ini"), *check).result ==
                    Catalogue::ParseResult::Loaded);
            QCOMPARE(Titles(*check), titlesAfterStart);
            animeAfterEnd = read("Anime.ini");
        } else if (end == QLatin1String("no-save")) {
            // The exit question is answered No, so the program ends without saving and Anime.ini
            // keeps its two titles.
            second->fake.answers = {Answer::No};
            AskExit(*second->s, second->screen());
            QVERIFY(second->fake.ended);
        } else {
            // FailAnimeIni refuses every write to Anime.ini, so the save reports a write failure,
            // the program keeps running and the recovery file stays.
            FailAnimeIni writer;
            SaveDatabase(*second->s, second->screen(), writer);
            QVERIFY(!second->fake.ended);
            QCOMPARE(second->fake.boxes.last().title, Text::WriteFailTitle);
        }
        QCOMPARE(QFile::exists(in("Anime.ini.recovery")), recoveryAfterEnd);
        QCOMPARE(read("Anime.ini"), animeAfterEnd);
        // Nothing left beside them: no temporary file, no lock once the run is over.
        second.reset();
        // Once the run is destroyed, whatever it removes on its way out is gone; only the three
        // names taken out below may remain.
        QStringList left = FolderEntries(dir);
        left.removeAll(QStringLiteral("Anime.ini"));
        left.removeAll(QStringLiteral("Backup.txt"));
        left.removeAll(QStringLiteral("Anime.ini.recovery"));
        QCOMPARE(left, QStringList());
    }

    // The recovery file holds the catalogue file's own bytes after a line
    // naming the catalogue they were made to; changes in quick succession
    // share one write.
    void quickChangesShareOneWrite()
    {
        write("Anime.ini", CatalogueOf(2));
        auto run = start();
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T4"));
        // Both titles are added before the keeper's first write, so that one write carries both;
        // QTRY waits for it.
        QTRY_COMPARE(run->keeper->writes(), 1);
        // Three check intervals give the keeper room to write again, yet the count must still be
        // one.
        QTest::qWait(3 * RecoveryKeeper::CheckInterval);
        QCOMPARE(run->keeper->writes(), 1);
        // The first line names the catalogue the changes were made to.
        const QByteArray expected =
            RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                              Catalogue::serialiseCatalogue(*run->s, QDate::currentDate()));
        // The recovery bytes begin with a #recovery-base line giving the base catalogue's size in
        // bytes and its SHA-1 in hex, then CRLF, and the serialised catalogue follows directly.
        QVERIFY(expected.startsWith(
            "#recovery-base " + QByteArray::number(CatalogueOf(2).size()) + ' ' +
            QCryptographicHash::hash(CatalogueOf(2), QCryptographicHash::Sha1).toHex() +
            "\r\n\"20"));
        QCOMPARE(read("Anime.ini.recovery"), expected);
        // Nothing changed since: nothing more is written.
        run->keeper->check();
        // A check by hand with nothing changed since the last write leaves the count at one.
        QCOMPARE(run->keeper->writes(), 1);
    }

    void damagedRecoveryFileSetAside()
    {
        write("Anime.ini", CatalogueOf(2));
        // A recovery file with no #recovery-base line whose body does not parse as a catalogue.
        write("Anime.ini.recovery", "\"2003/12/24\"\r\nnot a catalogue");
        auto run = start();
        // A damaged file brings no question; the program loads the catalogue's two titles as if no
        // recovery file were there.
        QVERIFY(run->fake.boxes.isEmpty());
        QCOMPARE(Titles(*run->s), QStringList({"T1", "T2"}));
        // The damaged file is renamed, not deleted, with a time suffix that is the same in every
        // run; the lock file exists while the program runs.
        QCOMPARE(entries(), QStringList({"Anime.ini", "Anime.ini.lock",
                                         "Anime.ini.recovery.damaged-20031224-120000"}));
        // Its bytes are kept exactly, so whatever it held can still be looked at.
        QCOMPARE(read("Anime.ini.recovery.damaged-20031224-120000"),
                 QByteArray("\"2003/12/24\"\r\nnot a catalogue"));
    }

    // A folder that cannot be written: the program runs as before, quietly.
    void unwritableFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("A folder's read-only attribute refuses nothing on Windows");
#endif
        write("Anime.ini", CatalogueOf(2));
        // Write permission is taken from the folder itself, so no file of any kind can be created
        // in it.
        SetFolderWritable(m_dir->path(), false);
        auto run = start();
        QVERIFY(run->fake.boxes.isEmpty());
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        // The keeper still counts its attempt, but the listing shows nothing was created.
        QTRY_COMPARE(run->keeper->writes(), 1);
        QCOMPARE(entries(), QStringList{"Anime.ini"});
        // Answered No, the program ends without saving and leaves the catalogue as it was.
        run->fake.answers = {Answer::No};
        AskExit(*run->s, run->screen());
        QVERIFY(run->fake.ended);
        QCOMPARE(run->fake.boxes.size(), 1); // the exit question only
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    // A signal ends the program: the pending write finishes at once and the
    // file stays for the next start, whatever runs after.
    void endedBySignal()
    {
        write("Anime.ini", CatalogueOf(2));
        auto run = start();
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        // finishNow writes the pending change at once, without waiting for a timer, so the count
        // is one without QTRY.
        run->keeper->finishNow();
        QCOMPARE(run->keeper->writes(), 1);
        QCOMPARE(read("Anime.ini.recovery"),
                 RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                                   Catalogue::serialiseCatalogue(*run->s, QDate::currentDate())));
        // endChanges after that write leaves the recovery file on disk for the next start.
        run->keeper->endChanges();
        QVERIFY(QFile::exists(p("Anime.ini.recovery")));
    }

    // The recovery file against the catalogue it was made from. Only No
    // removes it; after Yes to changes made to another version of the
    // catalogue, that version is kept first: nothing is lost either way.
    void recoveryAgainstItsBase_data()
    {
        // saved: Anime.ini already holds the changes, so no question comes and the recovery file
        // goes. current: the base line matches Anime.ini. older: Anime.ini holds five titles, not
        // the two the changes were made to. none: the recovery file is the bare catalogue with no
        // base line. Cancel stands for leaving the question unanswered.
        QTest::addColumn<QString>("base"); // current, older, none, saved
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("recoveryStays");

        const QStringList restored{"T1", "T2", "新记录"};
        const QStringList current{"T1", "T2"};
        const QStringList imported{"T1", "T2", "T3", "T4", "T5"};
        // Answer::Ok is never given to the program: with no question expected, no answer is
        // scripted.
        QTest::newRow("the save completed before the end")
            << "saved" << Answer::Ok << QString() << restored << false;
        QTest::newRow("made from this catalogue, Yes")
            << "current" << Answer::Yes << Text::RecoveryText << restored << true;
        QTest::newRow("made from this catalogue, No")
            << "current" << Answer::No << Text::RecoveryText << current << false;
        QTest::newRow("made from this catalogue, unanswered")
            << "current" << Answer::Cancel << Text::RecoveryText << current << true;
        QTest::newRow("catalogue changed since (an import), Yes")
            << "older" << Answer::Yes << Text::RecoveryChangedText << restored << true;
        QTest::newRow("catalogue changed since (an import), No")
            << "older" << Answer::No << Text::RecoveryChangedText << imported << false;
        QTest::newRow("catalogue changed since (an import), unanswered")
            << "older" << Answer::Cancel << Text::RecoveryChangedText << imported << true;
        QTest::newRow("an earlier version's file, without a base, Yes")
            << "none" << Answer::Yes << Text::RecoveryChangedText << restored << true;
    }

    void recoveryAgainstItsBase()
    {
        QFETCH(QString, base);
        QFETCH(Answer, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, titles);
        QFETCH(bool, recoveryStays);

        // The changes are made once on a two-title table and serialised with a fixed date. The
        // same bytes then serve as the recovery body and, in the saved row, as the catalogue.
        auto changed = TableOf(CatalogueOf(2));
        ScriptedScreen editor;
        AddThroughEditor(*changed, editor, QStringLiteral("新记录"));
        const QByteArray changes = Catalogue::serialiseCatalogue(*changed, QDate(2003, 12, 25));
        // The catalogue on disk: five titles for older, the changes themselves for saved, and two
        // titles otherwise.
        const QByteArray catalogue = base == QLatin1String("older")   ? CatalogueOf(5)
                                     : base == QLatin1String("saved") ? changes
                                                                      : CatalogueOf(2);
        // Every row but none prefixes the changes with a base line for the two-title catalogue; in
        // the older row that base no longer matches the disk.
        const QByteArray recovery = base == QLatin1String("none")
                                        ? changes
                                        : RecoveryFileBytes(FileBase::of(CatalogueOf(2)), changes);
        write("Anime.ini", catalogue);
        write("Anime.ini.recovery", recovery);

        // Answers are scripted only when a question is expected.
        auto run = start(question.isEmpty() ? QList<Answer>{} : QList<Answer>{answer});
        QCOMPARE(run->fake.boxes.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(run->fake.boxes[0].text, question);
            QCOMPARE(run->fake.boxes[0].title, Text::RecoveryTitle);
            QCOMPARE(run->fake.boxes[0].buttons, MsgButtons::YesNoMustChoose);
        }
        const bool unanswered = answer == Answer::Cancel;
        // Unanswered, the program ends before its main window.
        QCOMPARE(run->fake.log.contains("showMain"), !unanswered);
        QCOMPARE(run->fake.ended, unanswered);
        if (!unanswered)
            QCOMPARE(Titles(*run->s), titles);
        // Starting never writes the catalogue itself, whatever the answer; restored titles are
        // held by the program, not written.
        QCOMPARE(read("Anime.ini"), catalogue);
        // Only a No and the saved row remove the recovery file; a Yes or no answer at all keeps
        // it.
        QCOMPARE(read("Anime.ini.recovery"), recoveryStays ? recovery : QByteArray("<missing>"));
        // A copy of the catalogue is kept under the before-recovery name only when Yes restores
        // changes whose base does not match the disk, as in the older and none rows.
        const bool keptFirst = answer == Answer::Yes && base != QLatin1String("current");
        const QString keptName = QStringLiteral("Anime.ini.before-recovery-20031224-120000");
        QCOMPARE(read(keptName), keptFirst ? catalogue : QByteArray("<missing>"));
    }

    // A recovery write that fails is tried again until one succeeds; after
    // ten seconds of failures the user is told once why.
    void recoveryWriteCatchesUp_data()
    {
        // Two ways to make writes fail: the SwitchedWriter refusing every piece, or real writes to
        // a small tmpfs that has been filled.
        QTest::addColumn<bool>("realDisk");
        QTest::newRow("failing writer") << false;
        QTest::newRow("full tmpfs") << true;
    }

    void recoveryWriteCatchesUp()
    {
        QFETCH(bool, realDisk);
        QString dir = m_dir->path();
        std::unique_ptr<SmallDisk> disk;
        // The real-disk row mounts a 256k tmpfs in a subfolder; without the rights to mount, the
        // row is skipped.
        if (realDisk) {
            dir = p("small");
            disk = std::make_unique<SmallDisk>(dir, "256k");
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)");
        }
        WriteFileBytes(dir + QStringLiteral("/Anime.ini"), CatalogueOf(2));
        auto run = start({}, dir);
        SwitchedWriter writer;
        // On the real disk the writer lets pieces through, and filling the disk makes the writes
        // themselves fail.
        if (realDisk) {
            writer.failing = false;
            disk->fill(true);
        }
        // The writer is installed after start, so every recovery write from the first change on
        // goes through it.
        run->keeper->setWriter(writer);
        const QString recovery = RecoveryPath(dir);

        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        // The keeper retries a failed write with no further change; three counted attempts show it
        // keeps trying.
        QTRY_VERIFY(run->keeper->writes() >= 3); // tried again without a further change
        QVERIFY(!QFile::exists(recovery));
        QVERIFY(run->fake.boxes.isEmpty()); // not yet ten seconds

        // The fake clock is moved past TellAfter instead of waiting, and the next failed attempt
        // brings the box.
        run->fake.clock = run->fake.clock.addSecs(RecoveryKeeper::TellAfter + 1);
        QTRY_COMPARE(run->fake.boxes.size(), 1);
        const auto& box = run->fake.boxes[0];
        QCOMPARE(box.title, Text::UnprotectedTitle);
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // The detail names the recovery file's path with the platform's separators, and the detail
        // is printed when it does not.
        QVERIFY2(box.detail.contains(QDir::toNativeSeparators(recovery)), qPrintable(box.detail));
        const int told = run->keeper->writes();
        // Three more failed attempts after the box must not bring a second one.
        QTRY_VERIFY(run->keeper->writes() >= told + 3);
        QCOMPARE(run->fake.boxes.size(), 1); // once

        // Writes succeed again: the disk is emptied or the writer stops refusing.
        if (realDisk)
            disk->fill(false);
        else
            writer.failing = false;
        QTRY_VERIFY(QFile::exists(recovery));
        // The write that made it is looked at by the next check.
        QTest::qWait(2 * RecoveryKeeper::CheckInterval);
        // The file holds the current catalogue, base line included, so the retried write carried
        // the change made while writes failed.
        QCOMPARE(ReadFileBytes(recovery),
                 RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                                   Catalogue::serialiseCatalogue(*run->s, QDate::currentDate())));
        // Caught up: nothing more to write.
        const int done = run->keeper->writes();
        // Three more intervals with nothing changed bring no further write.
        QTest::qWait(3 * RecoveryKeeper::CheckInterval);
        QCOMPARE(run->keeper->writes(), done);
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
