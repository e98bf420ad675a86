// intro: the show full screen on this computer, in real time, as it ran on a PC. Like the
// original it takes no arguments but a screen saver's (see command_line.h) and --list-ways; its
// settings (INTRO_WINDOW_PATH, INTRO_TERMINAL, ...) only pick how the picture is drawn, and
// INTRO_PACE whether the show follows the display's refresh or the VGA's 70.086 Hz.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "command_line.h"
#include "driver.h"
#include "paced_screen.h"
#include "quit_signals.h"
#include "setting.h"
#include "show.h"
#include "standard_streams.h"
#include "ways_to_watch.h"

namespace {

// Where the show goes (ways_to_watch.h).
std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input) {
    // The credit line, also when a second signal ends the show in the terminal at once.
    std::string_view credit(intro::exit_message, sizeof intro::exit_message - 1);  // no "$"
    bool on_terminal = false;
    std::string note, error;
    auto screen = host::open_screen(input, credit, on_terminal, note, error);
    if (!screen) {
        std::fprintf(stderr, "intro: %s\n", error.c_str());
        return nullptr;
    }
    // Said before the terminal is taken over, so it is there again when it is given back.
    if (!note.empty()) std::fprintf(stderr, "intro: %s\n", note.c_str());
    if (on_terminal) intro_app::before_sudden_end(host::end_terminal_suddenly);
    return screen;
}

// As a screen saver: the window it names, and no other.
std::unique_ptr<virtual_pc::Display> open_saver_screen(virtual_pc::Input& input,
                                                       const intro_app::CommandLine& command_line) {
    std::string why;
    auto id = intro_app::saver_window(command_line, std::getenv("XSCREENSAVER_WINDOW"), why);
    std::unique_ptr<virtual_pc::Display> window;
    if (id) window = host::open_lent_window(input, *id, why);
    if (!window) std::fprintf(stderr, "intro: %s\n", why.c_str());
    return window;
}

// Standard output past the file size limit (ulimit -f) or a pipe whose reader has gone: the
// credit line's write then fails (EFBIG, EPIPE) and is said, exit 1, rather than the program
// being killed by SIGXFSZ or SIGPIPE without a word.
void ignore_write_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    host::keep_standard_streams();
    ignore_write_signals();
    auto command_line = intro_app::parse_command_line(argc, argv);
    if (auto exit_code = intro_app::answer(command_line)) return *exit_code;
    // Every setting of the code the program is built from is read once before anything opens,
    // so that a value it does not take ends the program at once, whichever way the show would
    // have gone.
    try {
        host::check_settings();
    } catch (const host::BadSetting& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 2;
    }
    if (command_line.action == intro_app::CommandLine::Action::list_ways) {
        if (host::list_ways(stdout)) return 0;
        std::fputs("intro: cannot write standard output\n", stderr);
        return 1;
    }
    bool saver = command_line.root || command_line.window_id;
    intro_app::catch_quit_signals();
    virtual_pc::PacedClock clock;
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
