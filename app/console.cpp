#include "console.h"

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Console {

#ifdef Q_OS_WIN

namespace {

bool hasOwnTarget(DWORD which)
{
    const HANDLE h = ::GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attach()
{
    // Bytes as they are, as on Linux: text mode would make every "\r\n" of an
    // export "\r\r\n".
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    const bool out = hasOwnTarget(STD_OUTPUT_HANDLE);
    const bool err = hasOwnTarget(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // A redirected stream keeps its file; the others go to the console.
    if (!out && std::freopen("CONOUT$", "wb", stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "wb", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool write(FILE* stream, const QString& text)
{
    const HANDLE h = HANDLE(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode))
        return false;
    std::fflush(stream);
    // The console wants "\r\n"; the text's own "\n" would leave the cursor.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\n', QLatin1String("\r\n"));
    for (qsizetype at = 0; at < shown.size();) {
        DWORD written = 0;
        const DWORD piece = DWORD(std::min<qsizetype>(shown.size() - at, 8192));
        if (!::WriteConsoleW(h, shown.utf16() + at, piece, &written, nullptr) || written == 0)
            return true; // a console that takes nothing: nothing more to be done
        at += written;
    }
    return true;
}

bool isTerminal(FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

#else

void attach() {}

bool isTerminal(FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

bool write(FILE*, const QString&)
{
    return false;
}

#endif

} // namespace Console
