#include "catalogue_lock.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_fixture.h"
#include "scripted_screen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// One program at a time per catalogue, and the starts the lock allows or
// refuses.
class TestCatalogueLock : public QObject, protected FolderFiles
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        SetFolderWritable(m_dir->path(), true);
        m_dir.reset();
    }

    void secondProgramEndsUntouched()
    {
        write("Anime.ini", CatalogueOf(2));
        auto first = StartProgram(m_dir->path());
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
            SetFolderWritable(m_dir->path(), false);
        }
        CatalogueLock second(m_dir->path());
        QCOMPARE(second.tryLock(), taken);
        QCOMPARE(second.isLocked(), taken && holder != QLatin1String("read-only"));
    }

    // What the start makes of a lock file it finds.
    void lockFileAtStart_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("takenOver");
        QTest::addColumn<bool>("ahead"); // tried on its thread from the program's start

        const QStringList opens{"showSplash"};
        const QStringList refused{"message:资料库已打开", "endProgram"};
        for (const bool ahead : {false, true}) {
            const auto row = [ahead](const char* name) {
                return &QTest::newRow(
                    qPrintable(QString::fromUtf8(name) + (ahead ? ", tried ahead" : "")));
            };
            *row("empty (a power cut just after it was made)")
                << "empty" << QList<Answer>{} << opens << true << ahead;
            *row("garbled") << "garbled" << QList<Answer>{} << opens << true << ahead;
            *row("empty, its running program still writing it")
                << "writing" << QList<Answer>{} << refused << false << ahead;
            *row("dead process of this computer")
                << "dead" << QList<Answer>{} << opens << true << ahead;
            *row("running program of this computer")
                << "live" << QList<Answer>{} << refused << false << ahead;
            *row("other computer, No")
                << "other" << QList<Answer>{Answer::No}
                << refused.mid(0, 1) + QStringList{"endProgram"} << false << ahead;
            *row("other computer, unanswered")
                << "other" << QList<Answer>{Answer::Cancel} << refused << false << ahead;
            *row("other computer, Yes")
                << "other" << QList<Answer>{Answer::Yes}
                << QStringList{"message:资料库已打开", "showSplash"} << true << ahead;
        }
    }

    void lockFileAtStart()
    {
        QFETCH(QString, holder);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, log);
        QFETCH(bool, takenOver);
        QFETCH(bool, ahead);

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
        if (ahead)
            keeper.lockAhead(std::make_unique<CatalogueLockAhead>(m_dir->path()));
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

    // A lock tried ahead is let go when nobody takes it, or when the start
    // asks for another folder's.
    void lockAheadLetGo()
    {
        const QString lockPath = p("Anime.ini.lock");
        {
            CatalogueLockAhead ahead(m_dir->path());
        }
        QVERIFY(!QFile::exists(lockPath));

        QTemporaryDir other;
        QVERIFY(other.isValid());
        CatalogueLockAhead ahead(m_dir->path());
        LockAttempt attempt;
        QVERIFY(!ahead.take(other.path(), &attempt));
        QVERIFY(!QFile::exists(lockPath));
        CatalogueLock here(m_dir->path());
        QCOMPARE(here.attempt().outcome, LockAttempt::Outcome::Taken);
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
};

QTEST_GUILESS_MAIN(TestCatalogueLock)
#include "tst_catalogue_lock.moc"
