// intro: the show full screen on this computer, in real time, as it ran on a PC. Like the
// original it takes no arguments; its settings (INTRO_WINDOW_PATH, INTRO_TERMINAL) only pick
// how the picture is drawn, and INTRO_PACE whether the show follows the display's refresh or
// the VGA's 70.086 Hz.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "display_names.h"
#include "driver.h"
#include "paced_screen.h"
#include "picture_mode.h"
#include "quit_signals.h"
#include "sdl_window.h"
#include "setting.h"
#include "show.h"
#include "standard_streams.h"
#include "terminal_display.h"

namespace {

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Where the show goes: a window on the desktop, where one can be opened; otherwise the
// terminal the intro was started from (over SSH, on a console, in tmux).
std::unique_ptr<host::Display> open_screen(host::Input& input) {
    std::string why;
    if (auto window = host::sdl::open_window(input, why)) return window;
    // The credit line, also when a second signal ends the show in the terminal at once.
    std::string_view credit(intro::exit_message, sizeof intro::exit_message - 1);  // no "$"
    std::string why_not_terminal;
    if (auto terminal = host::terminal::open_terminal(input, credit, why_not_terminal)) {
        // Said before the terminal is taken over, so it is there again when it is given back.
        if (host::sdl::display_named()) {
            std::fprintf(stderr, "intro: %s; showing the intro in the terminal\n",
                         one_line(why).c_str());
        }
        intro_app::before_sudden_end(host::terminal::TerminalDisplay::end_suddenly);
        return terminal;
    }
    std::fprintf(stderr, "intro: no display to show the intro on: %s; and %s\n",
                 one_line(why).c_str(), why_not_terminal.c_str());
    return nullptr;
}

// Every setting is read once before anything opens, so that a value it does not take ends
// the program at once, whichever way the show would have gone.
void check_settings() {
    host::sdl::window_path();
    host::terminal::mode_setting();
    intro_app::pace_setting();
}

}  // namespace

int main() {
    host::keep_standard_streams();
    try {
        check_settings();
    } catch (const host::BadSetting& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 2;
    }
    intro_app::catch_quit_signals();
    host::PacedClock clock;
    intro_app::Show show(clock);
    try {
        auto screen = open_screen(show);
        if (!screen) return 1;
        intro_app::PacedScreen paced(*screen, clock, intro_app::pace_setting());
        return show.run(paced);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 1;
    }
}
