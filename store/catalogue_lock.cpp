#include "catalogue_lock.h"

#include "catalogue_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <QFile>
#include <windows.h>
#else
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

using Outcome = LockAttempt::Outcome;

// A lock file holds a process id and two or three names: a few dozen bytes.
constexpr qint64 MaxLockSize = 4096;

#ifndef Q_OS_WIN
QString systemWords(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}
#endif

QString pathAndWords(const QString& path, const QString& words)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("：") + words;
}

#ifndef Q_OS_WIN
// Why nothing can be made in `dir`, found by making something: QLockFile
// keeps the system's reason to itself.
LockAttempt cannotCreateIn(const QString& dir)
{
    LockAttempt a{Outcome::Failed};
    const QByteArray probe =
        QFile::encodeName(QDir(dir).filePath(QStringLiteral(".Anime.ini.lock-%1").arg(::getpid())));
    int err = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
    } else {
        // As much as a lock file holds, and on to the disk.
        const QByteArray bytes(256, 'x');
        if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
            ::fsync(fd) != 0)
            err = errno;
        ::close(fd);
        ::unlink(probe.constData());
    }
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        a.reason = QStringLiteral("磁盘已满");
        break;
    case EROFS:
        a.reason = QStringLiteral("磁盘是只读的");
        break;
    case EPERM:
    case EACCES:
        a.reason = QStringLiteral("这个文件夹不允许建立文件");
        break;
    default:
        a.reason = QStringLiteral("无法在这个文件夹里建立文件");
        break;
    }
    a.detail = pathAndWords(dir, err ? systemWords(err) : QStringLiteral("lock failed"));
    return a;
}
#endif

LockAttempt blocked(const QString& path, const QString& reason, const QString& words)
{
    LockAttempt a{Outcome::Blocked};
    a.reason = reason;
    a.detail = pathAndWords(path, words);
    return a;
}

// Something else where the lock goes: the user put it there, or knows who did.
LockAttempt notALock(const QString& path, const QString& what)
{
    return blocked(path,
                   QStringLiteral("Anime.ini.lock %1，不是本程序的锁文件。请确认没有别的程序在使用"
                                  "这个资料库，然后把 Anime.ini.lock 删除或改名，再启动程序。")
                       .arg(what),
                   what);
}

#ifndef Q_OS_WIN
LockAttempt notALock(const QString& path, mode_t mode, qint64 size)
{
    if (S_ISLNK(mode))
        return notALock(path, QStringLiteral("是一个链接"));
    if (S_ISDIR(mode))
        return notALock(path, QStringLiteral("是一个文件夹"));
    if (S_ISFIFO(mode))
        return notALock(path, QStringLiteral("是一个管道"));
    if (S_ISSOCK(mode))
        return notALock(path, QStringLiteral("是一个套接字"));
    if (!S_ISREG(mode))
        return notALock(path, QStringLiteral("是一个设备"));
    return notALock(path, QStringLiteral("有 %1 字节").arg(size));
}

LockAttempt unreadable(const QString& path, int err)
{
    return blocked(
        path,
        QStringLiteral("无法读取锁文件 Anime.ini.lock，它可能属于另一个用户正在运行的"
                       "程序。如果没有别的程序在使用这个资料库，请把它删除，再启动程序。"),
        systemWords(err));
}

// What stands where the lock goes, looked at without waiting on it: a pipe
// or a device is never opened for reading, a link never followed.
struct LockLook
{
    enum Kind { Absent, Lock, Other } kind = Absent;
    LockAttempt other;  // Other: what to tell
    bool held = false;  // Lock: a program of this computer holds it open
    bool known = false; // Lock: its owner could be read
    qint64 pid = 0;
    QString app;
    QString host;
    QByteArray bootId;
    dev_t dev = 0;
    ino_t ino = 0;
};

LockLook otherThing(LockAttempt what)
{
    LockLook look;
    look.kind = LockLook::Other;
    look.other = std::move(what);
    return look;
}

// Whether an open file is locked by another open file: QLockFile holds its
// lock file with flock(), and with fcntl() where flock() does not reach.
bool lockedByOthers(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

LockLook lookAt(const QString& path)
{
    LockLook look;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? look : otherThing(unreadable(path, errno));
    if (!S_ISREG(st.st_mode) || st.st_size > MaxLockSize)
        return otherThing(notALock(path, st.st_mode, st.st_size));
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return look;
        return otherThing(errno == ELOOP ? notALock(path, S_IFLNK, 0) : unreadable(path, errno));
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Replaced between the two looks: the open file is the one to judge.
    if (::fstat(fd, &st) != 0)
        return otherThing(unreadable(path, errno));
    if (!S_ISREG(st.st_mode) || st.st_size > MaxLockSize)
        return otherThing(notALock(path, st.st_mode, st.st_size));
    QByteArray bytes(MaxLockSize, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return otherThing(unreadable(path, errno));
        if (r == 0)
            break;
        got += r;
    }
    bytes.truncate(got);
    look.kind = LockLook::Lock;
    look.dev = st.st_dev;
    look.ino = st.st_ino;
    look.held = lockedByOthers(fd);
    // QLockFile's lines: process id, program, computer, machine id, boot id.
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    look.pid = lines.value(0).toLongLong(&ok);
    look.known = ok && look.pid > 0 && lines.size() >= 3;
    if (look.known) {
        look.app = QString::fromUtf8(lines[1]);
        look.host = QString::fromUtf8(lines[2]);
        look.bootId = lines.value(4).trimmed();
    }
    return look;
}

// Whether the owner a lock file names still runs on this computer.
bool ownerRuns(const LockLook& look)
{
    // Since the computer last started, every process is new.
    if (!look.bootId.isEmpty() && look.bootId != QSysInfo::bootUniqueId())
        return false;
    if (look.pid > INT_MAX || (::kill(pid_t(look.pid), 0) != 0 && errno == ESRCH))
        return false;
    // The id may have gone to another program since: its executable tells.
    char target[PATH_MAX];
    const QByteArray exe = "/proc/" + QByteArray::number(look.pid) + "/exe";
    const ssize_t n = ::readlink(exe.constData(), target, sizeof target - 1);
    if (n <= 0 || look.app.isEmpty())
        return true;
    QString running = QFile::decodeName(QByteArray(target, n));
    running.remove(QStringLiteral(" (deleted)")); // the program was updated while it runs
    return QFileInfo(running).fileName() == QFileInfo(look.app).fileName();
}

// Removes a lock file nobody holds, whatever its write bits: unlinking it
// asks only the folder. Locked while it goes, as QLockFile does, so that two
// programs never remove each other's new lock.
LockAttempt removeStale(const QString& path, const LockLook& look)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LockAttempt{Outcome::Taken} : unreadable(path, errno);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat now = {};
    // Changed since it was judged, or held meanwhile: another program is at it.
    if (::fstat(fd, &now) != 0 || now.st_dev != look.dev || now.st_ino != look.ino ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return {Outcome::HeldHere};
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0 || named.st_ino != look.ino)
        return {Outcome::HeldHere};
    if (::unlink(name.constData()) != 0)
        return blocked(
            path,
            QStringLiteral("锁文件 Anime.ini.lock 是已经结束的程序留下的，但无法删除。请把它"
                           "删除，再启动程序。"),
            systemWords(errno));
    return {Outcome::Taken};
}

#else
// Windows: QLockFile holds its file open without letting others write or
// delete it, and that open handle is what "held" means here; a process id is
// asked of the system by a handle on the process.

QString windowsWords(DWORD error)
{
    return qt_error_string(int(error));
}

std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

LockAttempt cannotCreateIn(const QString& dir)
{
    LockAttempt a{Outcome::Failed};
    const QString probe =
        QDir(dir).filePath(QStringLiteral(".Anime.ini.lock-%1").arg(::GetCurrentProcessId()));
    DWORD err = ERROR_SUCCESS;
    const HANDLE h = ::CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
    } else {
        const QByteArray bytes(256, 'x');
        DWORD written = 0;
        if (!::WriteFile(h, bytes.constData(), DWORD(bytes.size()), &written, nullptr) ||
            !::FlushFileBuffers(h))
            err = ::GetLastError();
        ::CloseHandle(h);
    }
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        a.reason = QStringLiteral("磁盘已满");
        break;
    case ERROR_WRITE_PROTECT:
        a.reason = QStringLiteral("磁盘是只读的");
        break;
    case ERROR_ACCESS_DENIED:
        a.reason = QStringLiteral("这个文件夹不允许建立文件");
        break;
    default:
        a.reason = QStringLiteral("无法在这个文件夹里建立文件");
        break;
    }
    a.detail = pathAndWords(dir, err ? windowsWords(err) : QStringLiteral("lock failed"));
    return a;
}

LockAttempt unreadable(const QString& path, DWORD err)
{
    return blocked(
        path,
        QStringLiteral("无法读取锁文件 Anime.ini.lock，它可能属于另一个用户正在运行的"
                       "程序。如果没有别的程序在使用这个资料库，请把它删除，再启动程序。"),
        windowsWords(err));
}

struct LockLook
{
    enum Kind { Absent, Lock, Other } kind = Absent;
    LockAttempt other;
    bool held = false;
    bool known = false;
    qint64 pid = 0;
    QString app;
    QString host;
    QByteArray bootId;
};

LockLook otherThing(LockAttempt what)
{
    LockLook look;
    look.kind = LockLook::Other;
    look.other = std::move(what);
    return look;
}

LockLook lookAt(const QString& path)
{
    LockLook look;
    const QFileInfo info(path);
    if (info.isSymLink())
        return otherThing(notALock(path, QStringLiteral("是一个链接")));
    if (!info.exists())
        return look;
    if (info.isDir())
        return otherThing(notALock(path, QStringLiteral("是一个文件夹")));
    if (!info.isFile())
        return otherThing(notALock(path, QStringLiteral("是一个设备")));
    if (info.size() > MaxLockSize)
        return otherThing(notALock(path, QStringLiteral("有 %1 字节").arg(info.size())));
    // Asking for no sharing of writes fails while the holder has it open.
    HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND)
            return look;
        if (err != ERROR_SHARING_VIOLATION)
            return otherThing(unreadable(path, err));
        look.held = true;
        h = ::CreateFileW(wide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            look.kind = LockLook::Lock;
            return look;
        }
    }
    QByteArray bytes(MaxLockSize, Qt::Uninitialized);
    DWORD got = 0;
    const bool read = ::ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    const DWORD err = ::GetLastError();
    ::CloseHandle(h);
    if (!read)
        return otherThing(unreadable(path, err));
    bytes.truncate(got);
    look.kind = LockLook::Lock;
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    look.pid = lines.value(0).trimmed().toLongLong(&ok);
    look.known = ok && look.pid > 0 && lines.size() >= 3;
    if (look.known) {
        look.app = QString::fromUtf8(lines[1].trimmed());
        look.host = QString::fromUtf8(lines[2].trimmed());
        look.bootId = lines.value(4).trimmed();
    }
    return look;
}

bool ownerRuns(const LockLook& look)
{
    if (!look.bootId.isEmpty() && look.bootId != QSysInfo::bootUniqueId())
        return false;
    if (look.pid > qint64(ULONG_MAX))
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(look.pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // another user's: it runs
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    wchar_t image[32768];
    DWORD size = DWORD(std::size(image));
    const bool named = running && ::QueryFullProcessImageNameW(process, 0, image, &size);
    ::CloseHandle(process);
    if (!running)
        return false;
    // The id may have gone to another program since: its executable tells.
    if (!named || look.app.isEmpty())
        return true;
    return QFileInfo(QString::fromWCharArray(image, int(size)))
               .fileName()
               .compare(QFileInfo(look.app).fileName(), Qt::CaseInsensitive) == 0;
}

// Opened for nobody else and deleted as it closes: a program that holds it,
// or opens it meanwhile, keeps it.
LockAttempt removeStale(const QString& path, const LockLook&)
{
    const HANDLE h =
        ::CreateFileW(wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND)
            return {Outcome::Taken};
        if (err == ERROR_SHARING_VIOLATION)
            return {Outcome::HeldHere};
        return blocked(
            path,
            QStringLiteral("锁文件 Anime.ini.lock 是已经结束的程序留下的，但无法删除。请把它"
                           "删除，再启动程序。"),
            windowsWords(err));
    }
    ::CloseHandle(h);
    return {Outcome::Taken};
}
#endif

// A computer's name as a question may show it: the file may hold anything.
QString shownName(const QString& host)
{
    QString out;
    for (const QChar c : QStringView(host).left(64))
        out += c.isPrint() ? c : QChar(u'?');
    return out;
}

// The catalogues this process holds the lock of, by their lock file's path.
std::mutex heldMutex;
QHash<QString, int>& heldHere()
{
    static QHash<QString, int> held;
    return held;
}

QString heldKey(const QString& dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return QDir(canonical.isEmpty() ? QFileInfo(dir).absoluteFilePath() : canonical)
        .filePath(QStringLiteral("Anime.ini.lock"));
}

} // namespace

CatalogueLock::CatalogueLock(const QString& dir)
    : m_dir(dir), m_path(QDir(dir).filePath(QStringLiteral("Anime.ini.lock"))), m_file(m_path)
{
    // Only a dead owner makes a lock stale: a program may stay open for days.
    m_file.setStaleLockTime(0);
}

CatalogueLock::~CatalogueLock()
{
    unlock();
}

void CatalogueLock::unlock()
{
    m_file.unlock();
    if (m_noted.isEmpty())
        return;
    const std::lock_guard<std::mutex> guard(heldMutex);
    if (--heldHere()[m_noted] <= 0)
        heldHere().remove(m_noted);
    m_noted.clear();
}

LockAttempt CatalogueLock::lockNow()
{
    if (!m_file.tryLock(0))
        return whyNot();
    if (m_noted.isEmpty()) {
        m_noted = heldKey(m_dir);
        const std::lock_guard<std::mutex> guard(heldMutex);
        ++heldHere()[m_noted];
    }
    return {Outcome::Taken};
}

LockAttempt CatalogueLock::attempt()
{
    if (m_file.isLocked())
        return {Outcome::Taken};
    const QFileInfo dir(QFileInfo(m_path).absolutePath());
    if (!HasWriteBits(dir.absoluteFilePath()))
        return {Outcome::Unguarded};
    // QLockFile reads what it finds there, and would wait on a pipe for ever.
    LockLook look = lookAt(m_path);
    if (look.kind == LockLook::Other)
        return look.other;
    const LockAttempt first = lockNow();
    if (first.outcome != Outcome::HeldHere)
        return first;
    // QLockFile has taken over what it could: the lock of a dead local
    // process that it may write.
    look = lookAt(m_path);
    switch (look.kind) {
    case LockLook::Absent:
        return lockNow();
    case LockLook::Other:
        return look.other;
    case LockLook::Lock:
        break;
    }
    if (look.held)
        return {Outcome::HeldHere};
    if (look.known && !look.host.isEmpty() && look.host != QSysInfo::machineHostName())
        return {Outcome::HeldElsewhere, shownName(look.host)};
    if (look.known && ownerRuns(look))
        return {Outcome::HeldHere};
    // A dead owner, or none to be read (a power cut just after the file was
    // made), and no running program holds the file open.
    const LockAttempt removed = removeStale(m_path, look);
    return removed.outcome == Outcome::Taken ? lockNow() : removed;
}

LockAttempt CatalogueLock::takeOver()
{
    if (m_file.isLocked())
        return {Outcome::Taken};
    const LockLook look = lookAt(m_path);
    switch (look.kind) {
    case LockLook::Absent:
        return lockNow();
    case LockLook::Other:
        return look.other;
    case LockLook::Lock:
        break;
    }
    // Refused while a program of this computer holds the file open.
    if (look.held)
        return {Outcome::HeldHere};
    const LockAttempt removed = removeStale(m_path, look);
    return removed.outcome == Outcome::Taken ? lockNow() : removed;
}

LockAttempt CatalogueLock::whyNot()
{
    if (m_file.error() == QLockFile::LockFailedError)
        return {Outcome::HeldHere};
    return cannotCreateIn(QFileInfo(m_path).absolutePath());
}

bool CatalogueLock::tryLock()
{
    const Outcome o = attempt().outcome;
    // Where no lock can be made, a window cannot make one either.
    return o != Outcome::HeldHere && o != Outcome::HeldElsewhere;
}

bool NoOtherProgramHolds(const QString& dir)
{
    const QString key = heldKey(dir);
    {
        const std::lock_guard<std::mutex> guard(heldMutex);
        if (heldHere().contains(key))
            return true;
    }
#ifdef Q_OS_WIN
    const QFileInfo info(key);
    return !info.exists() && !info.isSymLink();
#else
    struct stat st = {};
    return ::lstat(QFile::encodeName(key).constData(), &st) != 0 && errno == ENOENT;
#endif
}

struct CatalogueLockAhead::Tried
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    bool abandoned = false;
    std::unique_ptr<CatalogueLock> lock;
    LockAttempt attempt;

    void letGo();
    // Nobody will take the lock: it is let go now, or by the thread once done.
    void abandon()
    {
        std::unique_ptr<CatalogueLock> dropped;
        const std::lock_guard<std::mutex> guard(mutex);
        abandoned = true;
        dropped = std::move(lock);
    }
};

CatalogueLockAhead::CatalogueLockAhead(const QString& dir) : m_dir(dir)
{
    auto tried = std::make_shared<Tried>();
    try {
        // Even the lock's paths are made on the thread: the interface waits
        // for none of it. The thread is left to itself when a disk does not
        // answer: waiting for it would hang the program.
        std::thread([tried, dir] {
            auto lock = std::make_unique<CatalogueLock>(dir);
            const LockAttempt attempt = lock->attempt();
            {
                const std::lock_guard<std::mutex> guard(tried->mutex);
                if (!tried->abandoned) {
                    tried->lock = std::move(lock);
                    tried->attempt = attempt;
                }
                tried->done = true;
            }
            tried->doneChanged.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the lock is tried when it is asked for.
        m_deferred = true;
    }
    m_tried = std::move(tried);
}

CatalogueLockAhead::~CatalogueLockAhead()
{
    // A lock taken there and never taken from here is let go.
    if (m_tried && !m_deferred)
        m_tried->letGo();
}

void CatalogueLockAhead::Tried::letGo()
{
    // Let go now when the disk answers in time, so that the folder is free
    // when this returns; else by the thread once it is done.
    std::unique_lock<std::mutex> guard(mutex);
    doneChanged.wait_for(guard, std::chrono::milliseconds(WaitLimit), [this] { return done; });
    guard.unlock();
    abandon();
}

std::unique_ptr<CatalogueLock> CatalogueLockAhead::take(const QString& dir, LockAttempt* attempt)
{
    const std::shared_ptr<Tried> tried = std::exchange(m_tried, nullptr);
    if (!tried)
        return nullptr;
    const bool same = QFileInfo(dir).absoluteFilePath() == QFileInfo(m_dir).absoluteFilePath();
    if (!same) {
        if (!m_deferred)
            tried->letGo();
        return nullptr;
    }
    if (m_deferred) {
        auto lock = std::make_unique<CatalogueLock>(dir);
        *attempt = lock->attempt();
        return lock;
    }
    std::unique_lock<std::mutex> guard(tried->mutex);
    if (!tried->doneChanged.wait_for(guard, std::chrono::milliseconds(WaitLimit),
                                     [&tried] { return tried->done; })) {
        tried->abandoned = true;
        *attempt = blocked(QDir(dir).filePath(QStringLiteral("Anime.ini.lock")),
                           QStringLiteral("锁文件 Anime.ini.lock 在 %1 秒内没有读出来，资料库所在的"
                                          "磁盘或网络可能没有响应。请检查后再启动程序。")
                               .arg(WaitLimit / 1000),
                           QStringLiteral("timed out"));
        // Not held: the start ends on it, and asks nothing of it again.
        return std::make_unique<CatalogueLock>(dir);
    }
    *attempt = tried->attempt;
    return std::move(tried->lock);
}
