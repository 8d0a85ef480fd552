/*
 * Runs the real program as a separate process, brings it either to a message box or to a running
 * state, ends it with a signal, and compares the folder afterwards. CatalogueOf builds catalogue
 * bytes and Contents summarises a folder so two snapshots can be compared. init gives each row a
 * fresh temporary folder, and cleanup removes it. signalAtAQuestion expects a normal exit with
 * code 0 and every file as it was, less the program's own lock. signalWhileRunning builds in this
 * process the state the program should have reached, using EditorSave, and expects the recovery
 * file to hold exactly that.
 */
#include "catalogue_codec.h"
#include "driven_support.h"
#include "editor.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_file.h"
#include "scripted_screen.h"

#include <QCryptographicHash>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// A catalogue of `count` records titled T1, T2, ...
QByteArray CatalogueOf(int count)
{
    // Slots are filled from 1 upward, and RecCount is set so the serialiser sees `count` records.
    // For count 2 this gives (Id 1, "T1", Waiting 0) and (Id 2, "T2", Waiting 0). The fixed date
    // makes every call with the same count return the same bytes, which the comparisons with
    // CatalogueOf(2) rely on.
    auto s = State::create();
    for (int i = 1; i <= count; ++i) {
        s->at(Field::Id, i) = Cell(i);
        s->at(Field::Title, i) = Cell(QStringLiteral("T%1").arg(i));
        s->at(Field::Waiting, i) = Cell(0);
    }
    s->RecCount = count;
    return Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
}

// Every file of the folder with what it holds, short ones in full. A link
// to something else than a file is only named: it may be endless.
QStringList Contents(const QString& dir)
{
    QStringList out;
    for (const QString& name : FolderEntries(dir)) {
        // isFile follows links, so a link to /dev/zero or a named pipe counts as not a file and is
        // never read.
        if (!QFileInfo(QDir(dir).filePath(name)).isFile()) {
            out << name + QStringLiteral(" (not a file)");
            continue;
        }
        const QByteArray bytes = ReadFileBytes(QDir(dir).filePath(name));
        // Files of up to 60 bytes are shown percent-encoded, so a failed comparison shows their
        // bytes. Longer files are shown as their size and SHA-1 in hex.
        out << name + u'=' +
                   (bytes.size() <= 60
                        ? QString::fromLatin1(bytes.toPercentEncoding())
                        : QString::number(bytes.size()) + u' ' +
                              QString::fromLatin1(
                                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)
                                      .toHex()));
    }
    return out;
}

const char* SignalName(int which)
{
    // Any number other than SIGTERM or SIGHUP is named SIGINT; the tables here use only these
    // three.
    return which == SIGTERM ? "SIGTERM" : which == SIGHUP ? "SIGHUP" : "SIGINT";
}

} // namespace

// The real program ended from outside (shutdown, logout, Ctrl+C): with a
// question open it ends at once and leaves every file as it was; while it
// runs, its last change reaches the recovery file first.
class TestEndings : public QObject, protected FolderFiles
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each row gets a new folder, so no file from one row reaches the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void signalAtAQuestion_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("signal");
        const QList<QPair<const char*, QString>> questions{
            {"too many records", Text::TooManyTitle},
            {"read error", Text::ReadErrorTitle},
            {"recovery", Text::RecoveryTitle},
            {"recovery, catalogue changed since", Text::RecoveryTitle},
            {"another computer's lock", Text::AlreadyOpenTitle},
            {"open in another window", Text::AlreadyOpenTitle},
            {"lock that is a pipe", Text::LockBlockedTitle},
            {"lock that is a link to /dev/zero", Text::LockBlockedTitle},
            {"save question after a change", Text::SaveTitle}};
        // There are 3 signals and 9 questions, so 27 rows, named like "read error, SIGHUP".
        for (int which : {SIGTERM, SIGHUP, SIGINT})
            for (const auto& [question, title] : questions)
                QTest::addRow("%s, %s", question, SignalName(which))
                    << QString::fromLatin1(question) << title << which;
    }

    void signalAtAQuestion()
    {
        QFETCH(QString, question);
        QFETCH(QString, title);
        QFETCH(int, signal);

        const QString dir = m_dir->path();
        // This is the start catalogue for every question; the branches below overwrite it or add
        // files beside it.
        write("Anime.ini", CatalogueOf(2));
        QLockFile otherWindow(p("Anime.ini.lock"));
        bool lockIsOurs = true;
        if (question == QLatin1String("too many records")) {
            // One line past State::MaxRecords records puts the file one record over the limit.
            write("Anime.ini", CatalogueOf(State::MaxRecords) + "5001,\"T5001\",,,,,,,,0\r\n");
            // Asked after this box, were the program not ended.
            write("Anime.ini.recovery", RecoveryFileBytes(FileBase(), CatalogueOf(3)));
        } else if (question == QLatin1String("read error")) {
            // Dropping the last five bytes leaves a catalogue that fails to read.
            write("Anime.ini", CatalogueOf(2).chopped(5));
        } else if (question.startsWith(QLatin1String("recovery"))) {
            // With "changed", the file on disk holds four records, so it no longer matches the
            // base of two records stored in the recovery file.
            const bool changed = question.contains(QLatin1String("changed"));
            if (changed)
                write("Anime.ini", CatalogueOf(4));
            write("Anime.ini.recovery",
                  RecoveryFileBytes(FileBase::of(CatalogueOf(2)), CatalogueOf(3)));
        } else if (question == QLatin1String("another computer's lock")) {
            // This lock names another host, so the program may not treat it as its own.
            write("Anime.ini.lock", "4242\nmirelda\nother-pc\n");
            lockIsOurs = false;
        } else if (question == QLatin1String("open in another window")) {
            // tryLock(0) returns at once. This process then holds a real lock while the program
            // starts.
            QVERIFY(otherWindow.tryLock(0));
            lockIsOurs = false;
        } else if (question == QLatin1String("lock that is a pipe")) {
            // The lock path becomes a named pipe; mkfifo returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(p("Anime.ini.lock")).constData(), 0644), 0);
            lockIsOurs = false;
        } else if (question == QLatin1String("lock that is a link to /dev/zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), p("Anime.ini.lock")));
            lockIsOurs = false;
        }

        // Driven starts the real program on this folder. Its lines are read with waitFor, and
        // commands are sent with send.
        Driven program(dir);
        // Only the save question needs a running program. A record is added, and the test waits up
        // to ten seconds for the recovery file to appear. Closing then asks the question.
        const bool started = question.startsWith(QLatin1String("save"));
        if (started) {
            QVERIFY2(program.waitFor("ready"), qPrintable(program.seen().join(u'|')));
            program.send(QStringLiteral("add 新记录"));
            QVERIFY(program.waitFor("added"));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p("Anime.ini.recovery")), 10000);
            program.send(QStringLiteral("close"));
        }
        // The program reports each box by its title. On failure, every line it printed is shown.
        QVERIFY2(program.waitFor(QStringLiteral("box ") + title),
                 qPrintable(program.seen().join(u'|')));
        // The snapshot is taken while the box is open. When the lock is the program's own, the
        // negative lookahead drops the "Anime.ini.lock=" entry, because the program must remove
        // that file as it ends. Locks the test planted stay in the expectation.
        QStringList expected = Contents(dir);
        if (lockIsOurs)
            expected =
                expected.filter(QRegularExpression(QStringLiteral("^(?!Anime\\.ini\\.lock=)")));

        program.signal(signal);
        QVERIFY(program.waitForEnd());
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        // A program stopped at a question before it started must never have reported ready.
        if (!started)
            QVERIFY2(!program.seen().contains(QStringLiteral("ready")),
                     qPrintable(program.seen().join(u'|')));
        QCOMPARE(Contents(dir), expected);
    }

    // A change made just before the signal, before the recovery file's next
    // write was due, is written before the program ends.
    void signalWhileRunning_data()
    {
        QTest::addColumn<int>("signal");
        for (int which : {SIGTERM, SIGHUP, SIGINT})
            QTest::newRow(SignalName(which)) << which;
    }

    void signalWhileRunning()
    {
        QFETCH(int, signal);
        write("Anime.ini", CatalogueOf(2));
        Driven program(m_dir->path());
        QVERIFY2(program.waitFor("ready"), qPrintable(program.seen().join(u'|')));
        program.send(QStringLiteral("add 新记录"));
        QVERIFY(program.waitFor("added"));
        program.signal(signal);
        QVERIFY(program.waitForEnd());
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);

        // The expected catalogue is the start catalogue plus one record whose fields are cleared
        // except data1. It is saved through EditorSave with a ScriptedScreen instead of windows,
        // and serialised with today's date, as the program does.
        auto changed = State::create();
        Catalogue::parseCatalogue(CatalogueOf(2), *changed);
        ScriptedScreen fake;
        EditorFields f;
        DataClear(f);
        f.data1 = QStringLiteral("新记录");
        EditorSave(*changed, fake, f);
        QCOMPARE(read("Anime.ini.recovery"),
                 RecoveryFileBytes(FileBase::of(CatalogueOf(2)),
                                   Catalogue::serialiseCatalogue(*changed, QDate::currentDate())));
        // The catalogue itself stays untouched. Only it and the recovery file remain, with no
        // lock.
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
        QCOMPARE(entries(), QStringList({"Anime.ini", "Anime.ini.recovery"}));
    }
};

QTEST_MAIN(TestEndings)
#include "tst_endings.moc"
