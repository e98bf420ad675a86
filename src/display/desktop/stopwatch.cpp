/*
 * Reads the calling thread's CPU clock, which stands still while the thread sleeps.
 */
#include "stopwatch.h"

#include <time.h>

namespace host::desktop {

uint64_t cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace host::desktop
