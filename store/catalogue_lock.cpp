#include "catalogue_lock.h"

#include <QDir>
#include <QFileInfo>

CatalogueLock::CatalogueLock(const QString& dir)
    : m_path(QDir(dir).filePath(QStringLiteral("Anime.ini.lock"))), m_file(m_path)
{
    // Only a dead owner makes a lock stale: a program may stay open for days.
    m_file.setStaleLockTime(0);
}

bool CatalogueLock::tryLock()
{
    if (m_file.isLocked())
        return true;
    // Decided from the bits, as every write here: root could write anyway.
    const QFileInfo dir(QFileInfo(m_path).absolutePath());
    if (!(dir.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return true;
    if (m_file.tryLock(0))
        return true;
    return m_file.error() != QLockFile::LockFailedError;
}
