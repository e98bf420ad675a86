// The show's pace on the screen: under Weston, paced by the display, each of the compositor's
// repaints shows the next frame; on Xvfb, which says nothing of a refresh, the VGA's 70.086
// frames a second.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "desktop.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "show_checks.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_pc;

// Weston's X11 back end repaints its output some 10 ms after it has drawn it and 9.7 ms before
// its next refresh is due (its repaint window), each about 20 to 30 ms apart here: a rate
// further from the VGA's than the display's pace takes by itself, so INTRO_PACE asks for it.
TEST(Weston, PacedByTheDisplayEachRepaintShowsTheNextFrameAndPacedByTheVgaSomeAreSkipped) {
    const int width = 320, height = 240;
    std::string dump = capture_frames(1400);
    for (std::string pace : {"display", "vga"}) {
        SCOPED_TRACE("INTRO_PACE=" + pace);
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Weston weston(x.display(), width, height);
        ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
        Environment env = weston.client_environment();
        env.push_back(no_leak_checks);
        env.emplace_back("INTRO_PACE", pace);
        BackgroundProgram intro(INTRO, {}, "", env);
        const Area area = picture_area(width, height);
        ASSERT_GT(frame_shown_within(x.display(), dump, area, 30), 0u)
            << "the screen shows none of the stepped virtual PC's frames; stderr: " << intro.err();

        ScratchDir scratch;
        const std::string path = scratch.path("repaints");
        setenv("DISPLAY", x.display().c_str(), 1);
        auto probe = run_program(X11_PROBE, {"repaints", weston.window(), "3", "0", "0",
                                             std::to_string(width), std::to_string(height), path});
        ASSERT_EQ(probe.exit_code, 0) << probe.err;
        auto histogram = frames_per_repaint(read_file(path), dump, width, height);
        int repaints = 0;
        for (auto [frames, count] : histogram)
            repaints += count;
        SCOPED_TRACE("frames the picture moved on per repaint, and how often:" +
                     describe(histogram));
        // About 100 to 150 repaints in 3 s; a few are not seen alone when the probe is late.
        EXPECT_GE(repaints, 40);
        if (pace == "display") {
            EXPECT_EQ(histogram[1], repaints);
        } else {
            EXPECT_GT(histogram[2], 0);
        }

        intro.send(SIGTERM);
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, "");
    }
}

// The frame on the screen, and the moments just before and after the screenshot that shows it.
struct Sighting {
    size_t frame = 0;
    std::chrono::steady_clock::time_point before, after;
};

// The first screenshot, within `seconds`, that shows a frame and took at most 150 ms; or none.
Sighting sight_frame(const std::string& display, const std::string& dump, Area area,
                     double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Sighting seen;
    while (std::chrono::steady_clock::now() < end) {
        seen.before = std::chrono::steady_clock::now();
        auto shot = screenshot(display);
        seen.after = std::chrono::steady_clock::now();
        seen.frame = shot ? frame_shown(*shot, dump, area, seen.frame) : 0;
        if (seen.frame > 0 && seen.after - seen.before <= 150ms) return seen;
    }
    return Sighting{};
}

// Xvfb holds presents with vsync to about 60 a second, but names no refresh rate: the show keeps
// the VGA's pace on both ways of drawing, and says so where the display's pace is asked for.
// A machine busy with other work can hold the X server back for a while, so that the picture
// falls behind the show, or screenshots take long: the rate is measured again, up to four
// times, until it is seen.
TEST(IntroWindow, OnXvfbTheShowRunsAt70FramesASecondHoweverItIsDrawn) {
    const int width = 320, height = 240;
    const double period = 800.0 * 449 / 25'175'000;  // s
    std::string dump = capture_frames(1400);
    struct Case {
        std::string path, pace, err;
    };
    const Case cases[] = {
        {"surface", "", ""},
        {"renderer", "", ""},
        {"renderer", "display",
         "intro: INTRO_PACE is 'display', but the display does not say when it refreshes; "
         "paced by the VGA's 70.086 Hz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + ", INTRO_PACE " + (c.pace.empty() ? "unset" : c.pace));
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Environment env{{"INTRO_WINDOW_PATH", c.path}};
        if (!c.pace.empty()) env.emplace_back("INTRO_PACE", c.pace);
        if (c.path == "renderer") env.push_back(no_leak_checks);
        BackgroundProgram intro(INTRO, {}, x.display(), env);
        const Area area = picture_area(width, height);
        std::string rates;  // as measured, for the failure's message
        bool vga_rate = false;
        for (int attempt = 0; attempt < 4 && !vga_rate; ++attempt) {
            Sighting first = sight_frame(x.display(), dump, area, 20);
            std::this_thread::sleep_until(first.after + 6s);
            Sighting last = sight_frame(x.display(), dump, area, 20);
            if (first.frame == 0 || last.frame <= first.frame) {
                rates += " no quick screenshot of a frame;";
                continue;
            }
            // Retrace k began before the screenshot that shows frame k ended, and less than a
            // period before the screenshot began.
            using Seconds = std::chrono::duration<double>;
            double longest = Seconds(last.after - first.before).count() + period;
            double shortest = Seconds(last.before - first.after).count() - period;
            double frames = static_cast<double>(last.frame - first.frame);
            rates += " " + std::to_string(frames / longest) + " to " +
                     std::to_string(frames / shortest) + ";";
            vga_rate = frames / longest <= 1 / period && frames / shortest >= 1 / period &&
                       frames / longest > 65;  // clearly not a display's 60 Hz
        }
        EXPECT_TRUE(vga_rate) << "frames a second:" << rates << " stderr: " << intro.err();

        intro.send(SIGTERM);
        ASSERT_TRUE(intro.wait(20));
        EXPECT_EQ(intro.exit_code(), 0);
        EXPECT_EQ(intro.out(), credit);
        EXPECT_EQ(intro.err(), c.err);
    }
}

}  // namespace
