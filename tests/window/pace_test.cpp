// The show's pace: how many refreshes a frame is shown for, which pace a display gets, and the
// show paced by a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pace.h"
#include "paced_screen.h"
#include "show.h"

namespace {

using virtual_pc::Pace;

TEST(Pace, AFrameIsShownForTheRefreshesThatBringTheRateNearest70Hz) {
    const std::pair<double, int> cases[] = {
        {0, 0},   {-60, 0}, {30, 1},  {59.94, 1}, {60, 1},  {75, 1},  {100, 2},
        {120, 2}, {144, 2}, {165, 2}, {240, 3},   {360, 5}, {500, 7},
    };
    for (auto [hz, refreshes] : cases) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        EXPECT_EQ(virtual_pc::refreshes_per_frame(hz), refreshes);
    }
}

TEST(Pace, TheDisplaysWhereItsRateLiesWithin20PercentOf70HzOrWhereAsked) {
    using virtual_pc::PaceSetting;
    struct Case {
        PaceSetting setting;
        double hz;
        Pace pace;
        int refreshes;
        std::string note;
    };
    const Case cases[] = {
        {PaceSetting::automatic, 60, Pace::display, 1, ""},
        {PaceSetting::automatic, 144, Pace::display, 2, ""},
        {PaceSetting::automatic, 240, Pace::display, 3, ""},
        {PaceSetting::automatic, 57, Pace::display, 1, ""},
        {PaceSetting::automatic, 84, Pace::display, 1, ""},
        {PaceSetting::automatic, 0, Pace::vga, 0, ""},
        {PaceSetting::automatic, 45, Pace::vga, 0, ""},
        {PaceSetting::automatic, 55, Pace::vga, 0, ""},
        {PaceSetting::automatic, 86, Pace::vga, 0, ""},
        {PaceSetting::automatic, 100, Pace::vga, 0, ""},  // 50 Hz a frame, or 100
        {PaceSetting::vga, 60, Pace::vga, 0, ""},
        {PaceSetting::display, 45, Pace::display, 1, ""},
        {PaceSetting::display, 100, Pace::display, 2, ""},
        {PaceSetting::display, 0, Pace::vga, 0,
         "INTRO_PACE is 'display', but the display does not say when it refreshes; paced by "
         "the VGA's 70.086 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(static_cast<int>(c.setting)) + ", " +
                     std::to_string(c.hz) + " Hz");
        auto choice = virtual_pc::choose_pace(c.setting, c.hz);
        EXPECT_EQ(choice.pace, c.pace);
        EXPECT_EQ(choice.refreshes, c.refreshes);
        EXPECT_EQ(choice.note ? choice.note : "", c.note);
    }
}

// A screen with a refresh rate of its own, noting each frame as it is presented.
class RefreshingScreen final : public virtual_pc::Display {
  public:
    explicit RefreshingScreen(double hz) : hz_(hz) {}
    std::function<void(const virtual_pc::Frame&)> on_frame = [](const virtual_pc::Frame&) {};
    std::vector<size_t> frames;  // a hash of each frame's picture and colours
    int paced_by = -1;           // what pace_by_refresh() was last told

    void present(const virtual_pc::Frame& frame) override {
        std::string_view screen(reinterpret_cast<const char*>(frame.screen),
                                virtual_pc::frame_pixels);
        std::string_view dac(reinterpret_cast<const char*>(frame.dac), virtual_pc::frame_dac_bytes);
        frames.push_back(std::hash<std::string_view>{}(screen) ^
                         (std::hash<std::string_view>{}(dac) << 1));
        on_frame(frame);
    }
    double refresh_rate() const override { return hz_; }
    void pace_by_refresh(int refreshes) override { paced_by = refreshes; }

  private:
    double hz_;
};

TEST(PacedScreen, AsItOpensTheDisplaysPaceStepsTheClockAndPacesTheScreen) {
    using virtual_pc::PaceSetting;
    struct Case {
        double hz;
        PaceSetting setting;
        bool follows_display;
        int paced_by;
    };
    const Case cases[] = {
        {60, PaceSetting::automatic, true, 1},   {144, PaceSetting::automatic, true, 2},
        {60, PaceSetting::vga, false, -1},       {0, PaceSetting::automatic, false, -1},
        {45, PaceSetting::automatic, false, -1}, {45, PaceSetting::display, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, setting " +
                     std::to_string(static_cast<int>(c.setting)));
        virtual_pc::PacedClock clock;
        RefreshingScreen screen(c.hz);
        intro_app::PacedScreen paced(screen, clock, c.setting);
        paced.open();
        EXPECT_EQ(clock.follows_display(), c.follows_display);
        EXPECT_EQ(screen.paced_by, c.paced_by);
        EXPECT_EQ(paced.choice().pace, c.follows_display ? Pace::display : Pace::vga);
        if (c.follows_display) {
            uint64_t now = clock.now();
            clock.idle_until(now + virtual_pc::dots_per_second);  // a second, at once
            EXPECT_EQ(clock.now(), now + virtual_pc::dots_per_second);
        }
    }
}

// Runs the show to its end, Esc at frame 150, on `clock`, paced by a 60 Hz display where
// `paced_clock` is given; returns its frames.
std::vector<size_t> frames_of_show(virtual_pc::Clock& clock, virtual_pc::PacedClock* paced_clock) {
    intro_app::Show show(clock);
    RefreshingScreen screen(60);
    screen.on_frame = [&](const virtual_pc::Frame& frame) {
        if (frame.number == 150) show.quit();
    };
    testing::internal::CaptureStdout();
    int code = 1;
    if (paced_clock) {
        intro_app::PacedScreen paced(screen, *paced_clock, virtual_pc::PaceSetting::automatic);
        code = show.run(paced);
        EXPECT_EQ(paced.choice().pace, Pace::display);
    } else {
        code = show.run(screen);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nCode by Quillbarrow.\r\n");
    EXPECT_EQ(code, 0);
    return screen.frames;
}

// Paced by the display, the frames are the stepped clock's, one for one: Esc at the same frame
// ends the show after the same frames, the fade's 64 among them. The intro's state lives as
// long as the process, so the stepped show runs in a process of its own.
TEST(PacedScreen, ThePicturesPacedByTheDisplayAreTheSteppedClocksFrameForFrame) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        virtual_pc::SteppedClock stepped;
        auto frames = frames_of_show(stepped, nullptr);
        auto bytes = frames.size() * sizeof frames[0];
        _exit(write(fds[1], frames.data(), bytes) == static_cast<ssize_t>(bytes) ? 0 : 1);
    }
    close(fds[1]);
    std::vector<size_t> expected;
    size_t hash = 0;
    while (read(fds[0], &hash, sizeof hash) == sizeof hash)
        expected.push_back(hash);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    virtual_pc::PacedClock paced;
    auto frames = frames_of_show(paced, &paced);
    EXPECT_EQ(expected.size(), 150u + 1 + 64);
    EXPECT_EQ(frames, expected);
}

}  // namespace
