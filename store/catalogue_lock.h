#pragma once

#include <QLockFile>
#include <QString>

#include <future>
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
        // No lock file could be made (a full disk, a read-only disk, a
        // protected folder).
        Failed
    };
    Outcome outcome = Outcome::Taken;
    QString host;   // HeldElsewhere: that computer's name
    QString reason; // Failed: why, in the user's words
    QString detail; // Failed: the system's own words

    bool mayOpen() const { return outcome == Outcome::Taken || outcome == Outcome::Unguarded; }
};

// One program at a time per catalogue: a lock file "Anime.ini.lock" beside
// "Anime.ini", held for as long as this object lives or until unlock().
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString& dir);

    // Only a live program of this computer, or one of another computer,
    // keeps the lock from being taken. The lock of a dead process, and a
    // lock file whose owner cannot be read (empty, garbled) that no running
    // program holds, are taken over.
    LockAttempt attempt();
    // Takes the lock of another computer over, once the user said so.
    LockAttempt takeOver();
    // For the command line: false only while another program holds it.
    bool tryLock();
    // Whether this object holds the lock file.
    bool isLocked() const { return m_file.isLocked(); }
    void unlock() { m_file.unlock(); }

private:
    LockAttempt whyNot();

    QString m_path;
    QLockFile m_file;
};

// The lock tried on a thread of its own from the program's first moment: the
// lock file is synced to the disk, and that wait overlaps the start of the
// interface instead of coming before the first window.
class CatalogueLockAhead
{
public:
    explicit CatalogueLockAhead(const QString& dir);
    // Waits for the attempt; a lock never taken from here is let go.
    ~CatalogueLockAhead();
    CatalogueLockAhead(const CatalogueLockAhead&) = delete;
    CatalogueLockAhead& operator=(const CatalogueLockAhead&) = delete;

    // For `dir`, the folder it was made for: the attempt's outcome, and the
    // lock, held if it was taken. Otherwise nullptr.
    std::unique_ptr<CatalogueLock> take(const QString& dir, LockAttempt* attempt);

private:
    struct Tried
    {
        std::unique_ptr<CatalogueLock> lock;
        LockAttempt attempt;
    };
    QString m_dir;
    std::future<Tried> m_tried;
};
