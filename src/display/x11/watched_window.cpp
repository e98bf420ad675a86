#include "watched_window.h"

#include <cstdio>

#include "quoted.h"
#include "window_picture.h"

namespace host::x11 {

namespace {

::Window watched = 0;
bool gone = false;
XErrorHandler earlier_handler = nullptr;

int on_x_error(::Display* display, XErrorEvent* event) {
    bool about_window = (event->resourceid == watched &&
                         (event->error_code == BadWindow || event->error_code == BadDrawable)) ||
                        (event->resourceid != 0 && event->resourceid == picture_of(watched));
    if (about_window || gone) {
        gone = true;
        return 0;
    }
    return earlier_handler ? earlier_handler(display, event) : 0;
}

}  // namespace

void watch_window(::Window window) {
    watched = window;
    gone = false;
    earlier_handler = XSetErrorHandler(on_x_error);
}

void stop_watching(bool restore) {
    if (restore) XSetErrorHandler(earlier_handler);
    earlier_handler = nullptr;
}

bool watched_window_gone() {
    return gone;
}

void note_event(const XEvent& event) {
    if (event.type == DestroyNotify && event.xdestroywindow.window == watched) gone = true;
}

std::string hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

::Window find_window(uint32_t id, std::string& error) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        error = name && name[0] ? "cannot open the X display " + host::quoted(name)
                                : "no X display to draw on: DISPLAY is not set";
        return 0;
    }
    ::Window window = id ? id : DefaultRootWindow(display);
    watch_window(window);
    XWindowAttributes attributes;
    bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    found = found && !gone;
    stop_watching();
    XCloseDisplay(display);
    if (!found) error = "there is no window " + hex(id) + " on the X display";
    return found ? window : 0;
}

}  // namespace host::x11
