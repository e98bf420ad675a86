// The intro as a Wayland client of its own, under Weston: its X11 back end on an Xvfb whose
// screen shows Weston's output, drawn by Weston's software renderer; and its headless back end,
// which has no seat. Each test has its own servers.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "desktop.h"
#include "show_checks.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_pc;

// Weston's panel runs along the top of its output: seen there only out of full screen.
bool panel_shows(const Picture& shot) {
    const uint8_t* corner = shot.at(shot.width - 1, 0);
    return corner[0] || corner[1] || corner[2];
}

// At a whole scale the picture is drawn at the screen's own pixels: exactly the frames,
// enlarged with nearest sampling into the 4:3 area, nothing blended by Weston.
TEST(OwnWaylandClient, ShowsTheFramesExactlyAtEachScaleTakesAltEnterAndBackAndEsc) {
    std::string dump = capture_frames(1400);
    for (int scale : {1, 2}) {
        SCOPED_TRACE("--scale=" + std::to_string(scale));
        const int width = 640 * scale, height = 480 * scale;
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Weston weston(x.display(), width, height, {.scale = scale, .pixman = true});
        ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
        Environment env = weston.client_environment();
        env.push_back(no_leak_checks);
        // The X server's focus moves before the intro comes: Weston takes the keyboard from
        // its surfaces while its window has not the focus.
        weston.focus();
        BackgroundProgram intro(INTRO, {}, "", env);  // no DISPLAY: a Wayland-only session

        // Weston fades its output in from black as it starts: the frames are exact from then
        // on, each until its next repaint, which may come after the next screenshot.
        const Area area = picture_area(width, height);
        size_t first = frame_shown_within(x.display(), dump, area, 30);
        ASSERT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames; "
                             << "stderr: " << intro.err();
        EXPECT_GT(later_frame_shown_within(x.display(), dump, area, first, 5), first)
            << "the show stands";

        // Shown, and so given the keyboard: each key is held until what it does is seen.
        for (bool full : {false, true}) {
            SCOPED_TRACE(full ? "back to full screen" : "to a window");
            xdotool(x.display(), {"keydown", "alt+Return"});
            EXPECT_TRUE(wait_for(20, [&] {
                auto shot = screenshot(x.display());
                return shot && panel_shows(*shot) != full;
            }));
            xdotool(x.display(), {"keyup", "alt+Return"});
        }
        EXPECT_GT(frame_shown_within(x.display(), dump, area, 20), 0u);

        xdotool(x.display(), {"keydown", "Escape"});
        bool ended = intro.wait(20);
        xdotool(x.display(), {"keyup", "Escape"});
        ASSERT_TRUE(ended) << "Esc typed into Weston's window did not end the show";
        expect_ended_as_after_esc(intro, "");
    }
}

// KWin offers fractional scales (wp_fractional_scale_v1): the buffer is drawn at the screen's
// own pixels and shown through the viewport at the window's size, so again exactly the frames.
TEST(OwnWaylandClient, AtKWinsFractionalScalesShowsTheFramesExactly) {
    std::string dump = capture_frames(1400);
    for (double scale : {1.25, 1.5}) {
        SCOPED_TRACE("--scale " + std::to_string(scale));
        const int width = static_cast<int>(640 * scale), height = static_cast<int>(480 * scale);
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        KWin kwin(x.display(), 640, 480, scale);
        ASSERT_TRUE(kwin.ready()) << "KWin did not start: " << kwin.log();
        Environment env = kwin.client_environment();
        env.push_back(no_leak_checks);
        BackgroundProgram intro(INTRO, {}, "", env);

        const Area area = picture_area(width, height);
        size_t first = frame_shown_within(x.display(), dump, area, 30);
        ASSERT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames; "
                             << "stderr: " << intro.err();
        // Every changed pixel taken again, none left behind.
        EXPECT_GT(later_frame_shown_within(x.display(), dump, area, first, 10), first);

        intro.send(SIGTERM);
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, "");
    }
}

// Weston's headless back end has no seat and no screen: the compositor's messages, as libwayland
// writes them with WAYLAND_DEBUG, show it taking frame after frame.
TEST(OwnWaylandClient, WithoutASeatShowsFramesAndSigintEndsTheShowAsEsc) {
    Weston weston("", 640, 480, {.pixman = true, .headless = true});
    ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
    Environment env = weston.client_environment();
    env.push_back(no_leak_checks);
    env.emplace_back("WAYLAND_DEBUG", "client");
    BackgroundProgram intro(INTRO, {}, "", env);

    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // A frame callback comes for each frame the compositor has drawn with the window's.
    EXPECT_TRUE(wait_for(30, [&] { return count(intro.err(), ".done(") >= 20; }))
        << (intro.running() ? "runs" : "has ended") << "; " << intro.err().substr(0, 4000);
    std::string said = intro.err();
    EXPECT_EQ(said.find("\"wl_seat\""), std::string::npos) << "Weston offers a seat";
    EXPECT_GT(count(said, ".release()"), 0u) << "Weston gives no buffer back";
    ASSERT_TRUE(intro.running());

    intro.send(SIGINT);
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.exit_code(), 0);
    EXPECT_EQ(intro.out(), credit);
}

// SDL's window on a compositor without a seat: SDL's Wayland driver cannot start there (it
// crashed), so the intro says why in one line and ends, exit 1.
TEST(OwnWaylandClient, SdlsWindowForcedWithoutASeatSaysWhy) {
    Weston weston("", 640, 480, {.pixman = true, .headless = true});
    ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
    for (const char* path : {"renderer", "surface"}) {
        SCOPED_TRACE(path);
        Environment env = weston.client_environment();
        env.push_back(no_leak_checks);
        env.emplace_back("INTRO_WINDOW_PATH", path);
        BackgroundProgram intro(INTRO, {}, "", env);
        ASSERT_TRUE(intro.wait(20));
        EXPECT_EQ(intro.exit_code(), 1);
        EXPECT_EQ(intro.out(), "");
        std::string said = intro.err();
        EXPECT_NE(said.find("offers no seat (no keyboard), which SDL's Wayland driver needs"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

// What fails says so in one line: the own client forced where no compositor answers, exit 1;
// a value INTRO_WINDOW_PATH does not know, exit 2 before anything opens.
TEST(OwnWaylandClient, ForcedWhereItCannotBeHadItSaysWhy) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Weston weston(x.display(), 640, 480, {.pixman = true});
    ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
    Environment there = weston.client_environment();
    there.push_back(no_leak_checks);
    Environment nowhere = there;
    nowhere[0].second = "no-such-compositor";

    struct Case {
        const char* path;
        const Environment& env;
        int exit_code;
        std::string says;
    } cases[] = {
        {"wayland", nowhere, 1,
         "intro: no display to show the intro on: INTRO_WINDOW_PATH is 'wayland', and cannot "
         "connect to the Wayland compositor '" +
             nowhere[1].second +
             "/no-such-compositor' (WAYLAND_DISPLAY): No such file or directory; and stdout is "
             "not a terminal\n"},
        {"windows", there, 2,
         "intro: INTRO_WINDOW_PATH is 'windows', not auto, wayland, x11-render, x11-shared, "
         "sdl-surface, sdl-renderer, kitty, sixel, blocks, ascii, surface, renderer or "
         "terminal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Environment env = c.env;
        env.emplace_back("INTRO_WINDOW_PATH", c.path);
        BackgroundProgram intro(INTRO, {}, "", env);
        ASSERT_TRUE(intro.wait(20));
        EXPECT_EQ(intro.exit_code(), c.exit_code);
        EXPECT_EQ(intro.out(), "");
        EXPECT_EQ(intro.err(), c.says);
    }
}

}  // namespace
