/*
 * Tests the lock that lets only one program at a time work on a catalogue folder, and what a start
 * does with each kind of lock file it finds. Each test gets a fresh temporary folder from init,
 * and cleanup gives the folder back its write access before dropping it. A test puts a catalogue
 * and a lock file in some state, runs Main against a ScriptedScreen fake, then compares the fake's
 * log, its boxes and the files left behind. Cases that could hang, or that need changed ownership,
 * run in a child through RunInChild, which hands back what was shown as text built by Shown. On
 * Windows, initTestCase first makes sure long paths are in force, so the deep-folder rows really
 * reach past MAX_PATH.
 */
#include "catalogue_lock.h"
#include "child_run.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_fixture.h"
#include "scripted_screen.h"
#include "windows_path_limit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The id of a process that has ended.
qint64 DeadPid()
{
    // Starts a command that exits at once and waits for it to end, so the pid belongs to a process
    // that is gone. It returns 0 if the command never started or never finished, and callers check
    // for that with pid > 0.
    QProcess gone;
#ifdef Q_OS_WIN
    gone.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
#else
    gone.start(QStringLiteral("true"));
#endif
    if (!gone.waitForStarted())
        return 0;
    // The pid is read while the process may still run, because QProcess reports 0 once no process
    // is running.
    const qint64 pid = gone.processId();
    return gone.waitForFinished() ? pid : 0;
}

// The lock file held open, as QLockFile holds it between making the file and
// writing its owner in.
class HeldOpen
{
public:
    // Opens an existing lock file and holds it. On Windows the handle lets others read the file
    // but not write or delete it. On POSIX the descriptor carries an exclusive flock. If either
    // step fails, held() reports false.
    explicit HeldOpen(const QString& path)
    {
#ifdef Q_OS_WIN
        // In the long form, as Windows wants a path past MAX_PATH.
        const std::wstring name = L"\\\\?\\" + QDir::toNativeSeparators(path).toStdWString();
        // OPEN_EXISTING makes a missing file give INVALID_HANDLE_VALUE instead of creating one.
        // FILE_SHARE_READ alone refuses any other open for writing or deleting while this handle
        // lives.
        m_handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        // O_CLOEXEC keeps processes started by the test from inheriting the descriptor.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        // LOCK_NB returns at once if someone else holds the lock. The descriptor is then closed
        // and set to -1, so the caller's QVERIFY(held()) fails instead of the test blocking.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
#endif
    }
    ~HeldOpen()
    {
        close();
    }
    // Copying is deleted because two copies would close the same handle or descriptor twice.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
#ifdef Q_OS_WIN
    bool held() const
    {
        return m_handle != INVALID_HANDLE_VALUE;
    }
    // std::exchange sets the invalid value before the handle is closed, so a second close(),
    // including the one from the destructor, does nothing.
    void close()
    {
        if (held())
            ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    bool held() const
    {
        return m_fd >= 0;
    }
    // Closing is idempotent for the same reason: m_fd becomes -1 before ::close runs.
    void close()
    {
        if (held())
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
#endif
};

// What a start showed, a line each: the fake's log, then the text of each box.
QByteArray Shown(const ScriptedScreen& fake)
{
    // The fake's log lines come first, then one "box:" line per box. Newlines inside a box's text
    // become spaces, so each box stays one line after the output is split on '\n'. For example,
    // the text "a\nb" becomes "box:a b".
    QStringList lines = fake.log;
    for (const ScriptedScreen::Box& box : fake.boxes)
        lines << QStringLiteral("box:") + QString(box.text).replace(u'\n', u' ');
    return lines.join(u'\n').toUtf8();
}

} // namespace

// One program at a time per catalogue, and the starts the lock allows or
// refuses.
class TestCatalogueLock : public QObject, protected FolderFiles
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // Long paths must be in force before the deep-folder rows run, and a file under a
        // 270-character folder must pass the check.
        QVERIFY(WindowsPathLimit::enforce() > 0);
        const QTemporaryDir probe;
        QVERIFY(WindowsPathLimit::enforced(DeepFolder(probe.path(), 270) + QStringLiteral("/x")));
#endif
    }

    void init()
    {
        // A fresh folder for every test function and data row, so no lock file or catalogue
        // carries over.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Write access comes back first, because some tests clear the folder's write bits, and the
        // entries of a folder without them cannot be removed on POSIX.
        SetFolderWritable(m_dir->path(), true);
        m_dir.reset();
    }

    void secondProgramEndsUntouched()
    {
        // StartProgram keeps a first program working on the folder. The second start must then
        // show exactly one information box and end.
        write("Anime.ini", CatalogueOf(2));
        auto first = StartProgram(m_dir->path());
        // Taken after the first start, so the first program's own lock file is part of what must
        // stay.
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
        // For each holder, the data rows run at depths 0, 245 and 300. The read-only row runs only
        // at depth 0. For example, "held by a running program, folder of 245 characters" expects
        // taken to be false.
        QTest::addColumn<QString>("holder"); // none, live, dead, read-only folder
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("depth"); // the folder's path in characters; 0 the test's own
        for (const int depth : {0, 245, 300}) {
            const QString in =
                depth ? QStringLiteral(", folder of %1 characters").arg(depth) : QString();
            QTest::addRow("free%s", qPrintable(in)) << "none" << true << depth;
            QTest::addRow("held by a running program%s", qPrintable(in))
                << "live" << false << depth;
            QTest::addRow("left by a dead process%s", qPrintable(in)) << "dead" << true << depth;
        }
        QTest::newRow("read-only folder") << "read-only" << true << 0;
    }

    void lock()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        QFETCH(int, depth);
        // A depth of 0 uses the temporary folder itself; any other depth builds a nested folder
        // whose path has that many characters.
        const QString dir = depth ? DeepFolder(m_dir->path(), depth) : m_dir->path();
        QVERIFY(!dir.isEmpty());
        CatalogueLock live(dir);
        if (holder == QLatin1String("live")) {
            // A lock held by this same process stands in for a running program, because a second
            // CatalogueLock on the folder sees the first one's lock.
            QVERIFY(live.tryLock());
        } else if (holder == QLatin1String("dead")) {
            const qint64 pid = DeadPid();
            QVERIFY(pid > 0);
            // QLockFile's own format: pid, application name, host name.
            WriteFileBytes(dir + QStringLiteral("/Anime.ini.lock"),
                           QByteArray::number(pid) + '\n' +
                               QCoreApplication::applicationName().toUtf8() + '\n' +
                               QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("read-only")) {
#ifdef Q_OS_WIN
            QSKIP("A folder's read-only attribute refuses nothing on Windows");
#endif
            // The depth is 0 in this row, so m_dir->path() is the folder the lock goes in.
            SetFolderWritable(m_dir->path(), false);
        }
        CatalogueLock second(dir);
        QCOMPARE(second.tryLock(), taken);
        // In a read-only folder, tryLock still reports success but nothing is locked: the start
        // goes on without a lock. For example, for read-only, taken is true and the holder is
        // read-only, so isLocked must be false.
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
        QTest::addColumn<int>("depth");  // the folder's path in characters; 0 the test's own

        // The two expected logs: a start that goes on to the splash, and a start that shows the
        // already-open message and ends.
        const QStringList opens{"showSplash"};
        const QStringList refused{"message:资料库已打开", "endProgram"};
        // In a folder whose lock file's name passes MAX_PATH, and one that passes it itself.
        for (const auto& [ahead, depth] :
             {std::pair{false, 0}, {true, 0}, {false, 245}, {false, 300}}) {
            // Builds the row name from the case plus the loop's ahead and depth, and returns a
            // pointer to the new row so the values can be streamed in. For example, ahead true and
            // depth 0 give "garbled, tried ahead". Trying ahead is paired only with depth 0.
            const auto row = [ahead, depth](const char* name) {
                QString tail = ahead ? QStringLiteral(", tried ahead") : QString();
                if (depth)
                    tail += QStringLiteral(", folder of %1 characters").arg(depth);
                return &QTest::newRow(qPrintable(QString::fromUtf8(name) + tail));
            };
            *row("empty (a power cut just after it was made)")
                << "empty" << QList<Answer>{} << opens << true << ahead << depth;
            *row("garbled") << "garbled" << QList<Answer>{} << opens << true << ahead << depth;
            *row("empty, its running program still writing it")
                << "writing" << QList<Answer>{} << refused << false << ahead << depth;
            *row("dead process of this computer")
                << "dead" << QList<Answer>{} << opens << true << ahead << depth;
            *row("running program of this computer")
                << "live" << QList<Answer>{} << refused << false << ahead << depth;
            *row("other computer, No")
                << "other" << QList<Answer>{Answer::No}
                << refused.mid(0, 1) + QStringList{"endProgram"} << false << ahead << depth;
            *row("other computer, unanswered")
                << "other" << QList<Answer>{Answer::Cancel} << refused << false << ahead << depth;
            *row("other computer, Yes")
                << "other" << QList<Answer>{Answer::Yes}
                << QStringList{"message:资料库已打开", "showSplash"} << true << ahead << depth;
        }
    }

    // Puts the lock file in its state, keeps its bytes, and runs Main. A lock that is taken over
    // must then start with this process's pid and a newline. Any other lock must be byte for byte
    // what it was. The catalogue itself is never changed.
    void lockFileAtStart()
    {
        QFETCH(QString, holder);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, log);
        QFETCH(bool, takenOver);
        QFETCH(bool, ahead);
        QFETCH(int, depth);

        const QString dir = depth ? DeepFolder(m_dir->path(), depth) : m_dir->path();
        QVERIFY(!dir.isEmpty());
        const auto in = [&dir](const char* name) { return dir + u'/' + QLatin1String(name); };
        WriteFileBytes(in("Anime.ini"), CatalogueOf(2));
        const QString lockPath = in("Anime.ini.lock");
        CatalogueLock live(dir);
        std::unique_ptr<HeldOpen> writing;
        // "empty" and "writing" both leave a zero-byte lock. "writing" also keeps the file held
        // open, which is what tells a lock still being written apart from one a power cut left.
        if (holder == QLatin1String("empty") || holder == QLatin1String("writing")) {
            WriteFileBytes(lockPath, QByteArray());
        } else if (holder == QLatin1String("garbled")) {
            // The length is given explicitly, so the literal is written byte for byte, embedded
            // bytes included.
            WriteFileBytes(lockPath, QByteArray("\x01\xFF garbage\n\n", 12));
        } else if (holder == QLatin1String("dead")) {
            const qint64 pid = DeadPid();
            QVERIFY(pid > 0);
            WriteFileBytes(lockPath, QByteArray::number(pid) + "\nmirelda\n" +
                                         QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("live")) {
            // Taking the lock in this process makes Main meet a lock held by a running program on
            // this computer.
            QCOMPARE(live.attempt().outcome, LockAttempt::Outcome::Taken);
        } else if (holder == QLatin1String("other")) {
            // The host name differs from this one, so the pid cannot be checked here and the start
            // has to ask the user.
            WriteFileBytes(lockPath, "4242\nmirelda\nother-pc\n");
        }
        if (holder == QLatin1String("writing")) {
            writing = std::make_unique<HeldOpen>(lockPath);
            QVERIFY(writing->held());
        }
        // Read after setup. For the live holder this is the live lock's own content, which Main
        // must not touch.
        const QByteArray before = ReadFileBytes(lockPath);

        auto s = State::create();
        s->DataDir = dir;
        ScriptedScreen fake;
        fake.answers = answers;
        RecoveryKeeper keeper(*s);
        if (ahead)
            keeper.lockAhead(std::make_unique<CatalogueLockAhead>(dir));
        Main(*s, WithGuard(fake, keeper));
        // Let go as soon as Main returns. While Main ran, the lock had to stay held open, and it
        // must still be unchanged.
        if (writing)
            writing->close();
        QCOMPARE(fake.log, log);
        if (holder == QLatin1String("other")) {
            // The question box asks Yes or No with No as the default. Its text names the other
            // host in quotes. Cancel is treated like No: both end the program.
            QCOMPARE(fake.boxes[0].icon, MsgIcon::Question);
            QCOMPARE(fake.boxes[0].buttons, MsgButtons::YesNoDefaultNo);
            QVERIFY2(fake.boxes[0].text.contains(QStringLiteral("“other-pc”")),
                     qPrintable(fake.boxes[0].text));
        }
        const QByteArray after = ReadFileBytes(lockPath);
        if (takenOver)
            QVERIFY(
                after.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        else
            QCOMPARE(after, before);
        QCOMPARE(ReadFileBytes(in("Anime.ini")), CatalogueOf(2));
    }

    // A lock tried ahead is let go when nobody takes it, or when the start
    // asks for another folder's.
    void lockAheadLetGo()
    {
        // Destroying a CatalogueLockAhead that nobody took must remove its lock file.
        const QString lockPath = p("Anime.ini.lock");
        {
            CatalogueLockAhead ahead(m_dir->path());
        }
        QVERIFY(!QFile::exists(lockPath));

        QTemporaryDir other;
        QVERIFY(other.isValid());
        CatalogueLockAhead ahead(m_dir->path());
        LockAttempt attempt;
        // Taking the lock ahead for a different folder fails and lets the first folder's lock go.
        // A plain CatalogueLock on that folder can then take it.
        QVERIFY(!ahead.take(other.path(), &attempt));
        QVERIFY(!QFile::exists(lockPath));
        CatalogueLock here(m_dir->path());
        QCOMPARE(here.attempt().outcome, LockAttempt::Outcome::Taken);
    }

    // Where no lock can be made the catalogue opens all the same: the user is
    // told once, at the start, that changes cannot be saved here and why, and
    // only the save fails, with the message it always had.
    void lockCannotBeMade_data()
    {
        // Four causes, each with the reason the start message must contain. The immutable-folder
        // and other-user rows expect the same reason.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full" << QStringLiteral("磁盘已满");
        QTest::newRow("immutable folder")
            << "immutable" << QStringLiteral("这个文件夹不允许建立文件");
        QTest::newRow("another user's folder")
            << "owner" << QStringLiteral("这个文件夹不允许建立文件");
        QTest::newRow("read-only mount") << "mount" << QStringLiteral("磁盘是只读的");
    }

    void lockCannotBeMade()
    {
#ifdef Q_OS_WIN
        QSKIP("No full disk, immutable folder, other user's folder or read-only mount a test "
              "can make on Windows");
#else
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QString dir = m_dir->path();
        std::unique_ptr<SmallDisk> disk;
        if (cause == QLatin1String("full")) {
            dir = p("small");
            // A 64k tmpfs holds the catalogue, and fill(true) then takes the rest of its space, so
            // the lock file cannot be created.
            disk = std::make_unique<SmallDisk>(dir, "64k");
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)");
            WriteFileBytes(dir + QStringLiteral("/Anime.ini"), CatalogueOf(2));
            disk->fill(true);
        } else if (cause == QLatin1String("owner")) {
            // Ours, the other user's to read only; the group may write, so
            // the folder shows write bits.
            dir = p("theirs");
            QVERIFY(QDir().mkdir(dir));
            WriteFileBytes(dir + QStringLiteral("/Anime.ini"), CatalogueOf(2));
            // 0755 on the parent folder lets another user reach the catalogue folder.
            QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
            // The folder's owner gets no write bit, while the group may get one, so the folder
            // still shows write bits but creating the lock is refused.
            QCOMPARE(::chmod(QFile::encodeName(dir).constData(), MayDropToNobody() ? 0775 : 0575),
                     0);
        } else {
            write("Anime.ini", CatalogueOf(2));
        }
        // Runs even when a QSKIP or a failed check returns early. The immutable flag is cleared
        // and the bind mount undone before the chmod, so that 0700 reaches the real folder.
        struct Undo
        {
            QString dir;
            bool immutable = false;
            bool mounted = false;
            ~Undo()
            {
                if (immutable)
                    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir});
                if (mounted)
                    ::umount(QFile::encodeName(dir).constData());
                ::chmod(QFile::encodeName(dir).constData(), 0700);
            }
        } undo{dir};
        if (cause == QLatin1String("immutable")) {
            undo.immutable =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir}) == 0;
            if (!undo.immutable)
                QSKIP("chattr +i does not work here");
        } else if (cause == QLatin1String("mount")) {
            const QByteArray path = QFile::encodeName(dir);
            undo.mounted =
                ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (!undo.mounted || ::mount(nullptr, path.constData(), nullptr,
                                         MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                QSKIP("cannot bind-mount read-only here (needs root with CAP_SYS_ADMIN)");
            // The folder still shows write bits, so the refusal can only come from the read-only
            // mount.
            QVERIFY(HasWriteBits(dir));
        }
        // Listed before the start, to prove that neither a lock file nor a temporary file is left
        // behind.
        const QStringList before = FolderEntries(dir);

        // The child starts the program. If the start ends, it returns what was shown. Otherwise it
        // loads the catalogue, adds "T3", forces recovery writes with 60 seconds on the fake clock
        // between them, and saves. It appends the record count, so 2 loaded records plus 1 added
        // gives "records:3". The last argument is true only for the other-user row.
        const ChildRun run = RunInChild(
            [dir] {
                auto s = State::create();
                s->DataDir = dir;
                ScriptedScreen fake;
                RecoveryKeeper keeper(*s);
                keeper.tellFailuresTo(fake, fake);
                Main(*s, WithGuard(fake, keeper));
                if (fake.ended)
                    return Shown(fake);
                LoadDatabase(*s, WithGuard(fake, keeper));
                AddThroughEditor(*s, WithGuard(fake, keeper), QStringLiteral("T3"));
                // Recovery writes failing for long: already said at the start.
                keeper.writeNow();
                fake.clock = fake.clock.addSecs(60);
                keeper.check();
                keeper.writeNow();
                SaveDatabase(*s, WithGuard(fake, keeper));
                return Shown(fake) + "\nrecords:" + QByteArray::number(s->RecCount);
            },
            cause == QLatin1String("owner"));
        QVERIFY2(run.finished, "the start did not finish");
        const QStringList shown = QString::fromUtf8(run.output).split(u'\n');
        const QStringList boxes = shown.filter(QStringLiteral("box:"));
        const QString told = Text::LockFailedText.arg(reason);
        // Exactly two boxes: the lock failure with its reason at the start, and the usual write
        // failure at the save. The failing recovery writes add none.
        QCOMPARE(boxes, QStringList({QStringLiteral("box:") + QString(told).replace(u'\n', u' '),
                                     QStringLiteral("box:") + Text::WriteFailText}));
        QCOMPARE(shown.first(), QStringLiteral("message:资料库无法锁定"));
        // After the lock message the start goes on to the splash and later to the main window.
        QCOMPARE(shown.mid(1, 1), QStringList{"showSplash"});
        QVERIFY2(shown.contains(QStringLiteral("showMain")), qPrintable(shown.join(u',')));
        QCOMPARE(shown.last(), QStringLiteral("records:3"));
        QCOMPARE(FolderEntries(dir), before);
        QCOMPARE(ReadFileBytes(dir + QStringLiteral("/Anime.ini")), CatalogueOf(2));
#endif
    }

    // Whatever else stands where the lock goes, neither the start nor the
    // command line hangs on it or takes it for a running program: the start
    // says what is there and what to do, and leaves it be.
    void lockThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named"); // how the message names it
        QTest::addColumn<bool>("ahead");
        for (const bool ahead : {false, true}) {
            const char* tail = ahead ? ", tried ahead" : "";
            // Each row pairs a kind of thing standing at the lock path with the word the message
            // must use for it.
            QTest::addRow("named pipe%s", tail) << "fifo" << QStringLiteral("管道") << ahead;
            QTest::addRow("link to /dev/zero%s", tail) << "zero" << QStringLiteral("链接") << ahead;
            QTest::addRow("folder%s", tail) << "folder" << QStringLiteral("文件夹") << ahead;
            QTest::addRow("1 MB file%s", tail) << "big" << QStringLiteral("字节") << ahead;
        }
    }

    // Puts something other than a plain lock file at the lock path. Reading a pipe with no writer
    // blocks, and /dev/zero never ends, so the start runs in a child and must finish.
    void lockThatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QFETCH(bool, ahead);
        write("Anime.ini", CatalogueOf(2));
        const QString lockPath = p("Anime.ini.lock");
#ifdef Q_OS_WIN
        if (kind == QLatin1String("fifo") || kind == QLatin1String("zero"))
            QSKIP("No named pipe or link to an endless device a test can make on Windows");
#else
        const QByteArray lockName = QFile::encodeName(lockPath);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(lockName.constData(), 0644), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lockPath));
#endif
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(lockPath));
        else if (kind == QLatin1String("big"))
            write("Anime.ini.lock", QByteArray(1 << 20, '7'));
#ifndef Q_OS_WIN
        struct stat before = {};
        // lstat does not follow the link, so the inode and size compared afterwards are those of
        // the entry at the lock path itself.
        QCOMPARE(::lstat(lockName.constData(), &before), 0);
#endif
        const QFileInfo seen(lockPath);

        const QString dir = m_dir->path();
        const ChildRun run = RunInChild([dir, ahead] {
            auto s = State::create();
            s->DataDir = dir;
            ScriptedScreen fake;
            RecoveryKeeper keeper(*s);
            if (ahead)
                keeper.lockAhead(std::make_unique<CatalogueLockAhead>(dir));
            Main(*s, WithGuard(fake, keeper));
            // Made after the start has ended, as a command line would, on the same folder.
            CatalogueLock commandLine(dir);
            const bool goesOn = commandLine.tryLock();
            return Shown(fake) + "\ncommand line:" + (goesOn ? "goes on" : "refused");
        });
        QVERIFY2(run.finished, "hung on the lock");
        const QStringList shown = QString::fromUtf8(run.output).split(u'\n');
        // Four lines: the message, endProgram, one box, and the command line's result.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.mid(0, 2), QStringList({"message:锁文件异常", "endProgram"}));
        // The box names what it found and contains a second required phrase.
        QVERIFY2(shown[2].contains(named) && shown[2].contains(QStringLiteral("删除")),
                 qPrintable(shown[2]));
        // No window can open on it: the command line's own save is alone.
        QCOMPARE(shown[3], QStringLiteral("command line:goes on"));
        const QFileInfo still(lockPath);
        // Kind and size unchanged, and on POSIX the same inode, show that the entry was neither
        // replaced nor written to.
        QCOMPARE(still.isDir(), seen.isDir());
        QCOMPARE(still.size(), seen.size());
#ifndef Q_OS_WIN
        struct stat after = {};
        QCOMPARE(::lstat(lockName.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
#endif
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    // A lock its dead owner left that this user may not write (restored
    // from a backup as read-only) is taken over all the same: removing it
    // needs only the folder.
    void unwritableStaleLockTakenOver_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("ahead");
        for (const bool ahead : {false, true}) {
            const char* tail = ahead ? ", tried ahead" : "";
            QTest::addRow("dead process of this computer%s", tail) << "dead" << ahead;
            QTest::addRow("garbled%s", tail) << "garbled" << ahead;
        }
    }

    void unwritableStaleLockTakenOver()
    {
        // The lock file becomes read-only for everyone, and the folder and the catalogue are
        // chowned to OtherUid, while the start runs in a child with the last argument true.
        QFETCH(QString, holder);
        QFETCH(bool, ahead);
        write("Anime.ini", CatalogueOf(2));
        if (holder == QLatin1String("dead")) {
            const qint64 pid = DeadPid();
            QVERIFY(pid > 0);
            write("Anime.ini.lock", QByteArray::number(pid) + "\nmirelda\n" +
                                        QSysInfo::machineHostName().toUtf8() + '\n');
        } else {
            write("Anime.ini.lock", QByteArray("\x01\xFF garbage\n\n", 12));
        }
        QVERIFY(QFile::setPermissions(p("Anime.ini.lock"), QFileDevice::ReadOwner |
                                                               QFileDevice::ReadGroup |
                                                               QFileDevice::ReadOther));
#ifndef Q_OS_WIN
        // The folder and the catalogue are the user's own.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(m_dir->path()).constData(), OtherUid(), gid_t(-1)), 0);
        QCOMPARE(::chown(QFile::encodeName(p("Anime.ini")).constData(), OtherUid(), gid_t(-1)), 0);
#endif

        const QString dir = m_dir->path();
        const ChildRun run = RunInChild(
            [dir, ahead] {
                auto s = State::create();
                s->DataDir = dir;
                ScriptedScreen fake;
                RecoveryKeeper keeper(*s);
                if (ahead)
                    keeper.lockAhead(std::make_unique<CatalogueLockAhead>(dir));
                Main(*s, WithGuard(fake, keeper));
                const QByteArray lock = ReadFileBytes(dir + QStringLiteral("/Anime.ini.lock"));
                // applicationPid() here is the child's own pid, so this checks that the lock now
                // belongs to the child.
                const bool ours =
                    lock.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
                return Shown(fake) + "\nlock:" + (ours ? QByteArray("this program's") : lock);
            },
            true);
        QVERIFY2(run.finished, "hung on the lock");
        const QStringList shown = QString::fromUtf8(run.output).split(u'\n');
        // The start goes straight to the splash with no box, and the lock file now names this
        // program.
        QCOMPARE(shown, QStringList({"showSplash", "lock:this program's"}));
    }
};

// Builds main() around a QCoreApplication, whose application name the dead-holder rows write into
// the lock file.
QTEST_GUILESS_MAIN(TestCatalogueLock)
#include "tst_catalogue_lock.moc"
