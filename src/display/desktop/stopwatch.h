// The CPU time that drawing costs, without the waits for the window system: a stopwatch of
// this thread's CPU time.
#pragma once

#include <cstdint>

namespace host::desktop {

// CPU time of this thread, in nanoseconds.
uint64_t cpu_ns();

// The CPU time of this thread from lap to lap, where it is wanted; where not, nothing, and no
// system call to read it.
class Stopwatch {
  public:
    explicit Stopwatch(bool on) : on_(on), mark_(on ? cpu_ns() : 0) {}
    uint64_t lap() {
        if (!on_) return 0;
        uint64_t now = cpu_ns();
        uint64_t ns = now - mark_;
        mark_ = now;
        return ns;
    }

  private:
    bool on_;
    uint64_t mark_;
};

}  // namespace host::desktop
