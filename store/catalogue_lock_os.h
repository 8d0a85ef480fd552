#pragma once

// What the catalogue's lock asks of the system, once for each:
// catalogue_lock_posix.cpp and catalogue_lock_win.cpp. When the lock is
// taken, refused or taken over is catalogue_lock.cpp's.

#include "catalogue_lock.h"

#include <QByteArray>
#include <QString>

namespace CatalogueLockOs {

using Outcome = LockAttempt::Outcome;

// A lock file holds a process id and two or three names: a few dozen bytes.
constexpr qint64 MaxLockSize = 4096;

QString pathAndWords(const QString& path, const QString& words);
LockAttempt blocked(const QString& path, const QString& reason, const QString& words);
// Something else where the lock goes: the user put it there, or knows who did.
LockAttempt notALock(const QString& path, const QString& what);
// A lock file that cannot be read, or whose dead owner's cannot be removed;
// `words` are the system's.
LockAttempt unreadableLock(const QString& path, const QString& words);
LockAttempt staleNotRemoved(const QString& path, const QString& words);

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
    // Lock, where the system numbers files: which file was looked at, so that
    // one put there since is not removed as stale.
    quint64 device = 0;
    quint64 inode = 0;
};

LockLook otherThing(LockAttempt what);

// Why nothing can be made in `dir`, found by making something: QLockFile
// keeps the system's reason to itself.
LockAttempt cannotCreateIn(const QString& dir);
LockLook lookAt(const QString& path);
// Whether the owner a lock file names still runs on this computer.
bool ownerRuns(const LockLook& look);
// Removes a lock file nobody holds, whatever its write bits, and only the one
// that was looked at; a program that holds it, or takes it meanwhile, keeps it.
LockAttempt removeStale(const QString& path, const LockLook& look);
// Whether nothing at all is at `path`, not even a dangling link.
bool nothingAt(const QString& path);

} // namespace CatalogueLockOs
