// intro.exe: the show full screen on Windows, in real time, as it ran on a PC. A program of the
// GUI subsystem: double-clicked, no console window comes up; started from cmd.exe or
// PowerShell, the credit line is printed on their console. INTRO_PACE chooses whether the show
// follows the display's refresh or the VGA's 70.086 Hz.
#include <exception>
#include <string>

#include "command_line.h"
#include "driver.h"
#include "paced_screen.h"
#include "parent_console.h"
#include "quit_signals.h"
#include "setting.h"
#include "show.h"
#include "ways_to_watch.h"

int main(int argc, char** argv) {
    host::attach_parent_console();
    auto command_line = intro_app::parse_command_line(argc, argv);
    if (command_line.root || command_line.window_id) {
        host::say_error("-root and -window-id are for screen savers on X11, not on Windows");
        return 2;
    }
    if (auto exit_code = intro_app::answer(command_line)) return *exit_code;
    virtual_pc::PaceSetting pace{};
    try {
        pace = intro_app::pace_setting();
    } catch (const host::BadSetting& error) {
        host::say_error(error.what());
        return 2;
    }
    if (command_line.action == intro_app::CommandLine::Action::list_ways) {
        if (host::list_ways(stdout)) return 0;
        host::say_error("cannot write standard output");
        return 1;
    }
    intro_app::catch_quit_signals();
    virtual_pc::PacedClock clock;
    intro_app::Show show(clock);
    try {
        std::string_view credit(intro::exit_message, sizeof intro::exit_message - 1);  // no "$"
        bool on_terminal = false;
        std::string note, error;
        auto screen = host::open_screen(show, credit, on_terminal, note, error);
        if (!screen) {
            host::say_error(error);
            return 1;
        }
        intro_app::PacedScreen paced(*screen, clock, pace);
        return show.run(paced);
    } catch (const std::exception& error) {
        host::say_error(error.what());
        return 1;
    }
}
