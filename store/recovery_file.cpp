/*
 * Builds, reads, writes and sets aside the recovery file beside a catalogue. RecoveryFileBytes
 * puts a base line before the catalogue's bytes, and SplitRecoveryFile reads that line back. The
 * file is written through the CatalogueWriter, and only a successful write is followed by a folder
 * sync and the removal of temporary leftovers.
 */
#include "recovery_file.h"

#include "catalogue_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The first line: "#recovery-base <size> <sha1>". A catalogue never starts
// with '#', so the line cannot be mistaken for one's first.
constexpr QByteArrayView BaseTag = "#recovery-base ";

} // namespace

QString RecoveryPath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Anime.ini.recovery"));
}

QByteArray RecoveryFileBytes(const FileBase& base, QByteArrayView catalogue)
{
    QByteArray out;
    out.reserve(catalogue.size() + 80);
    out += BaseTag;
    // A base of 1234 bytes gives "#recovery-base 1234 " followed by its 40 hex digits and CRLF.
    out += QByteArray::number(base.size) + ' ' + base.sha1Hex + "\r\n";
    out += catalogue;
    return out;
}

QByteArrayView SplitRecoveryFile(QByteArrayView bytes, FileBase* base)
{
    *base = FileBase();
    if (!bytes.startsWith(BaseTag))
        return bytes;
    // The first CRLF ends the line; without one, the whole input is returned as catalogue bytes.
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"));
    if (end < 0)
        return bytes;
    const QList<QByteArray> parts =
        bytes.sliced(BaseTag.size(), end - BaseTag.size()).toByteArray().split(' ');
    bool ok = false;
    const qint64 size = parts.size() == 2 ? parts[0].toLongLong(&ok) : -1;
    // A tagged line with the wrong number of parts, a size that is not a number, or a hash that is
    // not 40 characters is still cut off, but base stays unknown.
    if (ok && size >= 0 && parts[1].size() == 40)
        *base = FileBase{size, parts[1]};
    return bytes.sliced(end + 2);
}

RecoveryWrite WriteRecoveryFile(const QString& dir, QByteArrayView bytes, CatalogueWriter& writer)
{
    const QString path = RecoveryPath(dir);
    if (!writer.mayReplace(path))
        return RecoveryWrite::NoPlace;
    if (!writer.replaceFile(path, bytes))
        return RecoveryWrite::Failed;
    SyncFolder(dir);
    RemoveTemporaryLeftovers(path);
    return RecoveryWrite::Written;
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

QString KeepBeforeRecovery(const QString& dir, const QDateTime& now)
{
    const QString path = CataloguePath(dir);
    const QString name = FreeNameBeside(path, QStringLiteral("before-recovery"), now);
    // No free name or a failed keep gives an empty result, and the folder is not synced.
    if (name.isEmpty() || !KeepUnderName(path, name))
        return QString();
    SyncFolder(dir);
    return name;
}
