// Whether events may be waiting on an X connection, found without reading them: reading SDL's
// events costs more than a frame's whole show where there are none.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace host::x11 {

// From its making on, the sleeps between frames (sleep.h) read what comes on the connection,
// so that a frame where nothing came costs no system call to find that out.
class EventCheck {
  public:
    // `display`: the connection the window's events come on; null where not on X11.
    explicit EventCheck(::Display* display);
    ~EventCheck();
    EventCheck(const EventCheck&) = delete;
    EventCheck& operator=(const EventCheck&) = delete;

    // False only on X11 when none is queued and none has arrived.
    bool may_have_events();

  private:
    ::Display* display_;
    uint64_t sleeps_seen_ = 0;  // sleeps that had read the connection, at the last look
};

}  // namespace host::x11
