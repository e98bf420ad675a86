// The display's pace through the desktop's compositor (DWM): its refresh rate, measured as a
// window opens, and each frame's wait for its compositions.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace host::windows {

class DwmPace {
  public:
    // Where DWM names a refresh rate and waiting for its next composition (DwmFlush) takes
    // clearly longer than `paint` (the window painted black) without it, by the rule of
    // measured_refresh_rate (refresh_measurement.h): the rate measured; else 0. Wine's DwmFlush
    // returns at once.
    double measure(const std::function<void()>& paint);

    double rate() const { return rate_; }
    // Each frame from now on lasts `refreshes` compositions (0: the clock paces the show).
    void pace_by_refresh(int refreshes) { refreshes_ = rate_ > 0 ? std::max(refreshes, 0) : 0; }
    bool paced() const { return refreshes_ > 0; }

    // The frame is on the screen once the compositor has shown it on `refreshes` refreshes.
    // Where it composes nothing (`window` minimised) or stops waiting for its refresh, a frame
    // still lasts as long as those refreshes, by the clock, from the end of the last one: the
    // show never races.
    void wait(HWND window);

  private:
    double rate_ = 0;
    int refreshes_ = 0;
    std::chrono::steady_clock::time_point last_frame_end_{};
};

}  // namespace host::windows
