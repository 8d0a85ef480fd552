#include "catalogue_file.h"

#include "catalogue_codec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <unistd.h>

namespace {

// Asks for the three bits alone: permissions() would also ask the system, one
// call each, whether this process may read, write and run the file.
bool hasWriteBit(const QFileInfo& info)
{
    return info.permission(QFileDevice::WriteOwner) || info.permission(QFileDevice::WriteGroup) ||
           info.permission(QFileDevice::WriteOther);
}

QString describe(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("：") + reason;
}

const QString ReadOnlyReason = QStringLiteral("文件或所在文件夹是只读的");

// Keeps the file under a free name beside it without reading it into memory:
// a hard link, or a block-wise copy where the file system has no links.
// Returns the name, or an empty string with `error` set.
QString keepUnderOtherName(const QString& path, QString* error)
{
    for (int i = 0; i < 100; ++i) {
        const QString name =
            path + QStringLiteral(".previous") + (i == 0 ? QString() : QString::number(i));
        const QFileInfo info(name);
        if (info.exists() || info.isSymLink())
            continue;
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        QFile source(path);
        if (source.copy(name))
            return name;
        *error = describe(path, source.errorString());
        return QString();
    }
    *error = describe(path, QStringLiteral("no free name for the previous backup"));
    return QString();
}

// Keeps the old backup under another name and writes the catalogue's current
// bytes to "Backup.txt". On false Backup.txt is as it was and nothing else is
// left behind.
bool writeBackup(const QString& animeFile, const QString& backupFile, CatalogueWriter& writer,
                 bool* hadBackup, QString* kept, QString* why)
{
    QByteArray previous;
    if (!ReadCatalogueBytes(animeFile, &previous)) {
        *why = describe(animeFile, QStringLiteral("cannot be read"));
        return false;
    }
    // The previous backup may be of any size: it is kept by name, not read.
    *hadBackup = QFileInfo::exists(backupFile);
    if (*hadBackup) {
        *kept = keepUnderOtherName(backupFile, why);
        if (kept->isEmpty())
            return false;
    }
    if (writer.replaceFile(backupFile, previous))
        return true;
    // Backup.txt is as it was, and still the kept name's file.
    *why = writer.errorString();
    if (*hadBackup)
        QFile::remove(*kept);
    return false;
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

QString DamagedName(const QString& path, const QDateTime& now)
{
    const QString base =
        path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int i = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++i) {
        if (i > 100)
            return QString();
        target = base + QLatin1Char('-') + QString::number(i);
    }
    return target;
}

bool KeepDamagedCopy(const QString& path, const QDateTime& now)
{
    const QFileInfo source(path);
    if (!source.isFile() || !hasWriteBit(QFileInfo(source.absolutePath())))
        return false;
    const QString target = DamagedName(path, now);
    return !target.isEmpty() && QFile::copy(path, target);
}

bool SaveCatalogueFiles(const QString& dir, const State& s, QDate date, CatalogueWriter& writer,
                        QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    why.clear();
    const QString AnimeFile = CataloguePath(dir);
    const QString BackupFile = BackupPath(dir);
    const bool hadCatalogue = QFileInfo::exists(AnimeFile);
    // Refuse before touching anything rather than undo afterwards.
    if (!writer.mayReplace(AnimeFile)) {
        why = describe(AnimeFile, ReadOnlyReason);
        return false;
    }
    if (hadCatalogue && !writer.mayReplace(BackupFile)) {
        why = describe(BackupFile, ReadOnlyReason);
        return false;
    }
    if (!hadCatalogue) {
        if (writer.replaceFile(AnimeFile, Catalogue::serialiseCatalogue(s, date)))
            return true;
        why = writer.errorString();
        return false;
    }

    // The backup does not need the new bytes, so they are made meanwhile
    // (here, when no thread can be started). Nothing below returns before
    // they are done: the caller may change `s` once we return.
    std::future<QByteArray> pending =
        std::async(std::launch::async | std::launch::deferred,
                   [&s, date] { return Catalogue::serialiseCatalogue(s, date); });
    bool hadBackup = false;
    QString kept;
    if (!writeBackup(AnimeFile, BackupFile, writer, &hadBackup, &kept, &why)) {
        pending.wait();
        return false;
    }
    // The catalogue keeps its old bytes on every failure from here on; put the
    // backup back too, so that a failed save leaves both files as they were.
    const auto putBackupBack = [&]() -> QString {
        if (hadBackup) {
            if (!writer.renameOver(kept, BackupFile))
                return QStringLiteral("\n未能恢复原来的 Backup.txt，它保留为 ") +
                       writer.errorString();
        } else if (QFileInfo::exists(BackupFile) && !writer.removeFile(BackupFile)) {
            return QStringLiteral("\n删除新备份失败：") + writer.errorString();
        }
        return QString();
    };

    QByteArray bytes;
    try {
        bytes = pending.get();
    } catch (...) {
        putBackupBack();
        throw;
    }
    if (writer.replaceFile(AnimeFile, bytes)) {
        if (hadBackup)
            QFile::remove(kept);
        return true;
    }
    why = writer.errorString();
    why += putBackupBack();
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
    m_error.clear();
    if (!mayReplace(path)) {
        setError(path, ReadOnlyReason);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(path, file.errorString());
        return false;
    }
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        if (!writePiece(file, bytes.sliced(at, std::min(Piece, bytes.size() - at)))) {
            setError(path, file.errorString());
            file.cancelWriting();
            return false;
        }
    }
    if (file.commit())
        return true;
    setError(path, file.errorString());
    return false;
}

bool CatalogueWriter::removeFile(const QString& path)
{
    m_error.clear();
    QFile file(path);
    if (file.remove())
        return true;
    setError(path, file.errorString());
    return false;
}

bool CatalogueWriter::renameOver(const QString& from, const QString& to)
{
    m_error.clear();
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    setError(from, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void CatalogueWriter::setError(const QString& path, const QString& reason)
{
    m_error = describe(path, reason.isEmpty() ? QStringLiteral("write failed") : reason);
}

bool CatalogueWriter::writePiece(QIODevice& out, QByteArrayView piece)
{
    return out.write(piece.data(), piece.size()) == piece.size();
}

bool WriteEmptyFile(const QString& path, CatalogueWriter& writer)
{
    return writer.replaceFile(path, QByteArrayView("0\r\n"));
}
