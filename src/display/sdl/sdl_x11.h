// The X11 window beneath an SDL window, where SDL draws on X11.
#pragma once

#include <SDL_video.h>
#include <X11/Xlib.h>

namespace host::sdl {

// SDL's connection to the X server and the window's id there; null and 0 where SDL does not
// draw on X11.
::Display* x_display(SDL_Window* window);
::Window x_window(SDL_Window* window);

}  // namespace host::sdl
