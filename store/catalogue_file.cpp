#include "catalogue_file.h"

#include "catalogue_codec.h"
#include "catalogue_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <QThread>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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

#ifdef Q_OS_WIN
// A path as the wide functions take it; past MAX_PATH only with the prefix
// that turns off their length limit.
std::wstring wide(const QString& path)
{
    QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (native.size() >= MAX_PATH - 12 && !native.startsWith(QLatin1String("\\\\"))) {
        native.prepend(QLatin1String("\\\\?\\"));
    } else if (native.size() >= MAX_PATH - 12) {
        native = QLatin1String("\\\\?\\UNC\\") + native.sliced(2);
    }
    return native.toStdWString();
}

QString windowsWords(DWORD error)
{
    return qt_error_string(int(error));
}

// Another program with the file open (an editor, Excel, a virus scan) keeps
// it from being replaced or renamed for a moment, or until it lets go: tried
// again for a while before the save fails and keeps what it had.
constexpr int BusyTries = 30;
constexpr int BusyPause = 100; // ms

bool busy(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

bool moveFile(const QString& from, const QString& to, DWORD flags, QString* why)
{
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    for (int tries = 1;; ++tries) {
        if (::MoveFileExW(source.c_str(), target.c_str(), flags | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if (!busy(error) || tries >= BusyTries) {
            if (why)
                *why = windowsWords(error);
            return false;
        }
        QThread::msleep(BusyPause);
    }
}
#endif

// Copies block by block, for file systems without hard links.
bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    return source.copy(to);
}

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

// The temporary file of a replace: "<target>.mirelda-save-" and six letters
// or digits. Only names this program makes are ever removed as leftovers; a
// copy a user named "Anime.ini.MyCopy" is no business of ours.
constexpr QStringView TemporaryTag = u".mirelda-save-";
constexpr int TemporaryRandom = 6;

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

// When this program started: what is newer may be another program's write
// still being made, not a leftover.
const std::chrono::system_clock::time_point ProgramStart = std::chrono::system_clock::now();

bool madeBeforeStart(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    const auto start =
        std::chrono::duration_cast<std::chrono::milliseconds>(ProgramStart.time_since_epoch());
    return info.lastModified().toMSecsSinceEpoch() < start.count();
#else
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return modified < ProgramStart;
#endif
}

#ifdef Q_OS_WIN
// As below, with the wide functions: the file is flushed to the disk, then
// moved over the target in one step, so that the target is whole before and
// after. A target another program holds open is waited for a while.
class TemporaryFile : public QFile
{
public:
    explicit TemporaryFile(QString target) : m_target(std::move(target)) {}
    ~TemporaryFile() override { discard(); }
    QString fileName() const override { return m_target; }

    bool create(QString* why)
    {
        QFileInfo final(m_target);
        for (int depth = 0; final.isSymLink() && depth < 40; ++depth)
            final.setFile(final.symLinkTarget());
        m_final = final.absoluteFilePath();
        if (final.isDir()) {
            *why = QString::fromLocal8Bit(std::strerror(EISDIR));
            return false;
        }
        static constexpr char Letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        DWORD error = ERROR_SUCCESS;
        for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
            QString name = m_final + TemporaryTag.toString();
            for (int i = 0; i < TemporaryRandom; ++i)
                name += QLatin1Char(
                    Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
            const HANDLE h = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                m_fd = ::_open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
                if (m_fd < 0)
                    ::CloseHandle(h);
                m_temp = name;
            } else if ((error = ::GetLastError()) != ERROR_FILE_EXISTS) {
                break;
            }
        }
        if (m_fd < 0) {
            *why = windowsWords(error);
            discard();
            return false;
        }
        if (!open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, DontCloseHandle)) {
            *why = errorString();
            discard();
            return false;
        }
        return true;
    }

    bool commit(QString* why)
    {
        close();
        if (!::FlushFileBuffers(HANDLE(::_get_osfhandle(m_fd)))) {
            *why = windowsWords(::GetLastError());
            discard();
            return false;
        }
        ::_close(std::exchange(m_fd, -1));
        if (moveFile(m_temp, m_final, MOVEFILE_REPLACE_EXISTING, why)) {
            m_temp.clear();
            return true;
        }
        discard();
        return false;
    }

    void discard()
    {
        close();
        if (m_fd >= 0)
            ::_close(std::exchange(m_fd, -1));
        if (!m_temp.isEmpty())
            ::DeleteFileW(wide(std::exchange(m_temp, QString())).c_str());
    }

private:
    QString m_target;
    QString m_final;
    QString m_temp;
    int m_fd = -1;
};
#else
// A new file written beside its target under a name only this program makes,
// then renamed over it: the target is whole before and after. The device
// bears the target's name, as the writer's pieces see it.
class TemporaryFile : public QFile
{
public:
    explicit TemporaryFile(QString target) : m_target(std::move(target)) {}
    ~TemporaryFile() override { discard(); }
    QString fileName() const override { return m_target; }

    // Makes the file beside the target (a link's target: the link stays),
    // with the target's permissions. On false, `why` says why.
    bool create(QString* why)
    {
        QFileInfo final(m_target);
        for (int depth = 0; final.isSymLink() && depth < 40; ++depth)
            final.setFile(final.symLinkTarget());
        m_final = QFile::encodeName(final.filePath());
        struct stat st = {};
        const bool exists = ::stat(m_final.constData(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            *why = QString::fromLocal8Bit(std::strerror(EISDIR));
            return false;
        }
        static constexpr char Letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
            QByteArray name = m_final + TemporaryTag.toLatin1();
            for (int i = 0; i < TemporaryRandom; ++i)
                name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                m_temp = name;
            else if (errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (exists)
            ::fchmod(m_fd, st.st_mode & 07777);
        if (!open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, DontCloseHandle)) {
            *why = errorString();
            discard();
            return false;
        }
        return true;
    }

    // On the disk, then in the target's place; on false the target is as it was.
    bool commit(QString* why)
    {
        close();
        const bool done = ::fsync(m_fd) == 0 && ::close(std::exchange(m_fd, -1)) == 0 &&
                          ::rename(m_temp.constData(), m_final.constData()) == 0;
        if (done) {
            m_temp.clear();
            return true;
        }
        *why = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }

    void discard()
    {
        close();
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        if (!m_temp.isEmpty())
            ::unlink(std::exchange(m_temp, QByteArray()).constData());
    }

private:
    QString m_target;
    QByteArray m_final;
    QByteArray m_temp;
    int m_fd = -1;
};
#endif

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
        if (leftover(name) && madeBeforeStart(folder.filePath(name)))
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
#ifdef Q_OS_WIN
    if (target.isEmpty() || !moveFile(path, target, 0, nullptr))
        return false;
#else
    if (target.isEmpty() ||
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
#endif
    SyncFolder(source.absolutePath());
    if (aside)
        *aside = target;
    return true;
}

bool KeepUnderName(const QString& path, const QString& name)
{
#ifdef Q_OS_WIN
    if (::CreateHardLinkW(wide(name).c_str(), wide(path).c_str(), nullptr))
        return true;
    return ::GetLastError() != ERROR_ALREADY_EXISTS && copyFile(path, name);
#else
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0 ||
           (errno != EEXIST && copyFile(path, name));
#endif
}

void SyncFolder(const QString& dir)
{
#ifdef Q_OS_WIN
    // A folder cannot be flushed there; every move is made write-through.
    Q_UNUSED(dir);
#else
    // Some file systems cannot sync a folder; the files themselves are synced.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#endif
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
    TemporaryFile file(path);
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

bool CatalogueWriter::renameOver(const QString& from, const QString& to)
{
    m_error.clear();
#ifdef Q_OS_WIN
    QString why;
    if (moveFile(from, to, MOVEFILE_REPLACE_EXISTING, &why))
        return true;
    setError(from, why);
    return false;
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        SyncFolder(QFileInfo(to).absolutePath());
        return true;
    }
    setError(from, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
#endif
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
