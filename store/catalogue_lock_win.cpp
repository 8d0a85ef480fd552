// The catalogue's lock on Windows: QLockFile holds its file open without
// letting others write or delete it, and that open handle is what "held"
// means here; a process id is asked of the system by a handle on the process.
#include "catalogue_lock_os.h"
#include "long_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <climits>
#include <iterator>
#include <windows.h>

namespace CatalogueLockOs {
namespace {

// Turns a Windows error code into the system's own message, through Qt's qt_error_string.
QString windowsWords(DWORD error)
{
    return qt_error_string(int(error));
}

LockAttempt unreadable(const QString& path, DWORD err)
{
    return unreadableLock(path, windowsWords(err));
}

} // namespace

// The probe is named with this process id, so two programs probing the same folder never collide;
// CREATE_NEW fails rather than reuse a file already there, and FILE_FLAG_DELETE_ON_CLOSE removes
// the probe as its handle closes, with no separate delete.
LockAttempt cannotCreateIn(const QString& dir)
{
    LockAttempt a{Outcome::Failed};
    const QString probe =
        QDir(dir).filePath(QStringLiteral(".Anime.ini.lock-%1").arg(::GetCurrentProcessId()));
    DWORD err = ERROR_SUCCESS;
    const HANDLE h = ::CreateFileW(LongPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = ::GetLastError();
    } else {
        // 256 bytes are written and flushed so that a disk with room for an empty file but not for
        // a lock file's contents still reports itself full.
        const QByteArray bytes(256, 'x');
        DWORD written = 0;
        if (!::WriteFile(h, bytes.constData(), DWORD(bytes.size()), &written, nullptr) ||
            !::FlushFileBuffers(h))
            err = ::GetLastError();
        ::CloseHandle(h);
    }
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        a.reason = QStringLiteral("磁盘已满");
        break;
    case ERROR_WRITE_PROTECT:
        a.reason = QStringLiteral("磁盘是只读的");
        break;
    case ERROR_ACCESS_DENIED:
        a.reason = QStringLiteral("这个文件夹不允许建立文件");
        break;
    default:
        a.reason = QStringLiteral("无法在这个文件夹里建立文件");
        break;
    }
    // When every step of the probe succeeded, err is still ERROR_SUCCESS (zero): the reason falls
    // to the default case and the detail says only "lock failed".
    a.detail = pathAndWords(dir, err ? windowsWords(err) : QStringLiteral("lock failed"));
    return a;
}

LockLook lookAt(const QString& path)
{
    LockLook look;
    const QFileInfo info(path);
    // The link test comes before exists(), which follows links, so a dangling link is reported as
    // a link and not as no file.
    if (info.isSymLink())
        return otherThing(notALock(path, QStringLiteral("是一个链接")));
    if (!info.exists())
        return look;
    if (info.isDir())
        return otherThing(notALock(path, QStringLiteral("是一个文件夹")));
    if (!info.isFile())
        return otherThing(notALock(path, QStringLiteral("是一个设备")));
    if (info.size() > MaxLockSize)
        return otherThing(notALock(path, QStringLiteral("有 %1 字节").arg(info.size())));
    // Asking for no sharing of writes fails while the holder has it open.
    HANDLE h = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A sharing violation means another handle has the file open for writing, which is how
    // QLockFile holds it; the second open shares everything, only to read the owner.
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND)
            return look;
        if (err != ERROR_SHARING_VIOLATION)
            return otherThing(unreadable(path, err));
        look.held = true;
        h = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Held but unreadable even with full sharing: the result is a Lock with held set and known
        // false, and no owner is read.
        if (h == INVALID_HANDLE_VALUE) {
            look.kind = LockLook::Lock;
            return look;
        }
    }
    QByteArray bytes(MaxLockSize, Qt::Uninitialized);
    DWORD got = 0;
    const bool read = ::ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    // The error is taken before CloseHandle, which could overwrite it.
    const DWORD err = ::GetLastError();
    ::CloseHandle(h);
    if (!read)
        return otherThing(unreadable(path, err));
    bytes.truncate(got);
    look.kind = LockLook::Lock;
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    // Lines are trimmed so that CR LF endings leave no stray CR; for example "1234\r\napp\r\nhost"
    // gives pid 1234, app "app", host "host" and known true, since there are three lines.
    look.pid = lines.value(0).trimmed().toLongLong(&ok);
    look.known = ok && look.pid > 0 && lines.size() >= 3;
    if (look.known) {
        look.app = QString::fromUtf8(lines[1].trimmed());
        look.host = QString::fromUtf8(lines[2].trimmed());
        look.bootId = lines.value(4).trimmed();
    }
    return look;
}

bool ownerRuns(const LockLook& look)
{
    if (!look.bootId.isEmpty() && look.bootId != QSysInfo::bootUniqueId())
        return false;
    // A pid above the DWORD range cannot name a Windows process, so its owner is taken as gone.
    if (look.pid > qint64(ULONG_MAX))
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(look.pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // another user's: it runs
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    // size goes in as the buffer's length in characters and comes back as the name's length
    // without its terminator, which is what fromWCharArray is given.
    wchar_t image[32768];
    DWORD size = DWORD(std::size(image));
    const bool named = running && ::QueryFullProcessImageNameW(process, 0, image, &size);
    ::CloseHandle(process);
    if (!running)
        return false;
    // The id may have gone to another program since: its executable tells.
    if (!named || look.app.isEmpty())
        return true;
    // Only the file names are compared, without case, so a program moved or started by another
    // path still counts as the owner.
    return QFileInfo(QString::fromWCharArray(image, int(size)))
               .fileName()
               .compare(QFileInfo(look.app).fileName(), Qt::CaseInsensitive) == 0;
}

namespace {

HANDLE openToDelete(const std::wstring& name)
{
    // DELETE access with no sharing fails while any other handle is open;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
    return ::CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

// Opened for nobody else and deleted as it closes: a program that holds it,
// or opens it meanwhile, keeps it. A read-only one (restored from a backup)
// is refused that: its attribute goes first, and comes back if it stays.
LockAttempt removeStale(const QString& path, const LockLook&)
{
    const std::wstring name = LongPath(path);
    HANDLE h = openToDelete(name);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // A read-only file refuses DELETE access with ERROR_ACCESS_DENIED; the retry runs only when
    // the attribute was there and could be cleared, and a failed retry puts the attribute back and
    // restores its error for the checks below.
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED &&
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        ::SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
        h = openToDelete(name);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD err = ::GetLastError();
            ::SetFileAttributesW(name.c_str(), attributes);
            ::SetLastError(err);
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // Gone already counts as removed; a sharing violation means a program holds it or opened
        // it meanwhile.
        if (err == ERROR_FILE_NOT_FOUND)
            return {Outcome::Taken};
        if (err == ERROR_SHARING_VIOLATION)
            return {Outcome::HeldHere};
        return staleNotRemoved(path, windowsWords(err));
    }
    ::CloseHandle(h);
    // The file is deleted when the handle above closes.
    return {Outcome::Taken};
}

bool nothingAt(const QString& path)
{
    const QFileInfo info(path);
    // exists() is false for a dangling link, so isSymLink() is asked as well.
    return !info.exists() && !info.isSymLink();
}

} // namespace CatalogueLockOs
