// idle-loop.exe: the least a Windows program showing 70 frames a second does, to hold the
// intro's CPU against: a window on the screen, its messages read, and a wait for the next of
// 70.086 frames a second, on the same high-resolution timer as the intro's; nothing drawn.
// Ends when its window is closed or after the seconds given (default 30).
#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "sleep.h"

namespace {

bool closed = false;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE) {
        closed = true;
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"idle-loop";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, L"idle-loop", L"idle-loop", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, window_class.hInstance, nullptr);
    if (!window) return 1;
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(800.0 * 449 / 25'175'000));
    const auto start = Clock::now();
    auto next = start;
    while (!closed && Clock::now() - start < std::chrono::duration<double>(seconds)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        next += frame;
        host::sleep_until(next);
    }
    DestroyWindow(window);
    return 0;
}
