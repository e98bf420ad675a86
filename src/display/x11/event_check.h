// Whether events may be waiting on an X connection, found without reading them: reading SDL's
// events costs more than a frame's whole show where there are none.
#pragma once

#include <X11/Xlib.h>

namespace host::x11 {

class EventCheck {
  public:
    // `display`: the connection the window's events come on; null where not on X11.
    explicit EventCheck(::Display* display) : display_(display) {}
    // False only on X11 when none is queued and none has arrived.
    bool may_have_events() const;

  private:
    ::Display* display_;
};

}  // namespace host::x11
