// The displays the environment names (DISPLAY, WAYLAND_DISPLAY), and why one cannot be opened:
// SDL says only which of its drivers failed.
#pragma once

#include <string>

namespace host::sdl {

// Whether DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER asks for a display at all; where none
// does (over SSH, on a console), finding none is no surprise.
bool display_named();

// Each named display that cannot be reached, which and why, joined by "; "
// ("cannot connect to the X display :9 (DISPLAY): Connection refused"); empty where all can be.
std::string unreachable_displays();

}  // namespace host::sdl
