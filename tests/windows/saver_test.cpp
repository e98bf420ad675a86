// intro.scr under Wine, as Windows starts a screen saver: the show over the screen and what
// ends it, the preview inside a window of another program's, the settings box, and the
// arguments it refuses.
#include <gtest/gtest.h>

#include <string>

#include "desktop.h"
#include "run_program.h"
#include "show_checks.h"
#include "wine.h"

namespace {

using namespace testing_pc;

// The pointer where the show begins, on a 1024x768 screen.
constexpr int pointer_x = 500, pointer_y = 400;

struct SaverOnWine {
    SaverOnWine() : x(1024, 768) {
        if (x.display().empty()) return;
        xdotool(x.display(), {"mousemove", std::to_string(pointer_x), std::to_string(pointer_y)});
        saver = wine.start(INTRO_SCR, {"/s"}, x.display());
    }
    const std::string& display() const { return x.display(); }

    XServer x;
    Wine wine;
    std::unique_ptr<BackgroundProgram> saver;
};

// The frame on the screen, every pixel the one under its centre of it or of the frame before
// (Wine hands the window's changes to the X server while the next frame may be drawn).
size_t frame_on_screen(const std::string& display, const std::string& dump, Area area,
                       double seconds, std::optional<Area> part = std::nullopt) {
    return frame_shown_within(display, dump, area, seconds, part, true);
}

// Ended as a screen saver ends: at once, no fade, no credit line, return code 0, its window
// gone.
void expect_ended_at_once(BackgroundProgram& saver, const std::string& display) {
    ASSERT_TRUE(saver.wait(10)) << "still running";
    EXPECT_EQ(saver.exit_code(), 0);
    EXPECT_EQ(saver.out(), "");
    EXPECT_EQ(saver.err(), "");
    EXPECT_EQ(intro_window(display, 0), "");
}

// /s: the show over the whole screen at 4:3, no mouse pointer over it; a move of the mouse by a pixel or two (as Windows
// makes one when a screen saver starts) leaves it running, a larger move, a key or a mouse
// button ends it.
TEST(IntroScr, ShowsTheShowUntilTheMouseMovesAKeyOrAButton) {
    std::string dump = capture_frames(1400);
    const Area area = picture_area(1024, 768);
    const std::vector<std::string> endings[] = {
        {"mousemove", std::to_string(pointer_x + 40), std::to_string(pointer_y)},
        {"key", "space"},
        {"click", "1"},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending[0]);
        SaverOnWine show;
        ASSERT_FALSE(show.display().empty()) << "Xvfb did not start";
        ASSERT_NE(intro_window(show.display(), 30), "") << show.saver->err();
        size_t first = frame_on_screen(show.display(), dump, area, 20);
        ASSERT_GT(first, 0u) << show.saver->err();
        setenv("DISPLAY", show.display().c_str(), 1);
        EXPECT_EQ(run_program(X11_PROBE, {"cursor", "-"}).out, "hidden\n");

        xdotool(show.display(),
                {"mousemove", std::to_string(pointer_x + 2), std::to_string(pointer_y + 1)});
        // Two seconds of show later, still on.
        EXPECT_TRUE(wait_for(
            20, [&] { return frame_on_screen(show.display(), dump, area, 1) > first + 140; }));
        ASSERT_TRUE(show.saver->running()) << "a small move ended it";

        xdotool(show.display(), ending);
        expect_ended_at_once(*show.saver, show.display());
    }
}

// /p HWND (and /p:HWND): a child window of ours fills the window given, another program's,
// 152x112 as the settings dialog's preview is; it runs as long as that window is there and
// ends when it is destroyed, the program that made it still running. (Wine shows nothing a
// program draws into a child of another program's window, so the picture is not looked at.)
TEST(IntroScr, PreviewsInsideTheWindowGivenUntilItGoes) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Wine wine;
    auto parent = wine.start(PREVIEW_PARENT_EXE, {}, x.display());
    std::string handle;
    ASSERT_TRUE(wait_for(30, [&] {
        std::string out = parent->out();
        handle = out.substr(0, out.find('\n'));
        return out.starts_with(handle + "\ninside: nothing\n");
    })) << parent->err();
    const std::string inside = "inside: intro preview 152x112\ninside: nothing\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/p", handle}, std::vector<std::string>{"/p:" + handle}}) {
        SCOPED_TRACE(args.size() == 2 ? "/p HWND" : "/p:HWND");
        const size_t said = parent->out().size();
        auto saver = wine.start(INTRO_SCR, args, x.display());
        ASSERT_TRUE(wait_for(30,
                             [&] {
                                 return parent->out().substr(said).starts_with(
                                     "inside: intro preview 152x112\n");
                             }))
            << parent->out() << saver->err();
        EXPECT_FALSE(saver->wait(3)) << "it ended by itself: " << saver->err();
        if (args.size() == 2) {  // the first run ended by hand, the window kept
            saver->stop();
            ASSERT_TRUE(wait_for(20, [&] { return parent->out().substr(said) == inside; }));
            continue;
        }
        std::string window = xdotool(x.display(), {"search", "--name", "^preview parent$"});
        ASSERT_FALSE(window.empty());
        setenv("DISPLAY", x.display().c_str(), 1);
        EXPECT_EQ(run_program(X11_PROBE, {"close", window.substr(0, window.find('\n'))}).exit_code,
                  0);
        ASSERT_TRUE(wait_for(20, [&] { return parent->out().ends_with("destroyed\n"); }));
        ASSERT_TRUE(saver->wait(5)) << "still running with its window gone";
        EXPECT_EQ(saver->exit_code(), 0);
        EXPECT_EQ(saver->out(), "");
        EXPECT_EQ(saver->err(), "");
        EXPECT_TRUE(parent->running());
    }
}

// /c, and no argument (Windows' "Settings"): a box saying there are no settings; Enter or Esc
// closes it, return code 0.
TEST(IntroScr, SettingsSayThereAreNoneAndEnterOrEscClosesThem) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Wine wine;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/c"}, "Return"}, {{}, "Escape"}, {{"-C:65542"}, "Return"}};
    for (const auto& [args, key] : cases) {
        SCOPED_TRACE(args.empty() ? "no argument" : args[0]);
        auto saver = wine.start(INTRO_SCR, args, x.display());
        std::string box;
        ASSERT_TRUE(wait_for(30, [&] {
            box =
                xdotool(x.display(), {"search", "--onlyvisible", "--name", "^intro screen saver$"});
            return !box.empty();
        })) << saver->err();
        box = box.substr(0, box.find('\n'));
        xdotool(x.display(), {"windowfocus", "--sync", box});
        tap(x.display(), {key});
        ASSERT_TRUE(saver->wait(20));
        EXPECT_EQ(saver->exit_code(), 0);
        EXPECT_EQ(saver->err(), "");
    }
}

// What it refuses, in one line on the stderr given (a message box where there is none); /a
// (old Windows' password) does nothing.
TEST(IntroScr, RefusesWhatItDoesNotTake) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    };
    const std::string taken =
        "intro: intro.scr takes /s (the show), /p HWND (its preview), /c (its settings) or /a";
    const Case cases[] = {
        {{"/x"}, 2, taken + ", not '/x'\n"},
        {{"--help"}, 2, taken + ", not '--help'\n"},
        {{"/s", "now"}, 2, taken + ", and nothing after it: 'now'\n"},
        {{"/p"}, 2, "intro: /p takes the preview's window: /p HWND\n"},
        {{"/p", "window"}, 2, "intro: 'window' is not a window's number\n"},
        {{"/a"}, 0, ""},
        {{"/a", "65542"}, 0, ""},
    };
    Wine wine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        auto saver = wine.start(INTRO_SCR, c.args, "");
        ASSERT_TRUE(saver->wait(30));
        EXPECT_EQ(saver->exit_code(), c.exit_code);
        EXPECT_EQ(saver->out(), "");
        EXPECT_EQ(saver->err(), c.err);
    }
}

}  // namespace
