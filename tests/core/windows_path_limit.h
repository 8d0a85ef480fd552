#pragma once

// Windows refuses its file functions a path of MAX_PATH (260) characters or
// more unless it comes in the long form "\\?\C:\..." (or the system's long
// path setting is on, which a user's rarely is); Wine takes any length. This
// makes the suite's own program refuse as Windows does: the imports of its
// executable, where the store's calls of those functions land, are pointed at
// checks that fail such a path with Windows' error. Qt's calls are made from
// its own DLL and stay as they are; it gives them the long form itself.

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace WindowsPathLimit {
namespace detail {

inline bool tooLong(LPCWSTR path)
{
    if (!path || std::wcsncmp(path, L"\\\\?\\", 4) == 0 || std::wcsncmp(path, L"\\\\.\\", 4) == 0)
        return false;
    // The size asked for counts the final null, as MAX_PATH does.
    return ::GetFullPathNameW(path, 0, nullptr, nullptr) > MAX_PATH;
}

template <typename F> F& original()
{
    static F f = nullptr;
    return f;
}

// Refused with the error Windows gives.
inline bool refused(LPCWSTR path)
{
    if (!tooLong(path))
        return false;
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return true;
}

using CreateFileF = decltype(&::CreateFileW);
using MoveFileExF = decltype(&::MoveFileExW);
using DeleteFileF = decltype(&::DeleteFileW);
using GetFileAttributesF = decltype(&::GetFileAttributesW);
using SetFileAttributesF = decltype(&::SetFileAttributesW);
using CreateHardLinkF = decltype(&::CreateHardLinkW);

inline HANDLE WINAPI createFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                DWORD disposition, DWORD flags, HANDLE templ)
{
    if (refused(name))
        return INVALID_HANDLE_VALUE;
    return original<CreateFileF>()(name, access, share, sa, disposition, flags, templ);
}
inline BOOL WINAPI moveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (refused(from) || refused(to))
        return FALSE;
    return original<MoveFileExF>()(from, to, flags);
}
inline BOOL WINAPI deleteFile(LPCWSTR name)
{
    if (refused(name))
        return FALSE;
    return original<DeleteFileF>()(name);
}
inline DWORD WINAPI getFileAttributes(LPCWSTR name)
{
    if (refused(name))
        return INVALID_FILE_ATTRIBUTES;
    return original<GetFileAttributesF>()(name);
}
inline BOOL WINAPI setFileAttributes(LPCWSTR name, DWORD attributes)
{
    if (refused(name))
        return FALSE;
    return original<SetFileAttributesF>()(name, attributes);
}
inline BOOL WINAPI createHardLink(LPCWSTR name, LPCWSTR existing, LPSECURITY_ATTRIBUTES sa)
{
    if (refused(name) || refused(existing))
        return FALSE;
    return original<CreateHardLinkF>()(name, existing, sa);
}

// Points every import of `name` in this executable at `check`; how many.
template <typename F> int redirect(const char* name, F check)
{
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!original<F>())
        original<F>() = reinterpret_cast<F>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
    if (!imports.VirtualAddress || !original<F>())
        return 0;
    int count = 0;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name; ++d) {
        if (!d->OriginalFirstThunk)
            continue; // no names left to go by
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++entries) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            DWORD was = 0;
            if (!::VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function,
                                  PAGE_READWRITE, &was))
                continue;
            entries->u1.Function = reinterpret_cast<ULONG_PTR>(check);
            ::VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function, was, &was);
            ++count;
        }
    }
    return count;
}

} // namespace detail

// From here on this executable's calls refuse what Windows refuses. The
// number of imports redirected: CreateFileW at least, or nothing was.
inline int enforce()
{
    using namespace detail;
    return redirect("CreateFileW", &createFile) + redirect("MoveFileExW", &moveFileEx) +
           redirect("DeleteFileW", &deleteFile) +
           redirect("GetFileAttributesW", &getFileAttributes) +
           redirect("SetFileAttributesW", &setFileAttributes) +
           redirect("CreateHardLinkW", &createHardLink);
}

// Whether a file at an unprefixed path past MAX_PATH is refused as Windows
// refuses it, and one in the long form made: the check itself works.
inline bool enforced(const QString& longPath)
{
    const std::wstring plain = QString(longPath).replace(u'/', u'\\').toStdWString();
    const HANDLE refused = ::CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (refused != INVALID_HANDLE_VALUE) {
        ::CloseHandle(refused);
        return false;
    }
    const std::wstring extended = L"\\\\?\\" + plain;
    const HANDLE made = ::CreateFileW(extended.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(made);
    return true;
}

} // namespace WindowsPathLimit
#endif
