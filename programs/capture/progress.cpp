#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace capture {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto quiet_start = std::chrono::milliseconds(500);  // short runs show nothing
constexpr auto interval = std::chrono::milliseconds(100);
constexpr uint32_t frames_between_looks = 256;
}  // namespace

Progress::Progress(uint32_t total_frames)
    : total_(total_frames),
      enabled_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      last_(start_) {}

Progress::~Progress() {
    finish();
}

void Progress::finish() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
}

void Progress::update(uint32_t frame) {
    if (!enabled_ || frame % frames_between_looks != 0) return;
    auto now = Clock::now();
    if (now - start_ < quiet_start || now - last_ < interval) return;
    last_ = now;
    show(frame);
}

void Progress::show(uint32_t frame) {
    shown_ = true;
    std::fprintf(stderr, "\rintro-capture: frame %u of %u (%u%%)", frame, total_,
                 static_cast<unsigned>(uint64_t{frame} * 100 / (total_ ? total_ : 1)));
}

}  // namespace capture
