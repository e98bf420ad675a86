// Time on the virtual PC as the page keeps it, driven by the browser's animation frames. As on
// the stepped clock, time moves only while the intro waits, and then straight to the moment it
// waits for, so the intro never misses a retrace and shows exactly the frames of a stepped run;
// a wait that goes past what the page's time allows is held until an animation frame allows it.
//
// Two paces:
// - the display's: each retrace begins at an animation frame, one frame for every refresh (or
//   for every N refreshes on a fast display, N bringing the rate nearest the VGA's 70.086 Hz),
//   so every frame is seen once; at 60 Hz the show runs 14% slower than on a VGA.
// - the VGA's: the retraces follow the animation frames' times at 70.086 a second, the exact
//   speed; a 60 Hz display then never shows one frame in seven.
// By default the page measures the refresh from the first animation frames, going at the VGA's
// pace meanwhile, and takes the display's pace where the rate it gives lies within 20% of the
// VGA's.
#pragma once

#include <cstdint>

#include "clock.h"
#include "pace.h"

namespace web {

// As INTRO_PACE on the desktop, from the page's ?pace=.
using Pace = virtual_pc::PaceSetting;

class PageClock final : public virtual_pc::Clock {
  public:
    // Waits for the page's animation frame `refreshes` refreshes from now and gives its time in
    // milliseconds, the time the page was hidden left out.
    using FrameSource = double (*)(int refreshes);

    PageClock(Pace pace, FrameSource next_frame) : pace_(pace), next_frame_(next_frame) {}
    uint64_t now() override { return now_; }
    // Yields to the browser until an animation frame lets the show reach `dot`. At the VGA's
    // pace, when the page comes late by more than a couple of frames (the browser was busy),
    // the show goes on from there instead of running the missed frames in a burst.
    void idle_until(uint64_t dot) override;

    // The display's refresh rate in Hz as measured, 0 until known.
    double refresh_rate() const { return refresh_rate_; }
    // Refreshes to a frame at the display's pace; 0 at the VGA's.
    int refreshes_per_frame() const { return refreshes_per_frame_; }

  private:
    void measure(double time_ms);

    Pace pace_;
    FrameSource next_frame_;
    uint64_t now_ = 0;
    uint64_t horizon_ = 0;  // the latest dot the page's time allows so far
    bool started_ = false;
    double origin_ms_ = 0;  // the page's time at dot 0, at the VGA's pace

    static constexpr int measured_intervals = 15;
    double intervals_ms_[measured_intervals] = {};
    int intervals_ = 0;
    int frames_measured_ = 0;
    double last_frame_ms_ = 0;
    double refresh_rate_ = 0;
    int refreshes_per_frame_ = 0;
};

}  // namespace web
