// Does to the visible top-level windows whose title starts with PREFIX what
// Windows does to a program when the user logs off: asks each whether the
// session may end (WM_QUERYENDSESSION), then tells each the outcome
// (WM_ENDSESSION): "end" as a log-off that goes ahead, "cancel" as one that
// another program stopped. Prints each answer; exits 1 when no window was
// found or one refused to let the session end.
//
// Usage: send_session_end end|cancel PREFIX
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

struct Search
{
    const wchar_t* prefix;
    std::vector<HWND> found;
};

BOOL CALLBACK each(HWND w, LPARAM l)
{
    auto* search = reinterpret_cast<Search*>(l);
    wchar_t title[256];
    if (IsWindowVisible(w) && GetWindowTextW(w, title, 256) > 0 &&
        std::wcsncmp(title, search->prefix, std::wcslen(search->prefix)) == 0)
        search->found.push_back(w);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 || (std::wcscmp(argv[1], L"end") != 0 && std::wcscmp(argv[1], L"cancel") != 0)) {
        std::fprintf(stderr, "usage: send_session_end end|cancel PREFIX\n");
        return 2;
    }
    const bool ends = std::wcscmp(argv[1], L"end") == 0;
    Search search{argv[2], {}};
    EnumWindows(each, reinterpret_cast<LPARAM>(&search));
    std::printf("windows: %zu\n", search.found.size());
    bool allAgreed = !search.found.empty();
    for (HWND w : search.found) {
        DWORD_PTR answer = 0;
        const LRESULT sent = SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                                 SMTO_NORMAL, 10000, &answer);
        std::printf("WM_QUERYENDSESSION: %s\n", !sent    ? "no answer"
                                                : answer ? "may end"
                                                         : "refused");
        allAgreed = allAgreed && sent && answer;
    }
    for (HWND w : search.found) {
        DWORD_PTR answer = 0;
        const LRESULT sent = SendMessageTimeoutW(w, WM_ENDSESSION, ends ? TRUE : FALSE,
                                                 ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
        std::printf("WM_ENDSESSION (%s): %s\n", ends ? "ends" : "cancelled",
                    sent ? "answered" : "no answer");
    }
    std::fflush(stdout);
    return allAgreed ? 0 : 1;
}
