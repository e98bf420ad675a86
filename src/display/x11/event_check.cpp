#include "event_check.h"

#include <poll.h>

namespace host::x11 {

bool EventCheck::may_have_events() const {
    ::Display* display = display_;
    if (!display || XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
}

}  // namespace host::x11
