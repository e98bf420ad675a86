// intro: the show full screen on this computer, in real time, as it ran on a PC. Like the
// original it takes no arguments and reads no settings (INTRO_WINDOW_PATH, for tests and
// benchmarks, only picks how the window is drawn; INTRO_PACE whether the show follows the
// display's refresh or the VGA's 70.086 Hz).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "driver.h"
#include "paced_screen.h"
#include "quit_signals.h"
#include "sdl_window.h"
#include "show.h"
#include "terminal_display.h"

namespace {

// Where the show goes: a window on the desktop, where one can be opened; otherwise the
// terminal the intro was started from (over SSH, on a console, in tmux).
std::unique_ptr<host::Display> open_screen(host::Input& input) {
    std::string why;
    if (auto window = host::sdl::open_window(input, why)) return window;
    // The credit line, also when a second signal ends the show in the terminal at once.
    std::string_view credit(intro::exit_message, sizeof intro::exit_message - 1);  // no "$"
    if (auto terminal = host::terminal::open_terminal(input, credit)) {
        intro_app::before_sudden_end(host::terminal::TerminalDisplay::end_suddenly);
        return terminal;
    }
    for (char& c : why) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr,
                 "intro: no display to show the intro on: %s; and stdout is not a terminal\n",
                 why.c_str());
    return nullptr;
}

}  // namespace

int main() {
    intro_app::catch_quit_signals();
    host::PacedClock clock;
    intro_app::Show show(clock);
    try {
        auto screen = open_screen(show);
        if (!screen) return 1;
        intro_app::PacedScreen paced(*screen, clock, std::getenv("INTRO_PACE"));
        return show.run(paced);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 1;
    }
}
