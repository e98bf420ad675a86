// A wake-up that one thread sleeps on and any other gives, a signal handler too: a count in one
// word that the kernel sleeps on (a futex). The painter sleeps on it until a frame, an answer,
// a resize, a stop or the end comes, and at no other time: nothing is looked at in between.
#pragma once

#include <chrono>
#include <cstdint>

namespace host::terminal {

class WakeUp {
  public:
    using Clock = std::chrono::steady_clock;

    // The wake-ups given so far: taken before looking at what there is to do, and then given
    // to wait(), so that one given after the look is not missed.
    uint32_t count() const;
    // Wakes the thread waiting. Async-signal-safe.
    void wake();
    // Sleeps until a wake-up is given after `seen` was counted, or until `deadline` (none:
    // Clock::time_point::max()).
    void wait(uint32_t seen, Clock::time_point deadline = Clock::time_point::max());

  private:
    alignas(4) mutable uint32_t count_ = 0;
    alignas(4) uint32_t sleeping_ = 0;  // a thread waits: wake() calls the kernel
};

}  // namespace host::terminal
