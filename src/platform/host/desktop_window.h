// The show's window on the desktop: a Wayland client of its own on a Wayland compositor, SDL's
// window elsewhere and where that cannot be had.
#pragma once

#include <memory>
#include <string>

#include "input.h"
#include "sdl_window.h"

namespace host {

// Empty, with `error` saying in one line why, where no window can be opened.
// INTRO_WINDOW_PATH=wayland, =surface or =renderer forces one way of drawing (for tests and
// benchmarks), with no fallback to another; it is read with sdl::window_path().
std::unique_ptr<sdl::Window> open_desktop_window(Input& input, std::string& error);

}  // namespace host
