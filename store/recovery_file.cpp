#include "recovery_file.h"

#include "catalogue_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString RecoveryPath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Anime.ini.recovery"));
}

bool WriteRecoveryFile(const QString& dir, QByteArrayView bytes)
{
    CatalogueWriter writer;
    return writer.replaceFile(RecoveryPath(dir), bytes);
}

bool RemoveRecoveryFile(const QString& dir)
{
    return QFile::remove(RecoveryPath(dir));
}

bool SetDamagedRecoveryAside(const QString& dir, const QDateTime& now)
{
    const QString path = RecoveryPath(dir);
    const QString target = DamagedName(path, now);
    return !target.isEmpty() && QFile::rename(path, target);
}
