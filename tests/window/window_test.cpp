// The intro program end to end in a real window on an X server of its own, keys sent by
// xdotool, the picture read back from the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "desktop.h"
#include "run_program.h"
#include "show_checks.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_pc;

TEST(IntroWindow, ShowsTheVirtualPcsFramesScaledAndOnlyEscEndsIt) {
    XServer x(800, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::string dump = capture_frames(1400);
    const Area area{80, 0, 640, 480};  // 4:3, letterboxed left and right

    BackgroundProgram intro(INTRO, {}, x.display());
    auto shot = shot_with_text(x.display(), 20);
    ASSERT_TRUE(shot) << "no text on the screen; stderr: " << intro.err();
    ASSERT_EQ(shot->width, 800);
    size_t first = frame_shown(*shot, dump, area);
    EXPECT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames";
    const int full_red = brightest_red(*shot);

    // Other keys, pressed and held, change nothing: the show goes on as without them.
    tap(x.display(), {"a", "space", "Return", "F1", "shift+z", "Left", "KP_Enter", "ctrl+c",
                      "alt+F4", "Pause", "Print"});
    xdotool(x.display(), {"keydown", "q"});  // held long enough to repeat
    std::this_thread::sleep_for(800ms);
    xdotool(x.display(), {"keyup", "q"});
    auto later = screenshot(x.display());
    ASSERT_TRUE(later);
    EXPECT_GT(frame_shown(*later, dump, area), first);
    ASSERT_TRUE(intro.running());

    // Esc: the text fades, the program ends with the credit line and return code 0.
    tap(x.display(), {"Escape"});
    bool faded_part_way = false;
    while (intro.running()) {
        if (auto fading = screenshot(x.display())) {
            int red = brightest_red(*fading);
            faded_part_way |= red > 0 && red < full_red;
        }
    }
    EXPECT_TRUE(faded_part_way);
    expect_ended_as_after_esc(intro, x.display());
}

// The picture goes through memory shared with the X server where it can; where the server has
// no MIT-SHM (a remote display), through SDL's window surface: the same frames either way.
// The X server scales the picture where it can do so exactly (at 755x566 in 3 x 3 bands of
// its own transform each); without Render, without shared memory or told not to, the intro
// scales it itself. Every way shows the same frames.
TEST(IntroWindow, WhoeverScalesThePictureTheFramesAreTheSame) {
    std::string dump = capture_frames(1400);
    struct Way {
        const char* name;
        int width, height;
        std::string without;  // an extension the X server leaves out
        Environment env;
    };
    const Way ways[] = {
        {"the server scales, in bands", 755, 566, "", {}},
        {"without Render", 640, 480, "RENDER", {}},
        {"without MIT-SHM", 640, 480, "MIT-SHM", {}},
        {"the intro scales", 640, 480, "", {{"INTRO_X11_SCALING", "intro"}}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        XServer x(way.width, way.height, way.without);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        BackgroundProgram intro(INTRO, {}, x.display(), way.env);
        const Area area = picture_area(way.width, way.height);
        size_t first = frame_shown_within(x.display(), dump, area, 20);
        EXPECT_GT(first, 0u) << intro.err();
        EXPECT_GT(later_frame_shown_within(x.display(), dump, area, first, 20), first);
        ASSERT_TRUE(intro.running());
        tap(x.display(), {"Escape"});
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

TEST(IntroWindow, AltEnterSwitchesToA960x720WindowAndBackThePointerHiddenFullScreen) {
    std::string dump = capture_frames(1400);
    for (std::string path : {"surface", "renderer"}) {
        SCOPED_TRACE(path);
        XServer x(1280, 960);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Environment env{{"INTRO_WINDOW_PATH", path}};
        if (path == "renderer") env.push_back(no_leak_checks);
        BackgroundProgram intro(INTRO, {}, x.display(), env);
        std::string window = intro_window(x.display(), 20);
        ASSERT_NE(window, "");
        ASSERT_TRUE(shot_with_text(x.display(), 20));

        struct Step {
            Area geometry;
            Area picture;        // on the screen
            std::string cursor;  // the pointer, in the middle of the screen over the window
        };
        const Step steps[] = {
            {{0, 0, 1280, 960}, {0, 0, 1280, 960}, "hidden\n"},
            {{160, 120, 960, 720}, {160, 120, 960, 720}, "shown\n"},
            {{0, 0, 1280, 960}, {0, 0, 1280, 960}, "hidden\n"},
        };
        for (size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            if (i > 0) tap(x.display(), {"alt+Return"});
            std::this_thread::sleep_for(300ms);
            Area g = window_geometry(x.display(), window);
            EXPECT_EQ(g.x, steps[i].geometry.x);
            EXPECT_EQ(g.y, steps[i].geometry.y);
            EXPECT_EQ(g.width, steps[i].geometry.width);
            EXPECT_EQ(g.height, steps[i].geometry.height);
            setenv("DISPLAY", x.display().c_str(), 1);
            EXPECT_EQ(run_program(X11_PROBE, {"cursor", "-"}).out, steps[i].cursor);
            // Around the window is the bare X screen, so compare the window's part only.
            Area picture = steps[i].picture;
            EXPECT_GT(frame_shown_within(
                          x.display(), dump,
                          {picture.x - g.x, picture.y - g.y, picture.width, picture.height}, 10, g),
                      0u);
        }
        EXPECT_TRUE(intro.running());
    }
}

TEST(IntroWindow, ClosingTheWindowSigtermAndSigintActAsEsc) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Twice at once, as `timeout` signals the program and then its process group: one request.
    for (std::string way : {"close", "SIGTERM", "SIGINT", "SIGINT twice at once"}) {
        SCOPED_TRACE(way);
        BackgroundProgram intro(INTRO, {}, x.display());
        std::string window = intro_window(x.display(), 20);
        ASSERT_NE(window, "");
        ASSERT_TRUE(shot_with_text(x.display(), 20));
        if (way == "close") {
            setenv("DISPLAY", x.display().c_str(), 1);
            EXPECT_EQ(run_program(X11_PROBE, {"close", window}).exit_code, 0);
        } else if (way == "SIGINT twice at once") {
            intro.send(SIGINT);
            std::this_thread::sleep_for(2ms);  // delivered one by one, not merged into one
            intro.send(SIGINT);
        } else {
            intro.send(way == "SIGTERM" ? SIGTERM : SIGINT);
        }
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

TEST(IntroWindow, ASecondSigintDuringTheFadeEndsItAtOnce) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    BackgroundProgram intro(INTRO, {}, x.display());
    ASSERT_TRUE(shot_with_text(x.display(), 20));
    intro.send(SIGINT);
    std::this_thread::sleep_for(200ms);  // the fade lasts 64 frames, 0.9 s
    ASSERT_TRUE(intro.running());
    intro.send(SIGINT);
    ASSERT_TRUE(intro.wait(5));
    EXPECT_EQ(intro.killed_by(), SIGINT);
    EXPECT_EQ(intro.out(), "");
    EXPECT_EQ(intro_window(x.display(), 0), "");
}

TEST(IntroWindow, WithoutADisplayItSaysSoInOneLineAndExits1) {
    BackgroundProgram intro(INTRO, {}, "");
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.exit_code(), 1);
    EXPECT_EQ(intro.out(), "");
    std::string err = intro.err();
    EXPECT_TRUE(err.starts_with("intro: no display")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.ends_with("\n"));
}

// SDL's renderer (OpenGL, here Mesa's software one) scales the picture as exactly as our own
// scaler: also where a screen pixel's centre lies on the edge between two of the picture's.
TEST(IntroWindow, ThroughSdlsRendererTheFramesAreTheSameAndEscEndsIt) {
    std::string dump = capture_frames(1400);
    for (auto [width, height] : {std::pair{800, 480}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        BackgroundProgram intro(INTRO, {}, x.display(),
                                {{"INTRO_WINDOW_PATH", "renderer"}, no_leak_checks});
        ASSERT_TRUE(shot_with_text(x.display(), 20)) << intro.err();
        EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(width, height), 10), 0u);
        tap(x.display(), {"Escape"});
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

}  // namespace
