#include "ways_to_watch.h"

#include "named_displays.h"
#include "sdl_window.h"
#include "terminal_display.h"
#include "wayland_window.h"

namespace host {

namespace {

// A Wayland compositor is there to be asked: named, or the default one of a session without
// X11 (SDL_VIDEODRIVER, when set, gives the window to SDL).
bool on_wayland() {
    if (desktop::named("SDL_VIDEODRIVER")) return false;
    if (desktop::named("WAYLAND_DISPLAY")) return desktop::wayland_socket().has_value();
    return !desktop::named("DISPLAY") && desktop::wayland_socket();
}

// Logged in over SSH, and no display asked for: the user watches the terminal.
bool ssh_without_display() {
    return (desktop::named("SSH_CONNECTION") || desktop::named("SSH_TTY")) &&
           !desktop::display_named();
}

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::unique_ptr<desktop::Window> open_desktop_window(virtual_pc::Input& input, std::string& error) {
    desktop::WindowPath path = desktop::window_path();
    bool forced = path == desktop::WindowPath::wayland;
    if (forced || (path == desktop::WindowPath::automatic && on_wayland())) {
        // Asked of the compositor's socket first: libwayland, finding none, would say so on
        // stderr in words of its own.
        if (forced) {
            if (std::string why = desktop::wayland_failure(); !why.empty()) {
                error = "INTRO_WINDOW_PATH is 'wayland', and " + why;
                return nullptr;
            }
        }
        std::string why;
        bool no_compositor = false;
        if (auto window = wayland::open_window(input, why, no_compositor)) return window;
        // Where no compositor answers, SDL finds none either and says which display it was.
        if (forced || !no_compositor) error = "Wayland: " + why;
        if (forced) return nullptr;
    }
    std::string why;
    if (auto window = sdl::open_window(input, why)) return window;
    error += (error.empty() ? "" : "; ") + why;
    return nullptr;
}

std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input,
                                                 std::string_view farewell, bool& on_terminal,
                                                 std::string& note, std::string& error) {
    on_terminal = false;
    note.clear();
    std::string why_not_terminal;
    const desktop::WindowPath path = desktop::window_path();
    if (path == desktop::WindowPath::terminal ||
        (path == desktop::WindowPath::automatic && ssh_without_display())) {
        if (auto terminal = terminal::open_terminal(input, farewell, why_not_terminal)) {
            on_terminal = true;
            return terminal;
        }
        if (path == desktop::WindowPath::terminal) {
            error = "no terminal to show the intro on (INTRO_WINDOW_PATH=terminal): " +
                    why_not_terminal;
            return nullptr;
        }
    }
    std::string why;
    if (auto window = open_desktop_window(input, why)) return window;
    if (why_not_terminal.empty()) {  // not tried yet
        if (auto terminal = terminal::open_terminal(input, farewell, why_not_terminal)) {
            on_terminal = true;
            if (desktop::display_named())
                note = one_line(why) + "; showing the intro in the terminal";
            return terminal;
        }
    }
    error = "no display to show the intro on: " + one_line(why) + "; and " + why_not_terminal;
    return nullptr;
}

}  // namespace host
