// On X11, the picture through images of our own in memory shared with the X server, scaled by
// the server where it can do so exactly (render_scaler.h), else by us.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "presenter.h"

namespace host::x11 {

// Draws into `window` of the X server that `display` is connected to, on a connection of its
// own. Empty where the server cannot share memory with us (a remote display, no MIT-SHM) or
// its pixels are not 32-bit RGB.
std::unique_ptr<desktop::Presenter> shared_image_presenter(::Display* display, ::Window window);

}  // namespace host::x11
