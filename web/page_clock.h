// Time on the virtual PC as the page keeps it: real time from the page's clock, standing still
// while the tab is hidden, so the show goes on from where it was when the tab comes back.
#pragma once

#include <cstdint>

#include "clock.h"

namespace web {

class PageClock final : public host::Clock {
  public:
    uint64_t now() override;
    // Yields to the browser until the page's clock reaches `dot`. A timer wakes late by a
    // millisecond or so; the guest is shown the moment it waited for all the same, since it
    // could not have seen anything happen in between. The next wait is timed from the page's
    // clock again, so the lateness never adds up.
    void idle_until(uint64_t dot) override;

  private:
    double lag_ms_ = 0;  // how far the guest's time is behind the page's clock
};

}  // namespace web
