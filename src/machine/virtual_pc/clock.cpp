#include "clock.h"

#include "sleep.h"

namespace virtual_pc {

namespace {

using Nanoseconds = std::chrono::nanoseconds;

constexpr uint64_t ns_per_second = 1'000'000'000;
// Waking later than this is the host being busy, not the usual lateness of a sleep.
constexpr uint64_t late_wake_limit = dots_per_second / 100;  // 10 ms
// Waking later than this is the program having been stopped (Ctrl+Z) or the host suspended.
constexpr uint64_t stop_limit = dots_per_second / 4;  // 250 ms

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
    uint64_t real = to_dots(std::chrono::steady_clock::now() - start_);
    if (waited_) {
        waited_ = false;
        if (real >= waited_for_ && real - waited_for_ < late_wake_limit) return waited_for_;
        if (real >= waited_for_ && real - waited_for_ >= stop_limit) {
            // The virtual PC's time stood still meanwhile: the show goes on from where it was,
            // instead of with every retrace it missed at once.
            start_ += to_duration(real - waited_for_);
            return waited_for_;
        }
    }
    return real;
}

void WallClock::idle_until(uint64_t dot) {
    // Rounded up, so that `now()` has reached `dot` on waking.
    host::sleep_until(start_ + to_duration(dot) + Nanoseconds(40));
    waited_for_ = dot;
    waited_ = true;
}

}  // namespace virtual_pc
