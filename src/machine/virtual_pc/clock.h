// Time on the virtual PC, counted in dots of the VGA's 25.175 MHz dot clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "vga_timing.h"

namespace virtual_pc {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t now() = 0;
    // Lets time pass until `dot`: the guest is only polling, so nothing it can see happens
    // before then.
    virtual void idle_until(uint64_t dot) = 0;
};

// Deterministic time: it moves only when the guest waits, and then straight to the moment it
// waits for, so a run is exactly repeatable and as fast as the host allows.
class SteppedClock final : public Clock {
  public:
    uint64_t now() override { return now_; }
    void idle_until(uint64_t dot) override {
        if (dot > now_) now_ = dot;
    }

  private:
    uint64_t now_ = 0;
};

// Real time from the monotonic clock; waiting sleeps instead of spinning.
//
// A sleeping thread wakes later than asked, often by more than the 63.6 us a vertical retrace
// lasts, so a guest polling 3DAh could sleep through every retrace. The first look at the time
// after a wait therefore sees the very moment waited for, unless that is long past: the guest
// was only polling and cannot tell. Later looks see real time again. A wake far later still
// is the program having been stopped (Ctrl+Z): the virtual PC's time stood still meanwhile.
class WallClock final : public Clock {
  public:
    WallClock();
    uint64_t now() override;
    void idle_until(uint64_t dot) override;

  private:
    std::chrono::steady_clock::time_point start_;
    uint64_t waited_for_ = 0;  // the dot of the last wait, until the time is next looked at
    bool waited_ = false;
};

// The intro program's clock: real time (a WallClock) until the display takes over the pace;
// from then on stepped time, in which each retrace begins as soon as the guest waits for it,
// and the display's present() holds it back until the display's refresh. The beam's timing
// within a frame stays the VGA's, and the frames are those of the stepped clock.
class PacedClock final : public Clock {
  public:
    uint64_t now() override { return follows_display_ ? stepped_.now() : wall_.now(); }
    void idle_until(uint64_t dot) override {
        if (follows_display_) {
            stepped_.idle_until(dot);
        } else {
            wall_.idle_until(dot);
        }
    }
    // From here on time moves only as the guest waits, from where real time stands.
    void follow_display() {
        if (follows_display_) return;
        stepped_.idle_until(wall_.now());
        follows_display_ = true;
    }
    bool follows_display() const { return follows_display_; }

  private:
    WallClock wall_;
    SteppedClock stepped_;
    bool follows_display_ = false;
};

}  // namespace virtual_pc
