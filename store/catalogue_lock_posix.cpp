// The catalogue's lock on Linux and other POSIX systems: QLockFile holds its
// file with flock() (or fcntl()), and a process id is asked of kill() and
// /proc.
#include "catalogue_lock_os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CatalogueLockOs {
namespace {

QString systemWords(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

LockAttempt notALockOfMode(const QString& path, mode_t mode, qint64 size)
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
    return unreadableLock(path, systemWords(err));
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

} // namespace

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

LockLook lookAt(const QString& path)
{
    LockLook look;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? look : otherThing(unreadable(path, errno));
    if (!S_ISREG(st.st_mode) || st.st_size > MaxLockSize)
        return otherThing(notALockOfMode(path, st.st_mode, st.st_size));
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return look;
        return otherThing(errno == ELOOP ? notALockOfMode(path, S_IFLNK, 0)
                                         : unreadable(path, errno));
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
        return otherThing(notALockOfMode(path, st.st_mode, st.st_size));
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
    look.device = st.st_dev;
    look.inode = st.st_ino;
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
    if (::fstat(fd, &now) != 0 || now.st_dev != look.device || now.st_ino != look.inode ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return {Outcome::HeldHere};
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0 || named.st_ino != look.inode)
        return {Outcome::HeldHere};
    if (::unlink(name.constData()) != 0)
        return staleNotRemoved(path, systemWords(errno));
    return {Outcome::Taken};
}

bool nothingAt(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

} // namespace CatalogueLockOs
