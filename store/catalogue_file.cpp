#include "catalogue_file.h"

#include "catalogue_codec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

bool hasWriteBit(const QFileInfo& info)
{
    return (info.permissions() & WriteBits) != 0;
}

} // namespace

QString CataloguePath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Anime.ini"));
}

QString BackupPath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Backup.txt"));
}

bool ReadCatalogueBytes(const QString& path, QByteArray* out)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > Catalogue::MaxFileSize)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    out->resize(info.size());
    qint64 got = 0;
    while (got < out->size()) {
        const qint64 r = file.read(out->data() + got, out->size() - got);
        if (r < 0)
            return false;
        if (r == 0)
            break; // shrunk since the stat: take what is there
        got += r;
    }
    out->resize(got);
    return true;
}

bool KeepDamagedCopy(const QString& path, const QDateTime& now)
{
    const QFileInfo source(path);
    if (!source.isFile() || !hasWriteBit(QFileInfo(source.absolutePath())))
        return false;
    const QString base =
        path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int i = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++i) {
        if (i > 100)
            return false;
        target = base + QLatin1Char('-') + QString::number(i);
    }
    return QFile::copy(path, target);
}

bool SaveCatalogueFiles(const QString& dir, QByteArrayView bytes, CatalogueWriter& writer)
{
    const QString AnimeFile = CataloguePath(dir);
    const QString BackupFile = BackupPath(dir);
    const bool hadCatalogue = QFileInfo::exists(AnimeFile);
    // Refuse before touching anything rather than undo afterwards.
    if (!writer.mayReplace(AnimeFile) || (hadCatalogue && !writer.mayReplace(BackupFile)))
        return false;
    if (!hadCatalogue)
        return writer.replaceFile(AnimeFile, bytes);

    QByteArray previous;
    if (!ReadCatalogueBytes(AnimeFile, &previous))
        return false;
    const bool hadBackup = QFileInfo::exists(BackupFile);
    QByteArray oldBackup;
    if (hadBackup && !ReadCatalogueBytes(BackupFile, &oldBackup))
        return false;

    if (!writer.replaceFile(BackupFile, previous))
        return false;
    if (writer.replaceFile(AnimeFile, bytes))
        return true;
    // The catalogue kept its old bytes; put the backup back too, so that a
    // failed save leaves both files as they were.
    if (hadBackup)
        writer.replaceFile(BackupFile, oldBackup);
    else
        writer.removeFile(BackupFile);
    return false;
}

bool CatalogueWriter::mayReplace(const QString& path) const
{
    const QFileInfo info(path);
    const QFileInfo dir(info.absolutePath());
    if (!dir.isDir() || !hasWriteBit(dir))
        return false;
    return !info.exists() || hasWriteBit(info);
}

bool CatalogueWriter::replaceFile(const QString& path, QByteArrayView bytes)
{
    if (!mayReplace(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        if (!writePiece(file, bytes.sliced(at, std::min(Piece, bytes.size() - at)))) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool CatalogueWriter::removeFile(const QString& path)
{
    return QFile::remove(path);
}

bool CatalogueWriter::writePiece(QIODevice& out, QByteArrayView piece)
{
    return out.write(piece.data(), piece.size()) == piece.size();
}

bool WriteEmptyFile(const QString& path, CatalogueWriter& writer)
{
    return writer.replaceFile(path, QByteArrayView("0\r\n"));
}
