#include "long_path.h"

#include <QDir>

#include <windows.h>

std::wstring LongPath(const QString& path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (native.starts_with(L"\\\\?\\") || native.starts_with(L"\\\\.\\"))
        return native;
    // The system's own idea of the whole path ("..", a drive's current
    // folder, trailing dots), as Qt asks it for its calls.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(native.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return native;
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
