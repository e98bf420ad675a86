// A million frames on the stepped clock: the intro's invariants hold at every retrace and its
// memory stays flat.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "starfield.h"
#include "test_machine.h"

namespace {

// ru_maxrss is the peak resident size, in KiB on Linux, so it never falls: a later reading minus
// an earlier one is how far the peak rose.
long max_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(Soak, AMillionFramesKeepEveryInvariant) {
    constexpr uint32_t frames = 1'000'000;
    testing_pc::TestMachine m;
    m.pc->stop_after(frames);
    long rss_early = 0;
    uint64_t broken = 0;
    m.display.on_frame = [&](const virtual_pc::Frame& frame) {
        uint16_t live = 0;
        for (const auto& star : intro::stars) {
            if (star.depth != 0) ++live;
            broken += star.plot_offset >= 64000 || star.depth < 0;
        }
        broken += live != intro::live_star_count;
        broken += intro::x_cursor >= 500 || intro::y_cursor >= 500;
        // The baseline is taken well into the run so that start-up allocations don't count as
        // growth.
        if (frame.number == 10'000) rss_early = max_rss_kib();
    };
    // With recording on, the display keeps a shot of each frame, which would swamp the memory
    // check.
    m.display.record = false;
    auto result = m.run_intro();

    EXPECT_FALSE(result.terminated);
    EXPECT_EQ(result.frames, frames);
    EXPECT_EQ(broken, 0u);
    EXPECT_LE(max_rss_kib() - rss_early, 1024) << "kiB grown after frame 10000";
}

}  // namespace
