#include "video_drivers.h"

#include <SDL.h>

#include <algorithm>

#include "display_failure.h"
#include "named_displays.h"
#include "quoted.h"
#include "sdl_reason.h"
#include "wayland_seat.h"

namespace host::sdl {

namespace {

// SDL's video drivers that draw into memory only: a show nobody can see has not been shown.
bool shows_nothing(const std::string& driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver.c_str(), name) == 0) return true;
    }
    return false;
}

// SDL's drivers that show a picture, in SDL's order, joined by `separator`.
std::string showing_drivers(const char* separator) {
    std::string names;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (!shows_nothing(name)) names += (names.empty() ? "" : separator) + name;
    }
    return names;
}

bool has_driver(const std::string& driver) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        if (SDL_strcasecmp(driver.c_str(), SDL_GetVideoDriver(i)) == 0) return true;
    }
    return false;
}

// Why the X display cannot be had: DISPLAY unset, or the server named not answering.
std::string x_failure() {
    if (!desktop::named("DISPLAY")) return "no X display (DISPLAY is not set)";
    return x11::display_failure();
}

// Why SDL's Wayland driver cannot be had: no compositor answers, or the one that does offers
// no seat; empty where it may.
std::string wayland_driver_failure() {
    std::string why = desktop::wayland_failure();
    if (why.empty() && !wayland_offers_a_seat()) {
        why = "the Wayland compositor " + quoted(desktop::wayland_socket().value_or("")) +
              " offers no seat (no keyboard), which SDL's Wayland driver needs";
    }
    return why;
}

// Why the driver `name`, asked for, cannot show the show; empty where it may.
std::string why_not(const std::string& name) {
    if (!has_driver(name)) return "not one of SDL's video drivers (" + showing_drivers(", ") + ")";
    if (shows_nothing(name)) return "a driver that shows nothing";
    std::string why;
    if (SDL_strcasecmp(name.c_str(), "wayland") == 0) why = wayland_driver_failure();
    if (SDL_strcasecmp(name.c_str(), "x11") == 0) why = x_failure();
    return why.empty() ? "" : "and " + why;
}

std::string without_and(const std::string& why) {
    return why.starts_with("and ") ? why.substr(4) : why;
}

// SDL's "x11,KMSDRM not available", which says no more than which drivers it tried.
std::string sdl_reason_beyond_names() {
    std::string reason = sdl_reason();
    return reason.ends_with(" not available") ? "" : ": " + reason;
}

}  // namespace

bool choose_video_drivers(std::string& error) {
    std::string drivers;
    const char* asked = desktop::named("SDL_VIDEODRIVER");
    if (!asked) {
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            std::string name = SDL_GetVideoDriver(i);
            if (shows_nothing(name)) continue;
            if (name == "wayland" && (!desktop::wayland_socket() || !wayland_offers_a_seat())) {
                continue;
            }
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        return true;
    }
    // SDL takes a list, separated by commas, and tries each in turn: those that can show the
    // show are left to it, in place of SDL_VIDEODRIVER itself.
    std::string list = asked, whys;
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(',', start), list.size());
        std::string name = list.substr(start, end - start);
        start = end + 1;
        if (std::string why = why_not(name); !why.empty()) {
            whys += (whys.empty() ? "" : "; ") +
                    (list == name ? why : "'" + name + "': " + without_and(why));
        } else {
            drivers += (drivers.empty() ? "" : ",") + name;
        }
    }
    if (drivers.empty()) {
        error = "SDL_VIDEODRIVER is '" + list + "', " + whys;
        return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    return true;
}

std::string why_no_video() {
    if (const char* asked = desktop::named("SDL_VIDEODRIVER")) {
        return "SDL_VIDEODRIVER is '" + std::string(asked) +
               "', and SDL cannot show a window through it" + sdl_reason_beyond_names();
    }
    // The displays looked for: X's where DISPLAY names one or none is named at all, Wayland's
    // where WAYLAND_DISPLAY names one or DISPLAY does not.
    bool x_named = desktop::named("DISPLAY"), wayland_named = desktop::named("WAYLAND_DISPLAY");
    std::string why;
    if (x_named || !wayland_named) why = x_failure();
    if (wayland_named || !x_named) {
        if (std::string wayland = wayland_driver_failure(); !wayland.empty())
            why += (why.empty() ? "" : "; ") + wayland;
    }
    // Both there, and SDL still could not start.
    if (why.empty()) why = "SDL cannot show a window" + sdl_reason_beyond_names();
    return why;
}

std::string video_driver_here(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!choose_video_drivers(error)) return "";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = why_no_video();
        SDL_Quit();
        return "";
    }
    std::string driver = SDL_GetCurrentVideoDriver();
    SDL_Quit();
    return driver;
}

}  // namespace host::sdl
