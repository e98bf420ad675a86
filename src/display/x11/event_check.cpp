#include "event_check.h"

#include <poll.h>

#include "sleep.h"

namespace host::x11 {

namespace {

// What came on the connection, into Xlib's queue, where SDL finds it.
void read_events(void* display) {
    XEventsQueued(static_cast<::Display*>(display), QueuedAfterReading);
}

}  // namespace

EventCheck::EventCheck(::Display* display) : display_(display) {
    if (display_) host::watch_while_sleeping({ConnectionNumber(display_), read_events, display_});
}

EventCheck::~EventCheck() {
    if (display_) host::watch_while_sleeping({});
}

bool EventCheck::may_have_events() {
    ::Display* display = display_;
    if (!display || XEventsQueued(display, QueuedAlready) > 0) return true;
    // Where a sleep has read the connection since the last look, nothing else came.
    uint64_t sleeps = host::sleeps_watching(ConnectionNumber(display));
    if (sleeps != sleeps_seen_) {
        sleeps_seen_ = sleeps;
        return false;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
}

}  // namespace host::x11
