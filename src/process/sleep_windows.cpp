#include <windows.h>

#include "sleep.h"

// Declared by the Windows SDK since Windows 10 1803, not yet by mingw-w64 10.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2
#endif

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Where no wait has read the window messages for this long (the show behind its time on a
// busy machine, every wait over before it begins), they are read all the same.
constexpr auto longest_unread = std::chrono::milliseconds(50);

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

// The messages waiting for the thread's windows, to their window procedures (not translated
// to characters: an Alt+key character that no menu takes makes Windows beep).
void dispatch_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD))
        DispatchMessageW(&message);
}

}  // namespace

// One wait a frame, for the timer and the thread's window messages at once: the messages are
// read as they come, and a thread with nothing to read looks at its queue at no other time.
// (Under Wine the wait also hands the windows' drawing to the X server.)
void sleep_until(Clock::time_point until) {
    static HANDLE timer = make_timer();
    static Clock::time_point last_read = Clock::now();
    for (bool waited = false;; waited = true) {
        auto now = Clock::now();
        auto left = until - now;
        if (left <= Clock::duration::zero()) {
            if (!waited && now - last_read > longest_unread) {
                dispatch_messages();
                last_read = now;
            }
            return;
        }
        // Negative: relative to now, in units of 100 ns, rounded up.
        LARGE_INTEGER due;
        due.QuadPart =
            -((std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 99) / 100);
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(1);
            continue;
        }
        DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        last_read = Clock::now();
        if (woken == WAIT_OBJECT_0 + 1) dispatch_messages();
    }
}

}  // namespace host
