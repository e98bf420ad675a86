#include <windows.h>

#include "sleep.h"

// Declared by the Windows SDK since Windows 10 1803, not yet by mingw-w64 10.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2
#endif

namespace host {

namespace {

// Windows wakes a sleeping thread at its timer's ticks, every 15.6 ms unless a program asks
// for finer ones for the whole system. A high-resolution waitable timer (Windows 10 1803 on)
// wakes within half a millisecond without that; where there is none, an ordinary waitable
// timer with the system's ticks made 1 ms apart for as long as the program runs.
HANDLE make_timer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (timer) return timer;
    timeBeginPeriod(1);
    return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

}  // namespace

void sleep_until(std::chrono::steady_clock::time_point until) {
    static HANDLE timer = make_timer();
    for (;;) {
        auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        // Negative: relative to now, in units of 100 ns, rounded up.
        LARGE_INTEGER due;
        due.QuadPart =
            -((std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 99) / 100);
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(1);
            continue;
        }
        WaitForSingleObject(timer, INFINITE);
    }
}

}  // namespace host
