#include "page_clock.h"

#include <emscripten.h>

#include <cmath>

namespace web {

namespace {

constexpr double dots_per_ms = static_cast<double>(host::dots_per_second) / 1000.0;

// A wait shorter than this passes at once: a timer cannot be that precise anyway.
constexpr double shortest_sleep_ms = 1.0;

EM_JS(double, page_time_ms, (), { return intro.time(); });

}  // namespace

uint64_t PageClock::now() {
    return static_cast<uint64_t>((page_time_ms() - lag_ms_) * dots_per_ms);
}

void PageClock::idle_until(uint64_t dot) {
    double due_ms = static_cast<double>(dot) / dots_per_ms;
    for (double wait = due_ms - page_time_ms(); wait >= shortest_sleep_ms;
         wait = due_ms - page_time_ms()) {
        emscripten_sleep(static_cast<unsigned>(std::ceil(wait)));
    }
    // From here the guest's time runs on from `dot`; rounded up so that now() has reached it.
    lag_ms_ = page_time_ms() - due_ms - 1e-6;
}

}  // namespace web
