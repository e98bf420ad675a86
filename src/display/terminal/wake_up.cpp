#include "wake_up.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>

namespace host::terminal {

namespace {

static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);

long futex(uint32_t* word, int operation, uint32_t value, const timespec* deadline) {
    return syscall(SYS_futex, word, operation, value, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

uint32_t WakeUp::count() const {
    return std::atomic_ref<uint32_t>(count_).load();
}

void WakeUp::wake() {
    std::atomic_ref<uint32_t>(count_).fetch_add(1);
    // Seen after the count went up: a thread that is about to sleep sees the new count.
    if (std::atomic_ref<uint32_t>(sleeping_).load() != 0) {
        futex(&count_, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    }
}

void WakeUp::wait(uint32_t seen, Clock::time_point deadline) {
    timespec until{};
    const bool timed = deadline != Clock::time_point::max();
    if (timed) {
        // steady_clock is CLOCK_MONOTONIC, as FUTEX_WAIT_BITSET's deadline.
        const auto since = deadline.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        until.tv_sec = static_cast<time_t>(seconds.count());
        until.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
        if (until.tv_sec < 0) return;
    }
    std::atomic_ref<uint32_t>(sleeping_).fetch_add(1);
    // The kernel sleeps only while the count is still `seen`, and a timeout, a signal or a
    // wake-up ends the sleep: the caller looks again either way.
    futex(&count_, FUTEX_WAIT_BITSET_PRIVATE, seen, timed ? &until : nullptr);
    std::atomic_ref<uint32_t>(sleeping_).fetch_sub(1);
}

}  // namespace host::terminal
