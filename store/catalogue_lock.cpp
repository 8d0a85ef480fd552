#include "catalogue_lock.h"

#include "catalogue_file.h"
#include "catalogue_lock_os.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace CatalogueLockOs {

QString pathAndWords(const QString& path, const QString& words)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("：") + words;
}

LockAttempt blocked(const QString& path, const QString& reason, const QString& words)
{
    LockAttempt a{Outcome::Blocked};
    a.reason = reason;
    a.detail = pathAndWords(path, words);
    return a;
}

LockAttempt notALock(const QString& path, const QString& what)
{
    return blocked(path,
                   QStringLiteral("Anime.ini.lock %1，不是本程序的锁文件。请确认没有别的程序在使用"
                                  "这个资料库，然后把 Anime.ini.lock 删除或改名，再启动程序。")
                       .arg(what),
                   what);
}

LockAttempt unreadableLock(const QString& path, const QString& words)
{
    return blocked(
        path,
        QStringLiteral("无法读取锁文件 Anime.ini.lock，它可能属于另一个用户正在运行的"
                       "程序。如果没有别的程序在使用这个资料库，请把它删除，再启动程序。"),
        words);
}

LockAttempt staleNotRemoved(const QString& path, const QString& words)
{
    return blocked(path,
                   QStringLiteral("锁文件 Anime.ini.lock 是已经结束的程序留下的，但无法删除。请把它"
                                  "删除，再启动程序。"),
                   words);
}

LockLook otherThing(LockAttempt what)
{
    LockLook look;
    look.kind = LockLook::Other;
    look.other = std::move(what);
    return look;
}

} // namespace CatalogueLockOs

using namespace CatalogueLockOs;

namespace {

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
    return nothingAt(key);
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
