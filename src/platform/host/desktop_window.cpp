#include "desktop_window.h"

#include <cstdlib>

#include "wayland_window.h"

namespace host {

namespace {

// A Wayland compositor is there to be asked: named, or the default one of a session without
// X11 (SDL_VIDEODRIVER, when set, gives the window to SDL). Without a runtime folder there is
// no socket to find, and libwayland would say so on stderr.
bool on_wayland() {
    if (std::getenv("SDL_VIDEODRIVER")) return false;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display && display[0]) return std::getenv("XDG_RUNTIME_DIR") || display[0] == '/';
    const char* x11 = std::getenv("DISPLAY");
    return (!x11 || !x11[0]) && std::getenv("XDG_RUNTIME_DIR");
}

}  // namespace

std::unique_ptr<sdl::Window> open_desktop_window(Input& input, std::string& error) {
    sdl::WindowPath path = sdl::window_path();
    bool forced = path == sdl::WindowPath::wayland;
    if (forced || (path == sdl::WindowPath::automatic && on_wayland())) {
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

}  // namespace host
