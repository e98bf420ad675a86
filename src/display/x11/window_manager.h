// Whether a window manager runs on the X server beneath a window.
#pragma once

#include <X11/Xlib.h>

namespace host::x11 {

// False only on an X server where no window manager has said it runs (EWMH's
// _NET_SUPPORTING_WM_CHECK); there a window covering the display is full screen already, and
// SDL would wait in vain for one to answer a request for full screen.
// `display` may be null (not on X11): then true.
bool window_manager_runs(::Display* display);

}  // namespace host::x11
