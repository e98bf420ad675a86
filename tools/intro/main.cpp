// intro: the show full screen on this computer, in real time, as it ran on a PC. Like the
// original it takes no arguments but a screen saver's (see command_line.h); its settings
// (INTRO_WINDOW_PATH, INTRO_TERMINAL) only pick how the picture is drawn, and INTRO_PACE
// whether the show follows the display's refresh or the VGA's 70.086 Hz.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "command_line.h"
#include "desktop_window.h"
#include "display_names.h"
#include "driver.h"
#include "foreign_window.h"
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
    if (auto window = host::open_desktop_window(input, why)) return window;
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

// As a screen saver: the window it names, and no other.
std::unique_ptr<host::Display> open_saver_screen(host::Input& input,
                                                 const intro_app::CommandLine& command_line) {
    std::string why;
    auto id = intro_app::saver_window(command_line, std::getenv("XSCREENSAVER_WINDOW"), why);
    std::unique_ptr<host::Display> window;
    if (id) window = host::sdl::open_foreign_window(input, *id, why);
    if (!window) std::fprintf(stderr, "intro: %s\n", why.c_str());
    return window;
}

// Every setting is read once before anything opens, so that a value it does not take ends
// the program at once, whichever way the show would have gone.
void check_settings() {
    host::sdl::window_path();
    host::sdl::x11_scaling();
    host::terminal::mode_setting();
    intro_app::pace_setting();
}

}  // namespace

int main(int argc, char** argv) {
    host::keep_standard_streams();
    auto command_line = intro_app::parse_command_line(argc, argv);
    if (auto exit_code = intro_app::answer(command_line)) return *exit_code;
    try {
        check_settings();
    } catch (const host::BadSetting& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 2;
    }
    bool saver = command_line.root || command_line.window_id;
    intro_app::catch_quit_signals();
    host::PacedClock clock;
    intro_app::Show show(
        clock, saver ? intro_app::Show::Ending::at_once : intro_app::Show::Ending::as_esc);
    try {
        auto screen = saver ? open_saver_screen(show, command_line) : open_screen(show);
        if (!screen) return 1;
        intro_app::PacedScreen paced(*screen, clock, intro_app::pace_setting());
        return show.run(paced);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 1;
    }
}
