// What a window drawn on X11 needs to know of the X server beneath it.
#pragma once

#include <X11/Xlib.h>

namespace host::x11 {

// False only on an X server where no window manager has said it runs (EWMH's
// _NET_SUPPORTING_WM_CHECK); there a window covering the display is full screen already, and
// SDL would wait in vain for one to answer a request for full screen.
// `display` may be null (not on X11): then true.
bool window_manager_runs(::Display* display);

// The Render picture through which the intro draws on an X window, if any. The server frees
// it with the window; an X error about it then means that the window has gone.
void note_picture_of(unsigned long window, unsigned long picture);
void forget_picture(unsigned long picture);
unsigned long picture_of(unsigned long window);

// Whether events may be waiting: false only on X11 when none is queued and none has arrived.
// Reading SDL's events costs more than a frame's whole show where there are none.
class EventCheck {
  public:
    // `display`: the connection the window's events come on; null where not on X11.
    explicit EventCheck(::Display* display) : display_(display) {}
    bool may_have_events() const;

  private:
    ::Display* display_;
};

}  // namespace host::x11
