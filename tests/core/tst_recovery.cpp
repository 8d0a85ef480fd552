#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "editor.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_file.h"
#include "scripted_screen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A catalogue of `count` records titled T1, T2, ...
QByteArray CatalogueOf(int count)
{
    auto s = State::create();
    for (int i = 1; i <= count; ++i) {
        s->at(Field::Id, i) = Cell(i);
        s->at(Field::Title, i) = Cell(QStringLiteral("T%1").arg(i));
        s->at(Field::Location, i) = Cell(QStringLiteral("B"));
        s->at(Field::Waiting, i) = Cell(0);
    }
    s->RecCount = count;
    return Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
}

QStringList Titles(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << s.at(Field::Title, slot).text();
    return out;
}

// Stores a new record through the editor, as its 编辑终了 button does.
void AddThroughEditor(State& s, const Screens& screen, const QString& title)
{
    s.EditFlag = 0;
    EditorFields f;
    DataClear(f);
    f.data1 = title;
    EditorSave(s, screen, f);
}

// The fake's screens with a real guard.
Screens WithGuard(ScriptedScreen& fake, CatalogueGuard& guard)
{
    return Screens{fake, fake, fake, fake, fake, fake, fake, guard};
}

// Fails every write while `failing` is set, from whatever thread writes.
class SwitchedWriter : public CatalogueWriter
{
public:
    std::atomic<bool> failing{true};

protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        return !failing && CatalogueWriter::writePiece(out, piece);
    }
};

// A catalogue of `count` records as the table holds it.
std::unique_ptr<State> TableOf(const QByteArray& bytes)
{
    auto s = State::create();
    Catalogue::parseCatalogue(bytes, *s);
    return s;
}

class FailAnimeIni : public CatalogueWriter
{
protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        auto* file = qobject_cast<QFileDevice*>(&out);
        if (file && QFileInfo(file->fileName()).fileName() == QLatin1String("Anime.ini"))
            return false;
        return CatalogueWriter::writePiece(out, piece);
    }
};

} // namespace

class TestRecovery : public QObject, protected FolderFiles
{
    Q_OBJECT

    void setDirWritable(bool writable) const
    {
        QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (writable)
            bits |= QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(m_dir->path(), bits));
    }

    // A run of the program up to its main window, with the real guard.
    struct Run
    {
        std::unique_ptr<State> s = State::create();
        ScriptedScreen fake;
        std::unique_ptr<RecoveryKeeper> keeper;
        Screens screen() { return WithGuard(fake, *keeper); }
    };
    std::unique_ptr<Run> start(QList<Answer> answers = {}, QString dir = QString()) const
    {
        auto run = std::make_unique<Run>();
        run->s->DataDir = dir.isEmpty() ? m_dir->path() : dir;
        run->keeper = std::make_unique<RecoveryKeeper>(*run->s);
        run->keeper->tellFailuresTo(run->fake, run->fake);
        run->fake.answers = answers;
        Main(*run->s, run->screen());
        LoadDatabase(*run->s, run->screen());
        return run;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        setDirWritable(true);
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

        const QStringList restored{"T1", "T2", "新记录"};
        const QStringList saved{"T1", "T2"};
        QTest::newRow("Yes, then saved")
            << Answer::Yes << "save" << restored << false << QByteArray();
        QTest::newRow("Yes, then ended unsaved")
            << Answer::Yes << "no-save" << restored << false << CatalogueOf(2);
        QTest::newRow("Yes, then the save fails")
            << Answer::Yes << "failed-save" << restored << true << CatalogueOf(2);
        QTest::newRow("No, then saved") << Answer::No << "save" << saved << false << QByteArray();
        QTest::newRow("No, then ended unsaved")
            << Answer::No << "no-save" << saved << false << CatalogueOf(2);
    }

    void lifecycle()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, end);
        QFETCH(QStringList, titlesAfterStart);
        QFETCH(bool, recoveryAfterEnd);
        QFETCH(QByteArray, animeAfterEnd);

        write("Anime.ini", CatalogueOf(2));
        {
            auto first = start();
            QVERIFY(first->fake.boxes.isEmpty());
            AddThroughEditor(*first->s, first->screen(), QStringLiteral("新记录"));
            QTRY_COMPARE(first->keeper->writes(), 1);
            QVERIFY(QFile::exists(p("Anime.ini.recovery")));
            // Killed: nothing of the clean end runs.
        }
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));

        auto second = start({answer});
        QCOMPARE(second->fake.boxes.size(), 1);
        const auto& box = second->fake.boxes[0];
        QCOMPARE(box.title, Text::RecoveryTitle);
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(Titles(*second->s), titlesAfterStart);
        QCOMPARE(QFile::exists(p("Anime.ini.recovery")), answer == Answer::Yes);
        // Asked before the main window comes.
        QCOMPARE(second->fake.log.indexOf("message:恢复提示"), 1);
        QCOMPARE(second->fake.log.indexOf("showMain"), 3);

        if (end == QLatin1String("save")) {
            SaveDatabase(*second->s, second->screen());
            QVERIFY(second->fake.ended);
            auto check = State::create();
            QVERIFY(Catalogue::parseCatalogue(read("Anime.ini"), *check).result ==
                    Catalogue::ParseResult::Loaded);
            QCOMPARE(Titles(*check), titlesAfterStart);
            animeAfterEnd = read("Anime.ini");
        } else if (end == QLatin1String("no-save")) {
            second->fake.answers = {Answer::No};
            AskExit(*second->s, second->screen());
            QVERIFY(second->fake.ended);
        } else {
            FailAnimeIni writer;
            SaveDatabase(*second->s, second->screen(), writer);
            QVERIFY(!second->fake.ended);
            QCOMPARE(second->fake.boxes.last().title, Text::WriteFailTitle);
        }
        QCOMPARE(QFile::exists(p("Anime.ini.recovery")), recoveryAfterEnd);
        QCOMPARE(read("Anime.ini"), animeAfterEnd);
    }

    // The recovery file holds the catalogue file's own bytes; changes in quick
    // succession share one write.
    void quickChangesShareOneWrite()
    {
        write("Anime.ini", CatalogueOf(2));
        auto run = start();
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T4"));
        QTRY_COMPARE(run->keeper->writes(), 1);
        QTest::qWait(3 * RecoveryKeeper::CheckInterval);
        QCOMPARE(run->keeper->writes(), 1);
        // The first line names the catalogue the changes were made to.
        const QByteArray expected =
            RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                              Catalogue::serialiseCatalogue(*run->s, QDate::currentDate()));
        QVERIFY(expected.startsWith(
            "#recovery-base " + QByteArray::number(CatalogueOf(2).size()) + ' ' +
            QCryptographicHash::hash(CatalogueOf(2), QCryptographicHash::Sha1).toHex() +
            "\r\n\"20"));
        QCOMPARE(read("Anime.ini.recovery"), expected);
        // Nothing changed since: nothing more is written.
        run->keeper->check();
        QCOMPARE(run->keeper->writes(), 1);
    }

    void damagedRecoveryFileSetAside()
    {
        write("Anime.ini", CatalogueOf(2));
        write("Anime.ini.recovery", "\"2003/12/24\"\r\nnot a catalogue");
        auto run = start();
        QVERIFY(run->fake.boxes.isEmpty());
        QCOMPARE(Titles(*run->s), QStringList({"T1", "T2"}));
        QCOMPARE(entries(), QStringList({"Anime.ini", "Anime.ini.lock",
                                         "Anime.ini.recovery.damaged-20031224-120000"}));
        QCOMPARE(read("Anime.ini.recovery.damaged-20031224-120000"),
                 QByteArray("\"2003/12/24\"\r\nnot a catalogue"));
    }

    // A folder that cannot be written: the program runs as before, quietly.
    void unwritableFolder()
    {
        write("Anime.ini", CatalogueOf(2));
        setDirWritable(false);
        auto run = start();
        QVERIFY(run->fake.boxes.isEmpty());
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        QTRY_COMPARE(run->keeper->writes(), 1);
        QCOMPARE(entries(), QStringList{"Anime.ini"});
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
        run->keeper->finishNow();
        QCOMPARE(run->keeper->writes(), 1);
        QCOMPARE(read("Anime.ini.recovery"),
                 RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                                   Catalogue::serialiseCatalogue(*run->s, QDate::currentDate())));
        run->keeper->endChanges();
        QVERIFY(QFile::exists(p("Anime.ini.recovery")));
    }

    // The recovery file against the catalogue it was made from. Only No
    // removes it; after Yes to changes made to another version of the
    // catalogue, that version is kept first: nothing is lost either way.
    void recoveryAgainstItsBase_data()
    {
        QTest::addColumn<QString>("base"); // current, older, none, saved
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("recoveryStays");

        const QStringList restored{"T1", "T2", "新记录"};
        const QStringList current{"T1", "T2"};
        const QStringList imported{"T1", "T2", "T3", "T4", "T5"};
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

        auto changed = TableOf(CatalogueOf(2));
        ScriptedScreen editor;
        AddThroughEditor(*changed, editor, QStringLiteral("新记录"));
        const QByteArray changes = Catalogue::serialiseCatalogue(*changed, QDate(2003, 12, 25));
        const QByteArray catalogue = base == QLatin1String("older")   ? CatalogueOf(5)
                                     : base == QLatin1String("saved") ? changes
                                                                      : CatalogueOf(2);
        const QByteArray recovery = base == QLatin1String("none")
                                        ? changes
                                        : RecoveryFileBytes(FileBase::of(CatalogueOf(2)), changes);
        write("Anime.ini", catalogue);
        write("Anime.ini.recovery", recovery);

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
        QCOMPARE(read("Anime.ini"), catalogue);
        QCOMPARE(read("Anime.ini.recovery"), recoveryStays ? recovery : QByteArray("<missing>"));
        const bool keptFirst = answer == Answer::Yes && base != QLatin1String("current");
        const QString keptName = QStringLiteral("Anime.ini.before-recovery-20031224-120000");
        QCOMPARE(read(keptName), keptFirst ? catalogue : QByteArray("<missing>"));
    }

    // What the start makes of a lock file it finds.
    void lockFileAtStart_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("takenOver");

        const QStringList opens{"showSplash"};
        const QStringList refused{"message:资料库已打开", "endProgram"};
        QTest::newRow("empty (a power cut just after it was made)")
            << "empty" << QList<Answer>{} << opens << true;
        QTest::newRow("garbled") << "garbled" << QList<Answer>{} << opens << true;
        QTest::newRow("empty, its running program still writing it")
            << "writing" << QList<Answer>{} << refused << false;
        QTest::newRow("dead process of this computer")
            << "dead" << QList<Answer>{} << opens << true;
        QTest::newRow("running program of this computer")
            << "live" << QList<Answer>{} << refused << false;
        QTest::newRow("other computer, No")
            << "other" << QList<Answer>{Answer::No} << refused.mid(0, 1) + QStringList{"endProgram"}
            << false;
        QTest::newRow("other computer, unanswered")
            << "other" << QList<Answer>{Answer::Cancel} << refused << false;
        QTest::newRow("other computer, Yes")
            << "other" << QList<Answer>{Answer::Yes}
            << QStringList{"message:资料库已打开", "showSplash"} << true;
    }

    void lockFileAtStart()
    {
        QFETCH(QString, holder);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, log);
        QFETCH(bool, takenOver);

        write("Anime.ini", CatalogueOf(2));
        const QString lockPath = p("Anime.ini.lock");
        CatalogueLock live(m_dir->path());
        int writing = -1;
        if (holder == QLatin1String("empty") || holder == QLatin1String("writing")) {
            write("Anime.ini.lock", QByteArray());
        } else if (holder == QLatin1String("garbled")) {
            write("Anime.ini.lock", QByteArray("\x01\xFF garbage\n\n", 12));
        } else if (holder == QLatin1String("dead")) {
            QProcess gone;
            gone.start(QStringLiteral("true"));
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            write("Anime.ini.lock", QByteArray::number(pid) + "\nmirelda\n" +
                                        QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("live")) {
            QCOMPARE(live.attempt().outcome, LockAttempt::Outcome::Taken);
        } else if (holder == QLatin1String("other")) {
            write("Anime.ini.lock", "4242\nmirelda\nother-pc\n");
        }
        if (holder == QLatin1String("writing")) {
            // As QLockFile holds it between making the file and writing its name.
            writing = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(writing >= 0 && ::flock(writing, LOCK_EX | LOCK_NB) == 0);
        }
        const QByteArray before = read("Anime.ini.lock");

        auto s = State::create();
        s->DataDir = m_dir->path();
        ScriptedScreen fake;
        fake.answers = answers;
        RecoveryKeeper keeper(*s);
        Main(*s, WithGuard(fake, keeper));
        if (writing >= 0)
            ::close(writing);
        QCOMPARE(fake.log, log);
        if (holder == QLatin1String("other")) {
            QCOMPARE(fake.boxes[0].icon, MsgIcon::Question);
            QCOMPARE(fake.boxes[0].buttons, MsgButtons::YesNoDefaultNo);
            QVERIFY2(fake.boxes[0].text.contains(QStringLiteral("“other-pc”")),
                     qPrintable(fake.boxes[0].text));
        }
        const QByteArray after = read("Anime.ini.lock");
        if (takenOver)
            QVERIFY(
                after.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        else
            QCOMPARE(after, before);
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    // A lock that cannot be made stops the start and says why; only a folder
    // without write bits runs without one, as before.
    void lockCannotBeMade_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full" << QStringLiteral("磁盘已满");
        QTest::newRow("immutable folder")
            << "immutable" << QStringLiteral("这个文件夹不允许建立文件");
    }

    void lockCannotBeMade()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QString dir = m_dir->path();
        std::unique_ptr<SmallDisk> disk;
        if (cause == QLatin1String("full")) {
            dir = p("small");
            disk = std::make_unique<SmallDisk>(dir, "64k");
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)");
            WriteFileBytes(dir + QStringLiteral("/Anime.ini"), CatalogueOf(2));
            disk->fill(true);
        } else {
            write("Anime.ini", CatalogueOf(2));
        }
        const QStringList before = FolderEntries(dir);
        struct Mutable
        {
            QString dir;
            bool set = false;
            ~Mutable()
            {
                if (set)
                    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir});
            }
        } immutable{dir};
        if (cause == QLatin1String("immutable")) {
            immutable.set =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir}) == 0;
            if (!immutable.set)
                QSKIP("chattr +i does not work here");
        }

        auto s = State::create();
        s->DataDir = dir;
        ScriptedScreen fake;
        RecoveryKeeper keeper(*s);
        Main(*s, WithGuard(fake, keeper));
        QCOMPARE(fake.log, QStringList({"message:资料库无法锁定", "endProgram"}));
        QCOMPARE(fake.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(fake.boxes[0].text, Text::LockFailedText.arg(reason));
        QVERIFY(fake.boxes[0].detail.contains(QDir::toNativeSeparators(dir)));
        QCOMPARE(FolderEntries(dir), before);
    }

    // A recovery write that fails is tried again until one succeeds; after
    // ten seconds of failures the user is told once why.
    void recoveryWriteCatchesUp_data()
    {
        QTest::addColumn<bool>("realDisk");
        QTest::newRow("failing writer") << false;
        QTest::newRow("full tmpfs") << true;
    }

    void recoveryWriteCatchesUp()
    {
        QFETCH(bool, realDisk);
        QString dir = m_dir->path();
        std::unique_ptr<SmallDisk> disk;
        if (realDisk) {
            dir = p("small");
            disk = std::make_unique<SmallDisk>(dir, "256k");
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)");
        }
        WriteFileBytes(dir + QStringLiteral("/Anime.ini"), CatalogueOf(2));
        auto run = start({}, dir);
        SwitchedWriter writer;
        if (realDisk) {
            writer.failing = false;
            disk->fill(true);
        }
        run->keeper->setWriter(writer);
        const QString recovery = RecoveryPath(dir);

        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        QTRY_VERIFY(run->keeper->writes() >= 3); // tried again without a further change
        QVERIFY(!QFile::exists(recovery));
        QVERIFY(run->fake.boxes.isEmpty()); // not yet ten seconds

        run->fake.clock = run->fake.clock.addSecs(RecoveryKeeper::TellAfter + 1);
        QTRY_COMPARE(run->fake.boxes.size(), 1);
        const auto& box = run->fake.boxes[0];
        QCOMPARE(box.title, Text::UnprotectedTitle);
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QVERIFY2(box.detail.contains(QDir::toNativeSeparators(recovery)), qPrintable(box.detail));
        const int told = run->keeper->writes();
        QTRY_VERIFY(run->keeper->writes() >= told + 3);
        QCOMPARE(run->fake.boxes.size(), 1); // once

        if (realDisk)
            disk->fill(false);
        else
            writer.failing = false;
        QTRY_VERIFY(QFile::exists(recovery));
        // The write that made it is looked at by the next check.
        QTest::qWait(2 * RecoveryKeeper::CheckInterval);
        QCOMPARE(ReadFileBytes(recovery),
                 RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                                   Catalogue::serialiseCatalogue(*run->s, QDate::currentDate())));
        // Caught up: nothing more to write.
        const int done = run->keeper->writes();
        QTest::qWait(3 * RecoveryKeeper::CheckInterval);
        QCOMPARE(run->keeper->writes(), done);
    }

    void secondProgramEndsUntouched()
    {
        write("Anime.ini", CatalogueOf(2));
        auto first = start();
        const QStringList before = entries();
        auto s = State::create();
        s->DataDir = m_dir->path();
        ScriptedScreen fake;
        RecoveryKeeper keeper(*s);
        Main(*s, WithGuard(fake, keeper));
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes[0].title, Text::AlreadyOpenTitle);
        QCOMPARE(fake.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(fake.log, QStringList({"message:资料库已打开", "endProgram"}));
        QCOMPARE(entries(), before);
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    void lock_data()
    {
        QTest::addColumn<QString>("holder"); // none, live, dead, read-only folder
        QTest::addColumn<bool>("taken");
        QTest::newRow("free") << "none" << true;
        QTest::newRow("held by a running program") << "live" << false;
        QTest::newRow("left by a dead process") << "dead" << true;
        QTest::newRow("read-only folder") << "read-only" << true;
    }

    void lock()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        CatalogueLock live(m_dir->path());
        if (holder == QLatin1String("live")) {
            QVERIFY(live.tryLock());
        } else if (holder == QLatin1String("dead")) {
            QProcess gone;
            gone.start(QStringLiteral("true"));
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            // QLockFile's own format: pid, application name, host name.
            write("Anime.ini.lock", QByteArray::number(pid) + '\n' +
                                        QCoreApplication::applicationName().toUtf8() + '\n' +
                                        QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("read-only")) {
            setDirWritable(false);
        }
        CatalogueLock second(m_dir->path());
        QCOMPARE(second.tryLock(), taken);
        QCOMPARE(second.isLocked(), taken && holder != QLatin1String("read-only"));
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
