// idle-loop.exe: the least a Windows program showing 70 frames a second does, to hold the
// intro's CPU against: a window on the screen, its messages read, and a wait for the next of
// 70.086 frames a second on a high-resolution waitable timer, the intro's; nothing drawn.
// Ends when its window is closed or after the seconds given (default 30).
#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "vga_timing.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2
#endif

namespace {

using Clock = std::chrono::steady_clock;

bool closed = false;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE) {
        closed = true;
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

// The bare wait: the timer set to the moment, and waited for.
void wait_until(HANDLE timer, Clock::time_point until) {
    auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return;
    LARGE_INTEGER due;
    due.QuadPart =
        -((std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 99) / 100);
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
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
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (!window || !timer) return 1;
    const auto frame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / virtual_pc::vga_frame_rate));
    const auto start = Clock::now();
    auto next = start;
    while (!closed && Clock::now() - start < std::chrono::duration<double>(seconds)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        next += frame;
        wait_until(timer, next);
    }
    DestroyWindow(window);
    return 0;
}
