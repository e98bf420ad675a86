// The show in a window that another program owns, as a screen saver draws: XScreenSaver's
// window, the small preview in its settings dialog, or the root window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "key_input.h"
#include "sdl_presenters.h"
#include "window.h"

namespace host::sdl {

// Starts SDL's video on X11 and draws into the X window `id` (0: the screen's root window)
// through the first of `presenters` that can, the picture fitted to the window as its size changes.
// No keys are read: they belong to the window's owner. When the window goes away, `input` is told
// to quit. Empty, with `error` saying why, where there is no X display or no such window.
std::unique_ptr<desktop::Window> open_foreign_window(virtual_pc::Input& input, uint32_t id,
                                                     std::span<const PresenterFactory> presenters,
                                                     std::string& error);

}  // namespace host::sdl
