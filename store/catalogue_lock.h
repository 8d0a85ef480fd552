#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// What trying to take the catalogue's lock found.
struct LockAttempt
{
    enum class Outcome {
        Taken,
        // The folder has its write bits cleared: no lock file can be made,
        // and nothing can be saved there to protect.
        Unguarded,
        // A running program of this computer holds it.
        HeldHere,
        // A program of another computer holds it, or did when that computer
        // stopped: this one cannot tell which.
        HeldElsewhere,
        // No lock file could be made (a full disk, a read-only disk, another
        // user's folder): nothing can be saved there either.
        Failed,
        // Something that is no lock of ours stands where the lock goes (a
        // folder, a link, a pipe, a large file), or a lock file cannot be
        // read or its dead owner's removed: only the user can clear it.
        Blocked
    };
    Outcome outcome = Outcome::Taken;
    QString host;   // HeldElsewhere: that computer's name
    QString reason; // Failed: why, in the user's words; Blocked: what is there and what to do
    QString detail; // Failed, Blocked: the path and the system's own words
};

// One program at a time per catalogue: a lock file "Anime.ini.lock" beside
// "Anime.ini", held for as long as this object lives or until unlock().
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString& dir);
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

    // Only a live program of this computer, or one of another computer,
    // keeps the lock from being taken. The lock of a dead process, and a
    // lock file whose owner cannot be read (empty, garbled) that no running
    // program holds, are taken over, even when they cannot be written. The
    // lock file is read only when it is a small regular file.
    LockAttempt attempt();
    // Takes the lock of another computer over, once the user said so.
    LockAttempt takeOver();
    // For the command line: false only while another program holds it.
    bool tryLock();
    // Whether this object holds the lock file.
    bool isLocked() const { return m_file.isLocked(); }
    void unlock();

private:
    LockAttempt lockNow();
    LockAttempt whyNot();

    QString m_dir;
    QString m_path;
    QLockFile m_file;
    QString m_noted; // where this object is noted as holding its lock
};

// Whether no other program holds the catalogue of `dir`: this process holds
// its lock, or there is no lock file at all.
bool NoOtherProgramHolds(const QString& dir);

// The lock tried on a thread of its own from the program's first moment: the
// lock file is synced to the disk, and that wait overlaps the start of the
// interface instead of coming before the first window.
class CatalogueLockAhead
{
public:
    // How long the start waits for the attempt, and a lock tried ahead that
    // nobody took is waited for: a disk that does not answer keeps no program
    // from showing its window or from ending.
    static constexpr int WaitLimit = 5000; // ms

    explicit CatalogueLockAhead(const QString& dir);
    ~CatalogueLockAhead();
    CatalogueLockAhead(const CatalogueLockAhead&) = delete;
    CatalogueLockAhead& operator=(const CatalogueLockAhead&) = delete;

    // For `dir`, the folder it was made for: the attempt's outcome, and the
    // lock, held if it was taken. Otherwise nullptr.
    std::unique_ptr<CatalogueLock> take(const QString& dir, LockAttempt* attempt);

private:
    struct Tried;
    QString m_dir;
    std::shared_ptr<Tried> m_tried;
    bool m_deferred = false; // no thread to be had: tried when taken
};
