#include "named_displays.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "quoted.h"

namespace host::desktop {

const char* named(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] ? value : nullptr;
}

bool display_named() {
    return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER");
}

std::optional<std::string> wayland_socket() {
    const char* name = named("WAYLAND_DISPLAY");
    if (name && name[0] == '/') return name;
    const char* runtime = named("XDG_RUNTIME_DIR");
    if (!runtime) return std::nullopt;
    return std::string(runtime) + "/" + (name ? name : "wayland-0");
}

std::string wayland_failure() {
    const char* name = named("WAYLAND_DISPLAY");
    auto path = wayland_socket();
    if (!path) {
        if (!name) return "no Wayland compositor (WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set)";
        return "cannot find the Wayland compositor " + quoted(name) +
               " (WAYLAND_DISPLAY): XDG_RUNTIME_DIR is not set";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int error = ENAMETOOLONG;
    if (path->size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        error = fd < 0 ? errno : 0;
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            error = errno;
        }
        if (fd >= 0) close(fd);
    }
    if (error == 0) return "";
    if (!name) return "no Wayland compositor at " + quoted(*path) + ": " + std::strerror(error);
    return "cannot connect to the Wayland compositor " + quoted(*path) +
           " (WAYLAND_DISPLAY): " + std::strerror(error);
}

}  // namespace host::desktop
