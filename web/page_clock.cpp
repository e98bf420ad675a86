#include "page_clock.h"

#include <algorithm>

#include "vga_timing.h"

namespace web {

namespace {

constexpr double dots_per_ms = static_cast<double>(virtual_pc::dots_per_second) / 1000.0;
// How late the page may come to a moment and still catch up with it, besides a refresh.
constexpr uint64_t longest_catch_up = 2 * virtual_pc::dots_per_frame;

}  // namespace

void PageClock::idle_until(uint64_t dot) {
    if (dot <= now_) return;
    while (dot > horizon_) {
        double time_ms = next_frame_(std::max(refreshes_per_frame_, 1));
        if (refreshes_per_frame_ == 0) measure(time_ms);
        if (refreshes_per_frame_ > 0) {
            // A frame's time from the moment waited for, which is when a retrace begins: the
            // next retrace waits for the next animation frame.
            horizon_ = dot + virtual_pc::dots_per_frame - 1;
            continue;
        }
        if (!started_) {
            started_ = true;
            origin_ms_ = time_ms - static_cast<double>(dot) / dots_per_ms;
        }
        horizon_ = static_cast<uint64_t>(std::max(0.0, (time_ms - origin_ms_) * dots_per_ms));
        uint64_t refresh =
            refresh_rate_ > 0 ? static_cast<uint64_t>(dots_per_ms * 1000.0 / refresh_rate_) : 0;
        if (horizon_ > dot + longest_catch_up + refresh) {
            origin_ms_ += static_cast<double>(horizon_ - dot) / dots_per_ms;
            horizon_ = dot;
        }
    }
    now_ = dot;
}

// The refresh is the median of the first intervals between animation frames, so that a late
// frame or two while the page loads does not count.
void PageClock::measure(double time_ms) {
    if (refresh_rate_ > 0) return;
    if (frames_measured_++ > 0 && time_ms > last_frame_ms_)
        intervals_ms_[intervals_++] = time_ms - last_frame_ms_;
    last_frame_ms_ = time_ms;
    if (intervals_ < measured_intervals) return;
    std::nth_element(intervals_ms_, intervals_ms_ + measured_intervals / 2,
                     intervals_ms_ + measured_intervals);
    refresh_rate_ = 1000.0 / intervals_ms_[measured_intervals / 2];
    // The desktop's rule.
    virtual_pc::PaceChoice choice = virtual_pc::choose_pace(pace_, refresh_rate_);
    if (choice.pace == virtual_pc::Pace::display) refreshes_per_frame_ = choice.refreshes;
}

}  // namespace web
