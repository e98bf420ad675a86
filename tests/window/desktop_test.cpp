// The intro program on real desktops: openbox managing an Xvfb, and Weston through Wayland
// (its X11 back end on an Xvfb, whose screen shows Weston's output). Each test has its own
// servers.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "desktop.h"
#include "run_program.h"
#include "show_checks.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_pc;

// Where a window is on the screen, and the window manager's frame around it.
struct Place {
    Area window{-1, -1, -1, -1};
    int left = -1, right = -1, top = -1, bottom = -1;
};

Place place_of(const std::string& display, const std::string& window) {
    setenv("DISPLAY", display.c_str(), 1);
    std::string text = run_program(X11_PROBE, {"place", window}).out;
    Place p;
    Area& w = p.window;
    std::sscanf(text.c_str(), "%d %d %d %d %d %d %d %d", &w.x, &w.y, &w.width, &w.height, &p.left,
                &p.right, &p.top, &p.bottom);
    return p;
}

// The window's place once `wanted` holds for it, waiting up to 20 s; the last seen otherwise.
template <class Wanted>
Place place_once(const std::string& display, const std::string& window, Wanted wanted) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!wanted(place_of(display, window).window) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(300ms);  // the window manager done with moving it
    return place_of(display, window);
}

TEST(Openbox, FullScreenIsTheWholeScreenAndAltEnterGivesAWindowOnTheScreenWhole) {
    std::string dump = capture_frames(1400);
    for (auto [screen_width, screen_height] : {std::pair{1280, 960}, {1366, 768}}) {
        const int width = screen_width, height = screen_height;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        WindowManager openbox(x.display());
        ASSERT_TRUE(openbox.ready()) << "openbox did not start";
        BackgroundProgram intro(INTRO, {}, x.display());
        std::string window = intro_window(x.display(), 20);
        ASSERT_NE(window, "") << intro.err();
        ASSERT_TRUE(shot_with_text(x.display(), 20));

        auto whole = [&](const Area& g) {
            return g.x == 0 && g.y == 0 && g.width == width && g.height == height;
        };
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            if (step > 0) tap(x.display(), {"alt+Return"});
            bool full = step != 1;
            Place p =
                place_once(x.display(), window, [&](const Area& a) { return whole(a) == full; });
            const Area& g = p.window;
            SCOPED_TRACE(std::to_string(g.x) + "," + std::to_string(g.y) + " " +
                         std::to_string(g.width) + "x" + std::to_string(g.height));
            if (full) {
                EXPECT_TRUE(whole(g));
            } else {
                EXPECT_GT(p.top, 0) << "no title bar: openbox does not manage the window";
                EXPECT_GE(g.x - p.left, 0);
                EXPECT_GE(g.y - p.top, 0);
                EXPECT_LE(g.x + g.width + p.right, width);
                EXPECT_LE(g.y + g.height + p.bottom, height);
                EXPECT_GT(g.width, 400);
            }
            EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(g.width, g.height), 10, g),
                      0u)
                << "the window shows none of the stepped virtual PC's frames";
        }
        tap(x.display(), {"Escape"});
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

TEST(Openbox, ItsCloseEndsTheShowAsEsc) {
    XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    WindowManager openbox(x.display());
    ASSERT_TRUE(openbox.ready()) << "openbox did not start";
    BackgroundProgram intro(INTRO, {}, x.display());
    ASSERT_NE(intro_window(x.display(), 20), "")
        << (intro.running() ? "intro runs" : "intro has ended") << "; stderr: " << intro.err()
        << "; openbox: " << openbox.log()
        << "; windows: " << xdotool(x.display(), {"search", "--name", ".", "getwindowname", "%@"});
    ASSERT_TRUE(shot_with_text(x.display(), 20));
    setenv("DISPLAY", x.display().c_str(), 1);
    EXPECT_EQ(run_program("/usr/bin/wmctrl", {"-c", "intro"}).exit_code, 0);
    ASSERT_TRUE(intro.wait(20));
    expect_ended_as_after_esc(intro, x.display());
}

// Whether within `seconds` a screenshot shows no frame full screen in `area`.
bool eventually_not_full_screen(const std::string& display, const std::string& dump, Area area,
                                double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        auto shot = screenshot(display);
        if (shot && frame_shown(*shot, dump, area) == 0) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Weston's repaints here come further apart than the display's pace takes by itself (see
// pacing_test.cpp): left to itself the show keeps the VGA's pace, and INTRO_PACE asks for the
// display's.
TEST(Weston, ShowsTheFramesExactlyFullScreenAndTakesKeysAndAltEnterWhetherSdlPicksWaylandOrIsTold) {
    std::string dump = capture_frames(1400);
    const int width = 960, height = 600;
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "SDL_VIDEODRIVER=wayland, INTRO_PACE=display" : "SDL's own choice");
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Weston weston(x.display(), width, height);
        ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
        Environment env = weston.client_environment();
        env.push_back(no_leak_checks);
        if (told) env.emplace_back("SDL_VIDEODRIVER", "wayland");
        if (told) env.emplace_back("LP_NUM_THREADS", "3");
        if (told) env.emplace_back("INTRO_PACE", "display");
        BackgroundProgram intro(INTRO, {}, "", env);  // no DISPLAY: a Wayland-only session

        // Until the show's window comes, Weston shows its own pictures.
        const Area area = picture_area(width, height);
        size_t first = frame_shown_within(x.display(), dump, area, 30);
        ASSERT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames; "
                             << "stderr: " << intro.err();
        // Without a GPU, Mesa's llvmpipe draws on a thread for each million pixels of the screen
        // (here one), or on as many as the user asks for.
        if (int threads = intro.threads_named("llvmpipe-"); threads > 0) {
            EXPECT_EQ(threads, told ? 3 : 1);
        }

        tap(x.display(), {"a", "space", "Return"});
        size_t later = frame_shown_within(x.display(), dump, area, 5);
        EXPECT_GT(later, first);
        // Alt+Enter: a window, no longer the whole output; again: full screen, the show gone on.
        tap(x.display(), {"alt+Return"});
        EXPECT_TRUE(eventually_not_full_screen(x.display(), dump, area, 10));
        tap(x.display(), {"alt+Return"});
        EXPECT_GT(frame_shown_within(x.display(), dump, area, 10), later);
        ASSERT_TRUE(intro.running());
        // Esc held a moment, and again if the show goes on: on a busy machine Weston now and
        // then loses a key pressed into its window (Esc held for 20 s was never seen). Held
        // longer than a frame lasts, also when a busy Weston repaints seldom and the show is
        // paced by it; for the same reason the fade may last longer than its 0.9 s.
        bool ended = false;
        for (int press = 0; press < 10 && !ended; ++press) {
            xdotool(x.display(), {"keydown", "Escape"});
            std::this_thread::sleep_for(300ms);
            xdotool(x.display(), {"keyup", "Escape"});
            ended = intro.wait(2);
        }
        ended = ended || intro.wait(30);
        ASSERT_TRUE(ended) << "Esc typed into Weston's window did not end the show; stderr: "
                           << intro.err();
        expect_ended_as_after_esc(intro, "");
    }
}

// Runs `path` with a pseudo-terminal as its stdin and stdout, until it ends or `seconds` pass;
// `on_output` sees all it has written so far, and may write to the terminal.
struct TerminalRun {
    std::string output;
    int exit_code = -1;
};

template <class OnOutput>
TerminalRun run_in_terminal(const std::string& path, const Environment& env, double seconds,
                            OnOutput on_output) {
    TerminalRun run;
    winsize size{25, 80, 0, 0};
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        exec_program(path, {});
    }
    if (pid < 0) return run;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd in{master, POLLIN, 0};
        if (poll(&in, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // the program has ended and closed the terminal
            run.output.append(buffer, static_cast<size_t>(n));
        }
        on_output(run.output, master);
    }
    kill(pid, SIGKILL);  // no-op when it has ended
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    close(master);
    return run;
}

// Weston gives the window no surface: forced to draw through one, the intro cannot draw.
TEST(Weston, WhereTheWindowCannotBeDrawnItSaysWhatFailedOrShowsTheTerminal) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Weston weston(x.display(), 640, 480);
    ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
    Environment env = weston.client_environment();
    env.push_back(no_leak_checks);
    env.emplace_back("INTRO_WINDOW_PATH", "surface");

    BackgroundProgram intro(INTRO, {}, "", env);
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.exit_code(), 1);
    EXPECT_EQ(intro.out(), "");
    EXPECT_EQ(intro.err(),
              "intro: no display to show the intro on: cannot draw into the window: SDL has no "
              "surface for the window: SDL gives no reason; and stdout is not a terminal\n");

    // With a terminal, the show goes there; Esc (the lone byte) ends it.
    bool sent_esc = false;
    auto run = run_in_terminal(INTRO, env, 30, [&](const std::string& output, int terminal) {
        if (!sent_esc && output.find("\x1b[?1049h") != std::string::npos &&
            output.size() > 20000) {  // the alternate screen, and frames drawn in it
            sent_esc = write(terminal, "\x1b", 1) == 1;
        }
    });
    EXPECT_TRUE(sent_esc) << "the intro did not show itself in the terminal";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.output.find("Code by Quillbarrow."), std::string::npos);
}

}  // namespace
