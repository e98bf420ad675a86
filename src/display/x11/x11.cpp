#include "x11.h"

#include <X11/Xatom.h>
#include <poll.h>

namespace host::x11 {

namespace {

struct WindowPicture {
    unsigned long window = 0, picture = 0;
};
WindowPicture window_picture;  // one window a program draws on

}  // namespace

void note_picture_of(unsigned long window, unsigned long picture) {
    window_picture = WindowPicture{window, picture};
}

void forget_picture(unsigned long picture) {
    if (window_picture.picture == picture) window_picture = WindowPicture{};
}

unsigned long picture_of(unsigned long window) {
    return window && window_picture.window == window ? window_picture.picture : 0;
}

bool window_manager_runs(::Display* display) {
    if (!display) return true;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &items, &left, &data);
    bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
}

bool EventCheck::may_have_events() const {
    ::Display* display = display_;
    if (!display || XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
}

}  // namespace host::x11
