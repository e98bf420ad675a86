// Time on the virtual PC as the page keeps it. As on the stepped clock, time moves only while
// the intro waits, and then straight to the moment it waits for, so the intro never misses a
// retrace and shows exactly the frames of a stepped run; here each such moment is also held
// back until the page's clock reaches it, so the show runs at the VGA's 70.086 frames a second.
// The page's clock stands still while the tab is hidden.
#pragma once

#include <cstdint>

#include "clock.h"

namespace web {

class PageClock final : public host::Clock {
  public:
    PageClock();
    uint64_t now() override { return now_; }
    // Yields to the browser until the page's clock reaches `dot`. When the page comes to it
    // late by more than a couple of frames (the browser was busy), the show goes on from
    // there instead of running the missed frames in a burst.
    void idle_until(uint64_t dot) override;

  private:
    uint64_t now_ = 0;
    double origin_ms_;  // the page's time at dot 0
};

}  // namespace web
