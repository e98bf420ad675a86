// The displays the environment names (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER), and where a
// Wayland compositor would be found: what every way of opening a window asks first.
#pragma once

#include <optional>
#include <string>

namespace host::desktop {

// The value of the environment variable `name`, or null where it is unset or empty.
const char* named(const char* name);

// Whether DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER asks for a display at all; where none
// does (over SSH, on a console), finding none is no surprise.
bool display_named();

// The socket a Wayland client would connect to: WAYLAND_DISPLAY (wayland-0 by default) in
// XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself where it is a full path. None without a runtime
// folder (libwayland would say so on stderr).
std::optional<std::string> wayland_socket();

// Why no Wayland compositor can be reached, in the user's words: the one WAYLAND_DISPLAY names
// ("cannot connect to the Wayland compositor /run/user/1000/wayland-9 (WAYLAND_DISPLAY): No
// such file or directory"), or where none is named the session's default one ("no Wayland
// compositor (WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set)"); empty where one answers.
std::string wayland_failure();

}  // namespace host::desktop
