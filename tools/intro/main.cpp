// intro: the show full screen on this computer, in real time, as it ran on a PC. Like the
// original it takes no arguments and reads no settings.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "quit_signals.h"
#include "sdl_window.h"
#include "show.h"

namespace {

// Where the show goes: a window on the desktop, where one can be opened.
std::unique_ptr<host::Display> open_screen(host::Input& input) {
    std::string why;
    if (auto window = host::sdl::open_window(input, why)) return window;
    for (char& c : why) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "intro: no display to show the intro on (%s)\n", why.c_str());
    return nullptr;
}

}  // namespace

int main() {
    intro_app::catch_quit_signals();
    host::WallClock clock;
    intro_app::Show show(clock);
    try {
        auto screen = open_screen(show);
        if (!screen) return 1;
        return show.run(*screen);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "intro: %s\n", error.what());
        return 1;
    }
}
