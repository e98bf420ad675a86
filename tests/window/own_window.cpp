#include "own_window.h"

#include <X11/Xlib.h>

namespace testing_pc {

namespace {

::Display* x(void* display) {
    return static_cast<::Display*>(display);
}

}  // namespace

OwnWindow::OwnWindow(const std::string& display, Area place)
    : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    ::Display* d = x(display_);
    window_ = XCreateSimpleWindow(
        d, DefaultRootWindow(d), place.x, place.y, static_cast<unsigned>(place.width),
        static_cast<unsigned>(place.height), 0, 0, BlackPixel(d, DefaultScreen(d)));
    XMapWindow(d, window_);
    XSync(d, False);
}

OwnWindow::~OwnWindow() {
    if (display_) XCloseDisplay(x(display_));
}

void OwnWindow::resize(int width, int height) {
    XResizeWindow(x(display_), window_, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(x(display_), False);
}

void OwnWindow::destroy() {
    XDestroyWindow(x(display_), window_);
    XSync(x(display_), False);
}

}  // namespace testing_pc
