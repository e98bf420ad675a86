// intro.exe end to end under Wine, on an X server of its own: the picture read back from the
// screen, keys sent through XTEST (xdotool), the credit line and return code read as a caller
// of the program reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "desktop.h"
#include "run_program.h"
#include "show_checks.h"
#include "wine.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_pc;

// The frame a screenshot within `seconds` shows, in `part` of the screen where given. Wine
// copies the window's changed parts to the X server while the next frame may be drawn into them
// already: a screenshot may show the frame before in some pixels, every pixel still the one
// under its centre of one of the two frames.
size_t frame_on_screen(const std::string& display, const std::string& dump, Area area,
                       double seconds, std::optional<Area> part = std::nullopt) {
    return frame_shown_within(display, dump, area, seconds, part, true);
}

// intro.exe under Wine on an X server of its own, `width` x `height`.
struct IntroOnWine {
    IntroOnWine(int width, int height) : x(width, height) {
        if (!x.display().empty()) intro = wine.start(INTRO_EXE, {}, x.display());
    }
    // Whether its window is there and the text on the screen, within the time allowed.
    bool shown() {
        if (!intro) return false;
        window = intro_window(x.display(), 30);
        return !window.empty() && shot_with_text(x.display(), 20).has_value();
    }
    const std::string& display() const { return x.display(); }

    XServer x;
    Wine wine;
    std::unique_ptr<BackgroundProgram> intro;
    std::string window;
};

// Every screen pixel shows the frame pixel under its centre, black around: at 1600x1200 each
// frame pixel is a block of 5 x 6, at 800x480 the 640x480 area takes 2 columns for each and
// 2 or 3 lines by turns. Esc fades the text and ends the show with the credit line, exit code 0.
TEST(IntroExe, ShowsTheFramesScaledExactlyAndEscFadesIt) {
    std::string dump = capture_frames(1400);
    for (auto [width, height] : {std::pair{1600, 1200}, {800, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Wine wine;
        auto intro = wine.start(INTRO_EXE, {}, x.display());
        const Area area = picture_area(width, height);
        size_t first = frame_on_screen(x.display(), dump, area, 20);
        EXPECT_GT(first, 0u) << intro->err();
        auto shot = shot_with_text(x.display(), 20);
        ASSERT_TRUE(shot) << "no text on the screen; stderr: " << intro->err();
        EXPECT_GT(frame_on_screen(x.display(), dump, area, 20), first);
        const int full_red = brightest_red(*shot);

        tap(x.display(), {"Escape"});
        bool faded_part_way = false;
        auto end = std::chrono::steady_clock::now() + 20s;
        while (intro->running() && std::chrono::steady_clock::now() < end) {
            if (auto fading = screenshot(x.display())) {
                int red = brightest_red(*fading);
                faded_part_way |= red > 0 && red < full_red;
            }
        }
        EXPECT_TRUE(faded_part_way);
        expect_ended_as_after_esc(*intro, x.display());
    }
}

// Alt+Enter: a 960x720 window in the middle of the screen, its frame drawn by Wine (no window
// manager), then full screen again; a lone Alt, which would enter the window menu's loop,
// never stops the show.
TEST(IntroExe, AltEnterSwitchesToAWindowAndBackAndALoneAltNeverFreezesIt) {
    std::string dump = capture_frames(1400);
    IntroOnWine show(1280, 960);
    ASSERT_TRUE(show.shown()) << (show.intro ? show.intro->err() : "Xvfb did not start");
    const std::string& display = show.display();
    auto& intro = show.intro;
    const Area screen{0, 0, 1280, 960};
    EXPECT_GT(frame_on_screen(display, dump, screen, 20), 0u);

    tap(display, {"alt+Return"});
    // The client area lies inside the frame, whose sides and bottom are equally wide.
    Area client{};
    EXPECT_TRUE(wait_for(10, [&] {
        Area g = window_geometry(display, intro_window(display, 1));
        int side = (g.width - 960) / 2;
        client = Area{g.x + side, g.y + g.height - 720 - side, 960, 720};
        return g.width > 960 && g.height > 720;
    }));
    EXPECT_EQ(client.x, 160);
    EXPECT_EQ(client.y, 120);
    const Area inside{0, 0, 960, 720};
    size_t windowed = frame_on_screen(display, dump, inside, 20, client);
    EXPECT_GT(windowed, 0u);

    // Let go, a lone Alt would enter the loop: the show must go on after it.
    tap(display, {"alt"});
    size_t after_alt = frame_on_screen(display, dump, inside, 20, client);
    EXPECT_GT(after_alt, windowed);
    EXPECT_TRUE(wait_for(10, [&] {
        return frame_on_screen(display, dump, inside, 1, client) > after_alt;
    })) << "the show stood still after a lone Alt";

    tap(display, {"alt+Return"});
    EXPECT_TRUE(wait_for(10, [&] {
        Area g = window_geometry(display, intro_window(display, 1));
        return g.x == 0 && g.y == 0 && g.width == 1280 && g.height == 960;
    }));
    EXPECT_GT(frame_on_screen(display, dump, screen, 20), windowed);
    ASSERT_TRUE(intro->running());
    tap(display, {"Escape"});
    ASSERT_TRUE(intro->wait(20));
    expect_ended_as_after_esc(*intro, display);
}

// The close button: asked for by the X server's window manager protocol full screen (as a
// window manager's button asks), and clicked in the frame Wine draws around the window (its
// rightmost caption button): as Esc, each time.
TEST(IntroExe, TheCloseButtonActsAsEsc) {
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "clicked in the window's frame" : "asked for under X");
        IntroOnWine show(1280, 960);
        ASSERT_TRUE(show.shown()) << (show.intro ? show.intro->err() : "Xvfb did not start");
        const std::string& display = show.display();
        if (windowed) {
            tap(display, {"alt+Return"});
            Area g{};
            ASSERT_TRUE(wait_for(10, [&] {
                g = window_geometry(display, intro_window(display, 1));
                return g.width > 960 && g.height > 720;
            }));
            int side = (g.width - 960) / 2;
            int caption = g.height - 720 - 2 * side;
            std::string x = std::to_string(g.x + g.width - side - caption / 2);
            std::string y = std::to_string(g.y + side + caption / 2);
            xdotool(display, {"mousemove", x, y});
            xdotool(display, {"click", "1"});
        } else {
            setenv("DISPLAY", display.c_str(), 1);
            EXPECT_EQ(run_program(X11_PROBE, {"close", show.window}).exit_code, 0);
        }
        ASSERT_TRUE(show.intro->wait(20));
        expect_ended_as_after_esc(*show.intro, display);
    }
}

// Started from cmd.exe, which waits for it in a command line: the credit line on cmd's
// output, then cmd goes on with the return code, 0.
TEST(IntroExe, FromCmdTheCreditLineAndTheReturnCode) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Wine wine;
    auto cmd = wine.start("cmd", {"/c", windows_path(INTRO_EXE) + " && echo the return code was 0"},
                          x.display());
    ASSERT_NE(intro_window(x.display(), 30), "") << cmd->err();
    ASSERT_TRUE(shot_with_text(x.display(), 20));
    tap(x.display(), {"Escape"});
    ASSERT_TRUE(cmd->wait(20));
    EXPECT_EQ(cmd->exit_code(), 0);
    EXPECT_EQ(cmd->out(), credit + "the return code was 0\r\n");
}

// Its answers on the streams it was given, as from a console, though a program of the GUI
// subsystem: the version and the usage on stdout, exit 0; a setting it does not take or an
// X11 screen saver's argument in one line on stderr, exit 2, before any window opens.
TEST(IntroExe, AnswersOnTheStreamsItWasGiven) {
    struct Case {
        std::vector<std::string> args;
        Environment env;
        int exit_code;
        std::string out, err;
    };
    const Case cases[] = {
        {{"--version"}, {}, 0, "intro " INTRO_VERSION "\n", ""},
        {{},
         {{"INTRO_PACE", "fast"}},
         2,
         "",
         "intro: INTRO_PACE is 'fast', not auto, display or vga\n"},
        {{"-root"},
         {},
         2,
         "",
         "intro: -root and -window-id are for screen savers on X11, not on Windows\n"},
    };
    Wine wine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? c.env.front().first : c.args.front());
        auto intro = wine.start(INTRO_EXE, c.args, "", c.env);
        ASSERT_TRUE(intro->wait(30));
        EXPECT_EQ(intro->exit_code(), c.exit_code);
        EXPECT_EQ(intro->out(), c.out);
        EXPECT_EQ(intro->err(), c.err);
    }
    auto usage = wine.start(INTRO_EXE, {"--help"}, "");
    ASSERT_TRUE(usage->wait(30));
    EXPECT_EQ(usage->exit_code(), 0);
    EXPECT_TRUE(usage->out().starts_with("usage: intro [options]\n")) << usage->out();
    EXPECT_EQ(usage->out().find("-root"), std::string::npos);
}

}  // namespace
