#include "catalogue_lock.h"

#include "catalogue_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Outcome = LockAttempt::Outcome;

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
    a.detail = QDir::toNativeSeparators(dir) + QStringLiteral("：") +
               (err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("lock failed"));
    return a;
}

// A computer's name as a question may show it: the file may hold anything.
QString shownName(const QString& host)
{
    QString out;
    for (const QChar c : QStringView(host).left(64))
        out += c.isPrint() ? c : QChar(u'?');
    return out;
}

} // namespace

CatalogueLock::CatalogueLock(const QString& dir)
    : m_path(QDir(dir).filePath(QStringLiteral("Anime.ini.lock"))), m_file(m_path)
{
    // Only a dead owner makes a lock stale: a program may stay open for days.
    m_file.setStaleLockTime(0);
}

LockAttempt CatalogueLock::attempt()
{
    if (m_file.isLocked())
        return {Outcome::Taken};
    const QFileInfo dir(QFileInfo(m_path).absolutePath());
    if (!HasWriteBits(dir.absoluteFilePath()))
        return {Outcome::Unguarded};
    if (m_file.tryLock(0))
        return {Outcome::Taken};
    if (m_file.error() != QLockFile::LockFailedError)
        return cannotCreateIn(dir.absoluteFilePath());
    qint64 pid = 0;
    QString host, app;
    if (m_file.getLockInfo(&pid, &host, &app)) {
        // QLockFile has already taken over the lock of a dead local process.
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            return {Outcome::HeldElsewhere, shownName(host)};
        return {Outcome::HeldHere};
    }
    // No owner to be read (a power cut just after the file was made): the
    // file goes unless a running program holds it, as one that is still
    // writing its name into it does.
    if (!m_file.removeStaleLockFile())
        return {Outcome::HeldHere};
    return m_file.tryLock(0) ? LockAttempt{Outcome::Taken} : whyNot();
}

LockAttempt CatalogueLock::takeOver()
{
    if (m_file.isLocked())
        return {Outcome::Taken};
    // Refused while a program of this computer holds the file open.
    if (!m_file.removeStaleLockFile() && QFileInfo::exists(m_path))
        return {Outcome::HeldHere};
    return m_file.tryLock(0) ? LockAttempt{Outcome::Taken} : whyNot();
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

CatalogueLockAhead::CatalogueLockAhead(const QString& dir) : m_dir(dir)
{
    // Even the lock's paths are made on the thread: the interface waits for none of it.
    // Without a thread the lock is tried when it is asked for.
    m_tried = std::async(std::launch::async | std::launch::deferred, [dir] {
        Tried t{std::make_unique<CatalogueLock>(dir), {}};
        t.attempt = t.lock->attempt();
        return t;
    });
}

// The future of an attempt on its thread waits for it; a lock taken there
// and never taken from here is let go with it.
CatalogueLockAhead::~CatalogueLockAhead() = default;

std::unique_ptr<CatalogueLock> CatalogueLockAhead::take(const QString& dir, LockAttempt* attempt)
{
    if (!m_tried.valid())
        return nullptr;
    const bool same = QFileInfo(dir).absoluteFilePath() == QFileInfo(m_dir).absoluteFilePath();
    if (!same) {
        m_tried = {};
        return nullptr;
    }
    Tried t = m_tried.get();
    *attempt = t.attempt;
    return std::move(t.lock);
}
