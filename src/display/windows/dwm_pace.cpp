/*
 * Learns the display's refresh rate by timing paints with and without a wait for the compositor,
 * then holds each frame for a set number of refreshes. measure() comes first: pace_by_refresh()
 * keeps a count only once rate_ is above 0, and wait() does nothing while that count is 0.
 */
#include "dwm_pace.h"

#include <dwmapi.h>

#include <algorithm>
#include <vector>

#include "refresh_measurement.h"
#include "sleep.h"

namespace host::windows {

namespace {

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

double DwmPace::measure(const std::function<void()>& paint) {
    rate_ = 0;
    DWM_TIMING_INFO timing{};
    timing.cbSize = sizeof timing;
    BOOL composed = FALSE;
    if (FAILED(DwmIsCompositionEnabled(&composed)) || !composed ||
        FAILED(DwmGetCompositionTimingInfo(nullptr, &timing)) ||
        timing.rateRefresh.uiNumerator == 0 || timing.rateRefresh.uiDenominator == 0) {
        return 0;
    }
    // The quickest of the four paints counts, so one slowed by other work does not pass for the
    // real cost.
    double unpaced = 1e9;
    for (int i = 0; i < 4; ++i) {
        auto start = std::chrono::steady_clock::now();
        paint();
        unpaced = std::min(unpaced, milliseconds_since(start));
    }
    std::vector<double> paced;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        paint();
        DwmFlush();
        paced.push_back(milliseconds_since(start));
    }
    rate_ = desktop::measured_refresh_rate(unpaced, paced);
    return rate_;
}

void DwmPace::wait(HWND window) {
    if (refreshes_ == 0) return;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(refreshes_ / rate_));
    if (window && !IsIconic(window)) {
        for (int i = 0; i < refreshes_; ++i)
            DwmFlush();
    }
    // Two refreshes at 60 Hz make a period of 33.3 ms: a frame over after 5 ms sleeps out the
    // rest, one that DwmFlush held for 30 ms goes on at once.
    if (Clock::now() - last_frame_end_ < period / 2) sleep_until(last_frame_end_ + period);
    last_frame_end_ = Clock::now();
}

}  // namespace host::windows
