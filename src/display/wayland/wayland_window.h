// The show in a window of its own on a Wayland compositor: its pixels drawn at the screen's own
// resolution into shared memory, only what changed sent, full screen at first, Alt+Enter to a
// window (framed by libdecor where the compositor leaves that to the client) and back.
#pragma once

#include <memory>
#include <string>

#include "key_input.h"
#include "window.h"

namespace host::wayland {

// Connects to the compositor and makes the (not yet shown) window; mode 13h shows it. Empty,
// with `error` saying why, where there is no compositor (then `no_compositor` is set) or it
// lacks what the window needs. Keys and the compositor's close go to `input`, read as each
// frame is presented.
std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input, std::string& error,
                                             bool& no_compositor);

}  // namespace host::wayland
