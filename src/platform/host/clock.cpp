#include "clock.h"

#include <thread>

namespace host {

namespace {

using Nanoseconds = std::chrono::nanoseconds;

constexpr uint64_t ns_per_second = 1'000'000'000;

// Whole seconds and the rest apart, so that nothing overflows 64 bits.
uint64_t to_dots(Nanoseconds ns) {
    auto n = static_cast<uint64_t>(ns.count());
    return n / ns_per_second * dots_per_second +
           n % ns_per_second * dots_per_second / ns_per_second;
}

Nanoseconds to_duration(uint64_t dots) {
    return Nanoseconds(
        static_cast<int64_t>(dots / dots_per_second * ns_per_second +
                             dots % dots_per_second * ns_per_second / dots_per_second));
}

}  // namespace

WallClock::WallClock() : start_(std::chrono::steady_clock::now()) {}

uint64_t WallClock::now() {
    return to_dots(std::chrono::steady_clock::now() - start_);
}

void WallClock::idle_until(uint64_t dot) {
    // Rounded up, so that `now()` has reached `dot` on waking.
    std::this_thread::sleep_until(start_ + to_duration(dot) + Nanoseconds(40));
}

}  // namespace host
