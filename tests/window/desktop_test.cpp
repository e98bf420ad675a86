// The intro program on real desktops: openbox managing an Xvfb, and Weston through Wayland
// (its X11 back end on an Xvfb, whose screen shows Weston's output). Each test has its own
// servers.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "../terminal/eventually.h"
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

// Stopped from a shell (SIGTSTP) and continued, the show in its window goes on, frame after
// frame, and Esc ends it as ever.
TEST(Openbox, StoppedAndContinuedTheShowGoesOn) {
    std::string dump = capture_frames(1400);
    XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    WindowManager openbox(x.display());
    ASSERT_TRUE(openbox.ready()) << "openbox did not start";
    BackgroundProgram intro(INTRO, {}, x.display(), {}, true);
    ASSERT_NE(intro_window(x.display(), 20), "") << intro.err();
    ASSERT_TRUE(shot_with_text(x.display(), 20));

    intro.send(SIGTSTP);
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!intro.stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(intro.stopped());
    std::this_thread::sleep_for(1s);  // stopped for a while, as by a person
    intro.send(SIGCONT);

    Area area = picture_area(800, 600);
    size_t first = frame_shown_within(x.display(), dump, area, 10);
    EXPECT_GT(first, 0u) << "the window shows none of the stepped virtual PC's frames";
    size_t later = 0;
    until = std::chrono::steady_clock::now() + 10s;
    while (later <= first && std::chrono::steady_clock::now() < until)
        later = frame_shown_within(x.display(), dump, area, 10);
    EXPECT_GT(later, first) << "the show did not go on";
    tap(x.display(), {"Escape"});
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.killed_by(), 0) << intro.err();
    expect_ended_as_after_esc(intro, x.display());
}

// Down to a single pixel, both ways of drawing: what fits of the 4:3 area is drawn, or nothing
// where not even a pixel of it fits (1x1, 1 pixel high), and the show goes on.
TEST(Openbox, AWindowOfAnySizeShowsWhatFitsAndTheShowGoesOn) {
    std::string dump = capture_frames(1400);
    for (std::string path : {"surface", "renderer"}) {
        SCOPED_TRACE(path);
        XServer x(800, 600);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        WindowManager openbox(x.display());
        ASSERT_TRUE(openbox.ready()) << "openbox did not start";
        Environment env{{"INTRO_WINDOW_PATH", path}};
        if (path == "renderer") env.push_back(no_leak_checks);
        BackgroundProgram intro(INTRO, {}, x.display(), env);
        std::string window = intro_window(x.display(), 20);
        ASSERT_NE(window, "") << intro.err();
        ASSERT_TRUE(shot_with_text(x.display(), 20));
        tap(x.display(), {"alt+Return"});
        place_once(x.display(), window, [](const Area& a) { return a.width < 800; });

        for (auto size : {std::pair{1, 1}, {1, 300}, {300, 1}, {2, 2}, {3, 7}}) {
            const int width = size.first, height = size.second;
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            xdotool(x.display(),
                    {"windowsize", window, std::to_string(width), std::to_string(height)});
            Area at = place_once(x.display(), window, [&](const Area& a) {
                          return a.width == width && a.height == height;
                      }).window;
            ASSERT_EQ(at.width, width);
            ASSERT_EQ(at.height, height);
            // Frames are drawn at that size meanwhile (at most one would have ended the show),
            // then the picture comes back at a size that shows it.
            xdotool(x.display(), {"windowsize", window, "400", "300"});
            Area big = place_once(x.display(), window, [](const Area& a) {
                           return a.width == 400 && a.height == 300;
                       }).window;
            ASSERT_TRUE(intro.running()) << intro.err();
            EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(400, 300), 10, big), 0u)
                << "the window shows none of the stepped virtual PC's frames";
        }
        tap(x.display(), {"Escape"});
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

// The credit line that cannot be written: the window goes as after Esc, then one line says so
// and the exit code is 1. Closed, stdout is kept from the X connection that would take its
// number (the credit line went into it, and the program hung); past the shell's file size
// limit or into a pipe whose reader has gone, the program is not killed by SIGXFSZ or SIGPIPE
// without a word.
TEST(Openbox, WhereStdoutIsClosedOrFullTheShowEndsAndSaysTheCreditLineWasNotWritten) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    WindowManager openbox(x.display());
    ASSERT_TRUE(openbox.ready()) << "openbox did not start";
    ScratchDir scratch;
    const std::string said = "intro: cannot write the credit line to standard output: ";
    struct Case {
        std::string shell;  // runs the intro, "$0"
        std::string why;
    } cases[] = {
        {"exec \"$0\" >&-", "Bad file descriptor"},
        {"exec \"$0\" >/dev/full", "No space left on device"},
        // A file already past the limit; stderr, a file too, stays below it.
        {"head -c 4096 /dev/zero >'" + scratch.path("credit") + "'; ulimit -f 1; exec \"$0\" >>'" +
             scratch.path("credit") + "'",
         "File too large"},
        {"set -o pipefail; \"$0\" | true", "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        BackgroundProgram intro("/bin/bash", {"-c", c.shell, INTRO}, x.display());
        ASSERT_NE(intro_window(x.display(), 20), "") << intro.err();
        ASSERT_TRUE(shot_with_text(x.display(), 20));
        tap(x.display(), {"Escape"});
        ASSERT_TRUE(intro.wait(20)) << "the intro did not end after Esc";
        EXPECT_EQ(intro.exit_code(), 1);
        EXPECT_EQ(intro.err(), said + c.why + "\n");
        EXPECT_EQ(intro_window(x.display(), 0), "");
    }
}

// What Weston told the intro of its keyboard, as libwayland logs the intro's connection on
// stderr with WAYLAND_DEBUG=client, a line each: "[12.345] wl_keyboard@21.key(16, 99, 1, 1)".
// The events in order: "enter(...)", "key(...)", ...
std::vector<std::string> keyboard_events(const std::string& log) {
    std::vector<std::string> events;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        auto at = line.find("] wl_keyboard@");  // requests have "-> " there
        if (at != std::string::npos) events.push_back(line.substr(line.find('.', at) + 1));
    }
    return events;
}

// The events, for a message: "enter(...); key(...); ...".
std::string keyboard_story(const std::string& log) {
    std::string story;
    for (const auto& event : keyboard_events(log))
        story += (story.empty() ? "" : "; ") + event;
    return story;
}

// Whether the intro's window has the keyboard, as Weston last said.
bool keyboard_focused(const std::string& log) {
    bool focused = false;
    for (const auto& event : keyboard_events(log)) {
        if (event.starts_with("enter(")) focused = true;
        if (event.starts_with("leave(")) focused = false;
    }
    return focused;
}

// Whether the evdev key `code` came pressed (`state` 1) or let go (0).
bool key_seen(const std::string& log, int code, int state) {
    const std::string end = ", " + std::to_string(code) + ", " + std::to_string(state) + ")";
    for (const auto& event : keyboard_events(log)) {
        if (event.starts_with("key(") && event.ends_with(end)) return true;
    }
    return false;
}

// Stderr without the log: what the intro itself said.
std::string said(const std::string& log) {
    std::string words;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("[")) words += line + "\n";
    }
    return words;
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

// Keys typed into Weston's window on the X server reach the intro only once Weston has given
// the intro's surface its keyboard, and only while its window has the X server's focus. Each
// step waits for Weston to say, in the intro's protocol log, that it has happened: the
// keyboard's focus, then each key. SDL's renderer, the fallback on Wayland: chosen for it, or
// SDL told to use Wayland.
TEST(Weston, SdlsRendererShowsTheFramesExactlyFullScreenAndTakesKeysWhetherChosenOrToldSo) {
    std::string dump = capture_frames(1400);
    const int width = 960, height = 600;
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "SDL_VIDEODRIVER=wayland" : "INTRO_WINDOW_PATH=renderer");
        XServer x(width, height);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Weston weston(x.display(), width, height);
        ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
        Environment env = weston.client_environment();
        env.push_back(no_leak_checks);
        env.emplace_back("WAYLAND_DEBUG", "client");
        env.emplace_back(told ? "SDL_VIDEODRIVER" : "INTRO_WINDOW_PATH",
                         told ? "wayland" : "renderer");
        if (told) env.emplace_back("LP_NUM_THREADS", "3");
        if (told) env.emplace_back("INTRO_PACE", "display");
        // The X server's focus moves before the intro comes: Weston takes the keyboard from its
        // surfaces while its window has not the focus, and a change once the intro's window
        // has it may leave it without.
        weston.focus();
        BackgroundProgram intro(INTRO, {}, "", env);  // no DISPLAY: a Wayland-only session

        // Until the show's window comes, Weston shows its own pictures.
        const Area area = picture_area(width, height);
        size_t first = frame_shown_within(x.display(), dump, area, 30);
        ASSERT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames; "
                             << "stderr: " << said(intro.err());
        // Without a GPU, Mesa's llvmpipe draws on a thread for each million pixels of the screen
        // (here one), or on as many as the user asks for.
        if (int threads = intro.threads_named("llvmpipe-"); threads > 0) {
            EXPECT_EQ(threads, told ? 3 : 1);
        }

        ASSERT_TRUE(eventually(20, [&] { return keyboard_focused(intro.err()); }))
            << "Weston did not give the intro's window the keyboard";
        // Other keys change nothing; each is seen let go before the next.
        for (auto typed : {std::pair{"a", 30}, {"space", 57}, {"Return", 28}}) {
            const char* key = typed.first;
            const int code = typed.second;  // evdev's
            tap(x.display(), {key});
            ASSERT_TRUE(eventually(20, [&] { return key_seen(intro.err(), code, 0); }))
                << key << " typed into Weston's window did not reach the intro; its keyboard: "
                << keyboard_story(intro.err());
        }
        size_t later = frame_shown_within(x.display(), dump, area, 5);
        EXPECT_GT(later, first);
        // Alt+Enter: a window, no longer the whole output; again: full screen, the show gone on.
        tap(x.display(), {"alt+Return"});
        EXPECT_TRUE(eventually_not_full_screen(x.display(), dump, area, 10));
        tap(x.display(), {"alt+Return"});
        EXPECT_GT(frame_shown_within(x.display(), dump, area, 10), later);
        ASSERT_TRUE(intro.running());

        // Esc held until the show has ended: seen down, whatever the intro's frames are doing.
        xdotool(x.display(), {"keydown", "Escape"});
        EXPECT_TRUE(eventually(20, [&] { return key_seen(intro.err(), 1, 1); }))
            << "Esc typed into Weston's window did not reach the intro; its keyboard: "
            << keyboard_story(intro.err());
        bool ended = intro.wait(20);  // the fade: 64 frames, 0.9 s at the VGA's pace
        xdotool(x.display(), {"keyup", "Escape"});
        ASSERT_TRUE(ended) << "Esc reached the intro, but the show went on";
        EXPECT_EQ(intro.exit_code(), 0);
        EXPECT_EQ(intro.out(), credit);
        EXPECT_EQ(said(intro.err()), "");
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
        setenv("TERM", "xterm-256color", 1);  // whatever terminal the tests run in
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

// A setting with a value it does not take ends the program before anything opens, whichever
// way the show would have gone: one line names it and the values it takes, exit code 2.
TEST(Settings, AValueASettingDoesNotTakeIsNamedWithThoseItTakesAndTheExitCodeIs2) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const std::string terminal_values = "', not auto, kitty, sixel, blocks or ascii\r\n";
    const std::string window_values =
        "', not auto, wayland, x11-render, x11-shared, sdl-surface, sdl-renderer, kitty, sixel, "
        "blocks, ascii, surface, renderer or terminal\r\n";
    const std::string pace_values = "', not auto, display or vga\r\n";
    const std::string scaling_values = "', not auto or intro\r\n";
    const std::pair<std::string, std::string> settings[] = {
        {"INTRO_TERMINAL", "kity"}, {"INTRO_TERMINAL", "BLOCKS"},
        {"INTRO_TERMINAL", ""},     {"INTRO_WINDOW_PATH", "surfce"},
        {"INTRO_WINDOW_PATH", ""},  {"INTRO_PACE", "fast"},
        {"INTRO_PACE", ""},         {"INTRO_X11_SCALING", "server"},
    };
    for (const auto& [name, value] : settings) {
        SCOPED_TRACE(name + "=" + value);
        // With a display and a terminal: neither is used.
        auto run = run_in_terminal(INTRO, {{"DISPLAY", x.display()}, {name, value}}, 20,
                                   [](const std::string&, int) {});
        EXPECT_EQ(run.exit_code, 2);
        const std::string& values = name == "INTRO_TERMINAL"      ? terminal_values
                                    : name == "INTRO_PACE"        ? pace_values
                                    : name == "INTRO_X11_SCALING" ? scaling_values
                                                                  : window_values;
        EXPECT_EQ(run.output, "intro: " + name + " is '" + value + values);
        EXPECT_EQ(intro_window(x.display(), 0), "");
    }
}

// DISPLAY names an X server that is not there: one line says which and why, before the show
// goes to the terminal (it is there again once the terminal is given back); with no terminal,
// the same reason in the one line that ends the program.
TEST(Settings, ADisplayThatCannotBeOpenedIsNamedAndWhyBeforeTheTerminalShowsTheIntro) {
    const std::string display = ":999";
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X999")) << "an X server is at :999";
    const std::string why = "intro: cannot connect to the X display ':999' (DISPLAY): ";
    bool sent_esc = false;
    // A terminal the show can be drawn in as half blocks, whatever the tests' own.
    const Environment env{{"DISPLAY", display}, {"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
    auto run = run_in_terminal(INTRO, env, 30, [&](const std::string& output, int terminal) {
        if (!sent_esc && output.size() > 20000) {
            sent_esc = write(terminal, "\x1b", 1) == 1;
        }
    });
    EXPECT_TRUE(sent_esc) << "the intro did not show itself in the terminal: " << run.output;
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.output.starts_with(why)) << run.output.substr(0, 300);
    auto line_end = run.output.find("\r\n");
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_TRUE(run.output.substr(0, line_end).ends_with("; showing the intro in the terminal"))
        << run.output.substr(0, line_end);
    EXPECT_EQ(run.output.find("\x1b"), line_end + 2) << "the terminal was taken after the line";
    EXPECT_NE(run.output.find("Code by Quillbarrow."), std::string::npos);

    BackgroundProgram intro(INTRO, {}, display);
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.exit_code(), 1);
    std::string err = intro.err();
    EXPECT_TRUE(err.starts_with("intro: no display to show the intro on: " + why.substr(7))) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
