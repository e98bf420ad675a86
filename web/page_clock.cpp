#include "page_clock.h"

#include <emscripten.h>

#include <cmath>

#include "virtual_pc.h"

namespace web {

namespace {

constexpr double dots_per_ms = static_cast<double>(host::dots_per_second) / 1000.0;

// A wait shorter than this passes at once: a browser's timer is not that precise anyway.
constexpr double shortest_sleep_ms = 1.0;
// How late the page may come to a moment and still catch up with it.
constexpr double longest_catch_up_ms =
    2.0 * static_cast<double>(host::dots_per_frame) / dots_per_ms;

EM_JS(double, page_time_ms, (), { return intro.time(); });

}  // namespace

PageClock::PageClock() : origin_ms_(page_time_ms()) {}

void PageClock::idle_until(uint64_t dot) {
    if (dot <= now_) return;
    double due_ms = origin_ms_ + static_cast<double>(dot) / dots_per_ms;
    double late_ms = page_time_ms() - due_ms;
    if (late_ms > longest_catch_up_ms) {
        origin_ms_ += late_ms;
        due_ms += late_ms;
    }
    for (double wait = due_ms - page_time_ms(); wait >= shortest_sleep_ms;
         wait = due_ms - page_time_ms()) {
        emscripten_sleep(static_cast<unsigned>(std::ceil(wait)));
    }
    now_ = dot;
}

}  // namespace web
