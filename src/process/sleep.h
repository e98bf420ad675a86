// Sleeping until a moment of the monotonic clock, as precisely as the system allows: the show
// wakes 70 times a second, each time within a fraction of a millisecond of its retrace.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

// Returns once std::chrono::steady_clock has reached `until` (at once where it has). On
// Windows the wait also hands the messages of the thread's windows to them as they come (and
// where no wait has for a while, at once), so that the show's window needs no look of its own.
void sleep_until(std::chrono::steady_clock::time_point until);

#ifndef _WIN32
// What every sleep watches besides the clock, where a window system's connection is to be read
// as soon as something comes on it: one wait for both, so that a show where nothing happens
// wakes once a frame and nothing else. Each time `fd` is readable, `read(context)` is called on
// the sleeping thread and must read what came; then the sleep goes on to its end.
struct SleepWatch {
    int fd = -1;  // none
    void (*read)(void* context) = nullptr;
    void* context = nullptr;
};
void watch_while_sleeping(SleepWatch watch);
// The sleeps so far that watched `fd` to their end: where the count grew since a look at
// `fd`, what came on it in the meantime has been read (up to the last sleep's end).
uint64_t sleeps_watching(int fd);
#endif

}  // namespace host
