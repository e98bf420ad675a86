// The show in a window on the desktop, through SDL: full screen at the desktop's resolution,
// Alt+Enter switches to a resizable window and back.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "key_input.h"
#include "sdl_presenters.h"
#include "window.h"

namespace host::sdl {

// Starts SDL's video and makes the (still hidden) window, drawn by the first of `presenters`
// that can draw into it; mode 13h shows it. Empty, with `error` saying why, where no display
// can be opened or none of them draws. Keys and the window's close button go to `input`, read
// as each frame is presented.
std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input,
                                             std::span<const PresenterFactory> presenters,
                                             std::string& error);

}  // namespace host::sdl
