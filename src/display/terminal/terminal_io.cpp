#include "terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace host::terminal {

namespace {

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

Written write_within(int fd, const char* bytes, size_t count, int timeout_ms) {
    Written written;
    long long until = now_ms() + timeout_ms;
    while (written.count < count) {
        ssize_t n = ::write(fd, bytes + written.count, count - written.count);
        if (n > 0) {
            written.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            long long left = until - now_ms();
            if (left <= 0) break;
            pollfd out{fd, POLLOUT, 0};
            if (poll(&out, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
                written.gone = true;
                break;
            }
            if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                written.gone = true;
                break;
            }
            continue;
        }
        written.gone = true;
        break;
    }
    return written;
}

TerminalSize terminal_size(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return {80, 24};
    }
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace host::terminal
