#include "catalogue_file.h"

#include "catalogue_codec.h"
#include "catalogue_file_os.h"
#include "catalogue_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <future>

namespace CatalogueFileOs {

const std::chrono::system_clock::time_point ProgramStart = std::chrono::system_clock::now();

bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    return source.copy(to);
}

} // namespace CatalogueFileOs

namespace {

// Asks for the three bits alone: permissions() would also ask the system, one
// call each, whether this process may read, write and run the file.
bool hasWriteBit(const QFileInfo& info)
{
#ifdef Q_OS_WIN
    // A folder's read-only attribute marks a customised folder for Explorer
    // (Documents has it) and refuses nothing: its access list decides, and
    // the attempt to write says so.
    if (info.isDir())
        return true;
#endif
    return info.permission(QFileDevice::WriteOwner) || info.permission(QFileDevice::WriteGroup) ||
           info.permission(QFileDevice::WriteOther);
}

QString describe(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("：") + reason;
}

const QString ReadOnlyReason = QStringLiteral("文件或所在文件夹是只读的");

// One fixed name per save: a file of that name is what an interrupted save
// left, an older backup or a second name of the current one.
QString keepPrevious(const QString& backupFile, QString* error)
{
    const QString name = backupFile + QStringLiteral(".previous");
    const QFileInfo info(name);
    if ((info.exists() || info.isSymLink()) && !QFile::remove(name)) {
        *error = describe(name, QStringLiteral("无法删除上次保存留下的文件"));
        return QString();
    }
    if (!KeepUnderName(backupFile, name)) {
        *error = describe(backupFile, QStringLiteral("无法另存一份旧的备份"));
        return QString();
    }
    return name;
}

using CatalogueFileOs::TemporaryRandom;
using CatalogueFileOs::TemporaryTag;

bool isTemporaryOf(QStringView name, QStringView target)
{
    if (name.size() != target.size() + TemporaryTag.size() + TemporaryRandom ||
        !name.startsWith(target) || !name.sliced(target.size()).startsWith(TemporaryTag))
        return false;
    for (const QChar c : name.last(TemporaryRandom))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// "Backup.txt.previous", or the numbered names earlier versions used.
bool isPreviousBackup(QStringView name)
{
    const QStringView stem = u"Backup.txt.previous";
    if (!name.startsWith(stem))
        return false;
    for (const QChar c : name.sliced(stem.size()))
        if (!c.isDigit())
            return false;
    return true;
}

// Only while no other program holds the catalogue, whose own writes these
// may be, and only what earlier runs left.
void removeLeftoversOf(const QString& dir, const std::function<bool(QStringView)>& leftover)
{
    if (!NoOtherProgramHolds(dir))
        return;
    const QDir folder(dir);
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names)
        if (leftover(name) && CatalogueFileOs::madeBeforeStart(folder.filePath(name)))
            QFile::remove(folder.filePath(name));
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
        *kept = keepPrevious(backupFile, why);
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

bool HasWriteBits(const QString& path)
{
    return hasWriteBit(QFileInfo(path));
}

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

QString FreeNameBeside(const QString& path, const QString& what, const QDateTime& now)
{
    const QString base =
        path + u'.' + what + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int i = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++i) {
        if (i > 100)
            return QString();
        target = base + QLatin1Char('-') + QString::number(i);
    }
    return target;
}

QString DamagedName(const QString& path, const QDateTime& now)
{
    return FreeNameBeside(path, QStringLiteral("damaged"), now);
}

bool SetDamagedAside(const QString& path, const QDateTime& now, QString* aside)
{
    return SetAside(path, QStringLiteral("damaged"), now, aside);
}

bool SetAside(const QString& path, const QString& what, const QDateTime& now, QString* aside)
{
    const QFileInfo source(path);
    if (!source.isFile() || !hasWriteBit(QFileInfo(source.absolutePath())))
        return false;
    const QString target = FreeNameBeside(path, what, now);
    if (target.isEmpty() || !CatalogueFileOs::moveAside(path, target))
        return false;
    SyncFolder(source.absolutePath());
    if (aside)
        *aside = target;
    return true;
}

void RemoveSaveLeftovers(const QString& dir)
{
    removeLeftoversOf(dir, [](QStringView name) {
        return isPreviousBackup(name) || isTemporaryOf(name, u"Anime.ini") ||
               isTemporaryOf(name, u"Backup.txt");
    });
}

void RemoveTemporaryLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString target = info.fileName();
    removeLeftoversOf(info.absolutePath(),
                      [&target](QStringView name) { return isTemporaryOf(name, target); });
}

bool SaveCatalogueFiles(const QString& dir, const State& s, QDate date, CatalogueWriter& writer,
                        QString* error, BackupStep backup)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    why.clear();
    const QString AnimeFile = CataloguePath(dir);
    const QString BackupFile = BackupPath(dir);
    const bool makeBackup = backup == BackupStep::Make && QFileInfo::exists(AnimeFile);
    // Refuse before touching anything rather than undo afterwards.
    if (!writer.mayReplace(AnimeFile)) {
        why = describe(AnimeFile, ReadOnlyReason);
        return false;
    }
    if (makeBackup && !writer.mayReplace(BackupFile)) {
        why = describe(BackupFile, ReadOnlyReason);
        return false;
    }
    if (!makeBackup) {
        if (writer.replaceFile(AnimeFile, Catalogue::serialiseCatalogue(s, date))) {
            SyncFolder(dir);
            RemoveSaveLeftovers(dir);
            return true;
        }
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
        // One sync for both renames: a power cut before it leaves the old
        // catalogue with either backup, both of which hold it.
        SyncFolder(dir);
        if (hadBackup)
            QFile::remove(kept);
        RemoveSaveLeftovers(dir);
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
    CatalogueFileOs::TemporaryFile file(path);
    QString why;
    if (!file.create(&why)) {
        setError(path, why);
        return false;
    }
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        if (!writePiece(file, bytes.sliced(at, std::min(Piece, bytes.size() - at)))) {
            setError(path, file.errorString());
            file.discard();
            return false;
        }
    }
    if (file.commit(&why))
        return true;
    setError(path, why);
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
