// The show's own part in ending: closing the screen presses Esc at every retrace until the
// intro has ended, whatever other keys keep coming.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "show.h"

namespace {

// A screen whose person does something as each frame is presented.
class ScriptedScreen final : public virtual_pc::Display {
  public:
    std::function<void(const virtual_pc::Frame&)> on_frame;
    int opened = 0, closed = 0;
    uint32_t frames = 0;
    void open() override { ++opened; }
    void present(const virtual_pc::Frame& frame) override {
        frames = frame.number;
        on_frame(frame);
    }
    void close() override { ++closed; }
};

TEST(Show, ClosingTheScreenEndsTheIntroEvenWhileAKeyRepeats) {
    virtual_pc::SteppedClock clock;
    intro_app::Show show(clock);
    ScriptedScreen screen;
    uint32_t quit_at = 0;
    screen.on_frame = [&](const virtual_pc::Frame& frame) {
        show.key(0x1E);  // A held down: its make code again at every frame
        if (frame.number == 40) {
            show.quit();
            quit_at = frame.number;
        }
        if (frame.number > 1000) throw std::runtime_error("the intro did not end");
    };
    testing::internal::CaptureStdout();
    int code = show.run(screen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nCode by Quillbarrow.\r\n");
    EXPECT_EQ(code, 0);
    // Esc latched at the next retrace, then the 64 frames of the fade.
    EXPECT_EQ(screen.frames, quit_at + 1 + 64);
    EXPECT_EQ(screen.opened, 1);
    EXPECT_EQ(screen.closed, 1);
}

// As a screen saver, the screen going away (or SIGTERM) stops the show at the next retrace:
// no fade, no credit line, and still exit code 0.
TEST(Show, EndingAtOnceStopsAtTheNextRetraceWithoutFadeOrCreditLine) {
    virtual_pc::SteppedClock clock;
    intro_app::Show show(clock, intro_app::Show::Ending::at_once);
    ScriptedScreen screen;
    screen.on_frame = [&](const virtual_pc::Frame& frame) {
        if (frame.number == 40) show.quit();
        if (frame.number > 1000) throw std::runtime_error("the intro did not end");
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(show.run(screen), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(screen.frames, 40u);
    EXPECT_EQ(screen.closed, 1);
}

TEST(Show, KeysFromTheScreenReachPort60h) {
    virtual_pc::SteppedClock clock;
    intro_app::Show show(clock);
    ScriptedScreen screen;
    screen.on_frame = [&](const virtual_pc::Frame& frame) {
        if (frame.number == 10) show.key(0x01);  // Esc
        if (frame.number == 30) show.key(0x81);  // ... let go too late to matter
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(show.run(screen), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen.frames, 11u + 64);
}

// A sleep wakes later than a retrace lasts; the intro must still see every retrace begin, or
// its frame loop would wait forever.
TEST(Show, RunsOnTheWallClockAndEndsOnEsc) {
    virtual_pc::WallClock clock;
    intro_app::Show show(clock);
    ScriptedScreen screen;
    screen.on_frame = [&](const virtual_pc::Frame& frame) {
        if (frame.number == 5) show.quit();
        if (frame.number > 300) throw std::runtime_error("the intro did not end");
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(show.run(screen), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nCode by Quillbarrow.\r\n");
    // On a busy machine the intro may be late for a retrace and see the next one: the fade
    // still takes its 64 retraces, never fewer.
    EXPECT_GE(screen.frames, 6u + 64);
}

}  // namespace
