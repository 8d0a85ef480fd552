// The catalogue files on Linux and other POSIX systems: names as bytes,
// renames over the target, folders synced.
#include "catalogue_file.h"
#include "catalogue_file_os.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CatalogueFileOs {

bool madeBeforeStart(const QString& path)
{
    struct stat st = {};
    // Uses lstat, not stat, so a symbolic link is judged as itself and refused, whatever it points
    // to.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Takes the modification time to the nanosecond; a file written exactly at ProgramStart does
    // not count as older.
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return modified < ProgramStart;
}

bool moveAside(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool TemporaryFile::create(QString* why)
{
    QFileInfo final(m_target);
    // Follows a chain of links up to 40 deep, so the temporary file is made beside the real file
    // and the rename replaces that file, leaving the link in place.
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
    // Tries up to 100 random names. With O_EXCL a name already there fails with EEXIST and another
    // is tried; any other error ends the loop at once.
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
    // Copies the existing target's permission bits, which the 0666 mode, cut by the umask, would
    // not keep.
    if (exists)
        ::fchmod(m_fd, st.st_mode & 07777);
    if (!open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, DontCloseHandle)) {
        *why = errorString();
        discard();
        return false;
    }
    return true;
}

bool TemporaryFile::commit(QString* why)
{
    // DontCloseHandle keeps m_fd open through QFile's close, so it can still be synced.
    close();
    // The data reaches the disk before the rename, so the target is either the old file or the
    // whole new one; the first call that fails leaves errno for the message.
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

void TemporaryFile::discard()
{
    close();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty())
        ::unlink(std::exchange(m_temp, QByteArray()).constData());
}

} // namespace CatalogueFileOs

bool KeepUnderName(const QString& path, const QString& name)
{
    // A hard link copies nothing. When the name already exists, the link fails and no copy is
    // tried; otherwise a block copy stands in.
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0 ||
           (errno != EEXIST && CatalogueFileOs::copyFile(path, name));
}

void SyncFolder(const QString& dir)
{
    // Some file systems cannot sync a folder; the files themselves are synced.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool CatalogueWriter::renameOver(const QString& from, const QString& to)
{
    m_error.clear();
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        // Syncing the destination's folder makes the rename last through a power cut.
        SyncFolder(QFileInfo(to).absolutePath());
        return true;
    }
    setError(from, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}
