// A slow link for ssh, as its ProxyCommand: `link_limiter BYTES_PER_SECOND PORT` connects to
// PORT on 127.0.0.1 (and nowhere else) and carries what ssh writes there at once, but what
// comes back no faster than BYTES_PER_SECOND. It reads from the connection only what it may
// pass on, so that the rest waits in the server's buffers, as over a real slow link.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: link_limiter BYTES_PER_SECOND PORT\n");
        return 2;
    }
    const double rate = std::atof(argv[1]);
    const int port = std::atoi(argv[2]);
    if (rate <= 0 || port <= 0 || port > 65535) {
        std::fprintf(stderr, "link_limiter: a rate above 0 and a port, not '%s' '%s'\n", argv[1],
                     argv[2]);
        return 2;
    }
    int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection < 0 ||
        connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("link_limiter: connect");
        return 1;
    }
    // Bytes that may come back now: the rate's allowance since the start, up to a small burst.
    constexpr double burst = 2048;
    double allowance = 0, last = now();
    bool from_ssh_open = true;
    char buffer[16384];
    for (;;) {
        double t = now();
        allowance = std::min(burst, allowance + (t - last) * rate);
        last = t;
        const bool may_read = allowance >= 1;
        pollfd fds[2] = {{from_ssh_open ? STDIN_FILENO : -1, POLLIN, 0},
                         {may_read ? connection : -1, POLLIN, 0}};
        // Until the allowance reaches a byte, or a little longer.
        int wait_ms = may_read ? -1 : std::max(1, static_cast<int>(1000 / rate) + 1);
        if (poll(fds, 2, std::min(wait_ms < 0 ? 1000 : wait_ms, 1000)) < 0 && errno != EINTR) {
            return 1;
        }
        if (fds[0].revents) {
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                from_ssh_open = false;
                shutdown(connection, SHUT_WR);
            } else if (!write_all(connection, buffer, static_cast<size_t>(n))) {
                return 0;
            }
        }
        if (fds[1].revents) {
            size_t want = std::min(sizeof buffer, static_cast<size_t>(allowance));
            ssize_t n = read(connection, buffer, want);
            if (n <= 0) return 0;  // the server closed the connection
            allowance -= static_cast<double>(n);
            if (!write_all(STDOUT_FILENO, buffer, static_cast<size_t>(n))) return 0;
        }
    }
}
