#include "display_failure.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstring>

#include "named_displays.h"
#include "quoted.h"

namespace host::x11 {

std::string display_failure() {
    const char* name = desktop::named("DISPLAY");
    if (!name) return "";
    // The system's reason, where the connection left one.
    errno = 0;
    ::Display* display = XOpenDisplay(name);
    int error = errno;
    if (display) {
        XCloseDisplay(display);
        return "";
    }
    std::string text = "cannot connect to the X display " + quoted(name) + " (DISPLAY)";
    if (error != 0) text += std::string(": ") + std::strerror(error);
    return text;
}

}  // namespace host::x11
