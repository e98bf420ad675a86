#include "sleep.h"

#include <poll.h>
#include <time.h>

#include <thread>

namespace host {

namespace {

SleepWatch watch;
uint64_t watched = 0;  // sleeps that watched `watch.fd` to their end

#ifndef __EMSCRIPTEN__
// A connection readable again and again with nothing read is not watched for the rest of the
// sleep: the show keeps its pace whatever the reader does.
constexpr int most_reads_a_sleep = 64;
#endif

}  // namespace

void watch_while_sleeping(SleepWatch w) {
    watch = w;
    watched = 0;
}

uint64_t sleeps_watching(int fd) {
    return fd >= 0 && fd == watch.fd ? watched : 0;
}

// Linux's timers wake a sleeping thread within some 50 us of the moment asked for; ppoll()'s
// timeout is such a timer too.
void sleep_until(std::chrono::steady_clock::time_point until) {
#ifndef __EMSCRIPTEN__
    using Clock = std::chrono::steady_clock;
    for (int reads = 0; watch.fd >= 0 && reads < most_reads_a_sleep; ++reads) {
        auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) {
            ++watched;
            return;
        }
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 1;
        timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                         static_cast<long>(ns % 1'000'000'000)};
        pollfd connection{watch.fd, POLLIN, 0};
        int ready = ppoll(&connection, 1, &timeout, nullptr);
        if (ready > 0 && (connection.revents & POLLIN)) {
            watch.read(watch.context);
        } else if (ready > 0) {  // closed or failed: its owner finds out as it reads
            watch = SleepWatch{};
        }
    }
#endif
    std::this_thread::sleep_until(until);
}

}  // namespace host
