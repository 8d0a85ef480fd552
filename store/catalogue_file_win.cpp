// The catalogue files on Windows: the wide functions, moves made
// write-through, and a file another program holds open waited for a while.
#include "catalogue_file.h"
#include "catalogue_file_os.h"
#include "long_path.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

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
    const std::wstring source = LongPath(from);
    const std::wstring target = LongPath(to);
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

} // namespace

namespace CatalogueFileOs {

bool madeBeforeStart(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    const auto start =
        std::chrono::duration_cast<std::chrono::milliseconds>(ProgramStart.time_since_epoch());
    return info.lastModified().toMSecsSinceEpoch() < start.count();
}

bool moveAside(const QString& from, const QString& to)
{
    return moveFile(from, to, 0, nullptr);
}

// The file is flushed to the disk, then moved over the target in one step.
bool TemporaryFile::create(QString* why)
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
            name +=
                QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
        const HANDLE h = ::CreateFileW(LongPath(name).c_str(), GENERIC_WRITE, 0, nullptr,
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

bool TemporaryFile::commit(QString* why)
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

void TemporaryFile::discard()
{
    close();
    if (m_fd >= 0)
        ::_close(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty())
        ::DeleteFileW(LongPath(std::exchange(m_temp, QString())).c_str());
}

} // namespace CatalogueFileOs

bool KeepUnderName(const QString& path, const QString& name)
{
    if (::CreateHardLinkW(LongPath(name).c_str(), LongPath(path).c_str(), nullptr))
        return true;
    return ::GetLastError() != ERROR_ALREADY_EXISTS && CatalogueFileOs::copyFile(path, name);
}

void SyncFolder(const QString& dir)
{
    // A folder cannot be flushed there; every move is made write-through.
    Q_UNUSED(dir);
}

bool CatalogueWriter::renameOver(const QString& from, const QString& to)
{
    m_error.clear();
    QString why;
    if (moveFile(from, to, MOVEFILE_REPLACE_EXISTING, &why))
        return true;
    setError(from, why);
    return false;
}
