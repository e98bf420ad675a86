// The sleep to a moment of the monotonic clock, which also reads a watched connection as soon
// as something comes on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "sleep.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A pipe standing for a window system's connection; the reader takes what came, `take` bytes
// at most each time (0: it reads nothing, and the pipe stays readable).
struct Connection {
    int fds[2] = {-1, -1};
    size_t take = 64;
    int reads = 0;
    size_t bytes = 0;
    Connection() { EXPECT_EQ(pipe(fds), 0); }
    ~Connection() {
        host::watch_while_sleeping({});
        close(fds[0]);
        close(fds[1]);
    }
    void watch() {
        host::watch_while_sleeping({fds[0],
                                    [](void* self) {
                                        auto& c = *static_cast<Connection*>(self);
                                        ++c.reads;
                                        char buffer[64];
                                        if (c.take > 0) {
                                            ssize_t n = read(c.fds[0], buffer, c.take);
                                            if (n > 0) c.bytes += static_cast<size_t>(n);
                                        }
                                    },
                                    this});
    }
    void send(size_t n) {
        const char data[8] = {};
        ASSERT_EQ(write(fds[1], data, n), static_cast<ssize_t>(n));
    }
};

// Whatever the connection does, a sleep ends at its moment, never before; what came on the
// connection before or during it is read, once for each time it came; a sleep that saw
// nothing come reads nothing; each sleep that watched to its end is counted.
TEST(Sleep, EndsAtItsMomentAndReadsTheWatchedConnectionAsThingsCome) {
    Connection connection;
    connection.watch();
    const int fd = connection.fds[0];
    EXPECT_EQ(host::sleeps_watching(fd), 0u);

    auto until = Clock::now() + milliseconds(20);
    host::sleep_until(until);
    EXPECT_GE(Clock::now(), until);
    EXPECT_EQ(connection.reads, 0);
    EXPECT_EQ(host::sleeps_watching(fd), 1u);

    connection.send(5);  // before the sleep: read at once, then the sleep goes on
    until = Clock::now() + milliseconds(20);
    host::sleep_until(until);
    EXPECT_GE(Clock::now(), until);
    EXPECT_EQ(connection.reads, 1);
    EXPECT_EQ(connection.bytes, 5u);
    EXPECT_EQ(host::sleeps_watching(fd), 2u);

    host::sleep_until(Clock::now() - milliseconds(1));  // a moment past: at once, still counted
    EXPECT_EQ(host::sleeps_watching(fd), 3u);
    EXPECT_EQ(host::sleeps_watching(fd + 100), 0u);  // another connection was never watched
}

// A reader that leaves what came (a connection in trouble) does not keep the sleep awake
// for ever, nor end it early; and a connection closed at the other end stops being watched.
TEST(Sleep, AReaderThatReadsNothingOrAClosedConnectionStillEndsTheSleepOnTime) {
    Connection connection;
    connection.take = 0;
    connection.watch();
    connection.send(1);
    auto until = Clock::now() + milliseconds(30);
    host::sleep_until(until);
    EXPECT_GE(Clock::now(), until);
    EXPECT_GT(connection.reads, 0);
    EXPECT_LE(connection.reads, 64);

    Connection closed;
    closed.watch();
    close(closed.fds[1]);
    closed.fds[1] = -1;
    until = Clock::now() + milliseconds(20);
    host::sleep_until(until);
    EXPECT_GE(Clock::now(), until);
    EXPECT_EQ(host::sleeps_watching(closed.fds[0]), 0u);  // no longer watched
}

}  // namespace
