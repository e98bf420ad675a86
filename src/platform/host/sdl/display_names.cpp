#include "display_names.h"

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host::sdl {

namespace {

const char* named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] ? value : nullptr;
}

void add(std::string& text, const std::string& reason) {
    if (!reason.empty()) text += (text.empty() ? "" : "; ") + reason;
}

// Xlib gives no reason of its own; the system's, where the connection left one.
std::string x_failure(const char* name) {
    errno = 0;
    Display* display = XOpenDisplay(name);
    int error = errno;
    if (display) {
        XCloseDisplay(display);
        return "";
    }
    std::string text = std::string("cannot connect to the X display ") + name + " (DISPLAY)";
    if (error != 0) text += std::string(": ") + std::strerror(error);
    return text;
}

// The compositor's socket: WAYLAND_DISPLAY in XDG_RUNTIME_DIR, or a full path.
std::string wayland_failure(const char* name) {
    std::string path = name;
    if (name[0] != '/') {
        const char* runtime = named("XDG_RUNTIME_DIR");
        if (!runtime) {
            return std::string("cannot find the Wayland compositor ") + name +
                   " (WAYLAND_DISPLAY): XDG_RUNTIME_DIR is not set";
        }
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int error = ENAMETOOLONG;
    if (path.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        error = fd < 0 ? errno : 0;
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            error = errno;
        }
        if (fd >= 0) close(fd);
    }
    if (error == 0) return "";
    return "cannot connect to the Wayland compositor " + path +
           " (WAYLAND_DISPLAY): " + std::strerror(error);
}

}  // namespace

bool display_named() {
    return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER");
}

std::string unreachable_displays() {
    std::string text;
    if (const char* name = named("WAYLAND_DISPLAY")) add(text, wayland_failure(name));
    if (const char* name = named("DISPLAY")) add(text, x_failure(name));
    return text;
}

}  // namespace host::sdl
