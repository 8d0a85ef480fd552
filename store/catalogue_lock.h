#pragma once

#include <QLockFile>
#include <QString>

// One program at a time per catalogue: a lock file "Anime.ini.lock" beside
// "Anime.ini", held for as long as this object lives or until unlock().
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString& dir);

    // False while a running program holds it; stale locks of dead processes
    // are taken over. A folder where no lock file can be made (read-only)
    // counts as free: there is nothing to protect against there.
    bool tryLock();
    // Whether this object holds the lock file.
    bool isLocked() const { return m_file.isLocked(); }
    void unlock() { m_file.unlock(); }

private:
    QString m_path;
    QLockFile m_file;
};
