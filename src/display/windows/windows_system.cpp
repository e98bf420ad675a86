/*
 * Asks Windows for a window's scale, its monitor and the text of the last error, and hands waiting
 * messages to their windows. Calls that older systems lack are found by name as the program runs,
 * with a fallback for each. The scale awareness has to be set before the first window is made, and
 * later calls for it return at once.
 */
#include "windows_system.h"

namespace host::windows {

UINT dpi_of(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at the first call only; a null is kept too, and the answer is then 96 each time.
    static auto get = user32_function<GetDpiForWindow>("GetDpiForWindow");
    UINT dpi = get ? get(window) : 0;
    return dpi ? dpi : standard_dpi;
}

void become_dpi_aware() {
    static bool done = false;
    if (done) return;
    // Set before the attempts, so that a failed one is not repeated for the next window.
    done = true;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = user32_function<SetContext>("SetProcessDpiAwarenessContext")) {
        // Per monitor, version 2 (Windows 10 1703 on: the frame scaled too), else version 1.
        for (auto context : {reinterpret_cast<HANDLE>(-4), reinterpret_cast<HANDLE>(-3)}) {
            if (set(context)) return;
        }
    }
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {  // Windows 8.1
        using SetAwareness = HRESULT(WINAPI*)(int);
        auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        if (set && SUCCEEDED(set(2))) return;  // PROCESS_PER_MONITOR_DPI_AWARE
    }
    SetProcessDPIAware();  // Vista: the whole desktop's scale
}

MONITORINFO monitor_of(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info;
}

std::string last_error() {
    // Read first, before another call can replace it.
    DWORD code = GetLastError();
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // A text such as "Access is denied." with its line break loses both, to fit inside a longer
    // line.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    return length > 0 ? std::string(text) : "error " + std::to_string(code);
}

}  // namespace host::windows

namespace host::windows {

void dispatch_messages() {
    MSG message;
    // PM_NOYIELD: once the queue is empty, nothing else is waited for.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD))
        DispatchMessageW(&message);
}

}  // namespace host::windows
