// On X11, the picture through images of our own in memory shared with the X server, scaled by
// the server where it can do so exactly (render_scaler.h), else by us.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "presenter.h"

namespace host::x11 {

// Draws into `window` of the X server that `display` is connected to, on a connection of its
// own, the server scaling the picture where it can do so exactly at the window's size, the
// intro where it cannot. Empty, with `error` saying why, where the server has no Render 0.6,
// cannot share memory with us (a remote display, no MIT-SHM) or its pixels are not 32-bit RGB.
std::unique_ptr<desktop::Presenter> server_scaled_presenter(::Display* display, ::Window window,
                                                            std::string& error);

// The same, the intro always scaling the picture into a shared image of the window's size.
std::unique_ptr<desktop::Presenter> shared_image_presenter(::Display* display, ::Window window,
                                                           std::string& error);

// Why the X display that DISPLAY names cannot have either of them, asked of the server without a
// window (`server_scaling`: the first); empty where it can.
std::string shared_image_failure(bool server_scaling);

}  // namespace host::x11
