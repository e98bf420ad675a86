// SDL's video drivers: those SDL may try for the show's window, and in the user's words why
// none of them gave one: which display was looked for and why it could not be used, or the
// setting whose value stood in the way.
#pragma once

#include <string>

namespace host::sdl {

// Before SDL's video starts: lets SDL try only drivers that put a picture on a screen, and
// only those whose display is there (SDL_HINT_VIDEODRIVER). Where SDL_VIDEODRIVER names a
// driver, SDL takes that one; false, with `error` saying why, where it cannot show the show:
// a driver SDL does not have, one that shows nothing, or one whose display is not there
// (asked of the display itself, so that no library of SDL's writes its own line on stderr).
bool choose_video_drivers(std::string& error);

// Why SDL's video did not start, once it did not.
std::string why_no_video();

// The video driver SDL would draw the show's window with ("x11", "wayland", "KMSDRM"...), found
// by starting SDL's video as for the window, and stopping it again: no window is opened. Empty,
// with `error` saying why, where SDL's video does not start.
std::string video_driver_here(std::string& error);

}  // namespace host::sdl
