// Small calls on the terminal's file descriptors.
#pragma once

#include <cstddef>

#include "terminal_geometry.h"

namespace host::terminal {

// Writes to a terminal that may have stopped reading (a frozen link, a terminal on hold): what
// it takes within `timeout_ms` milliseconds, going on after interruptions by signals. Waits
// only where `fd` is non-blocking; a blocking one waits as long as the terminal makes it.
// Async-signal-safe.
struct Written {
    size_t count = 0;   // the bytes written
    bool gone = false;  // the terminal refuses them: it is gone
};
Written write_within(int fd, const char* bytes, size_t count, int timeout_ms);

// The terminal's size in character cells (80 x 24 when it does not say) and in pixels.
TerminalSize terminal_size(int fd);

}  // namespace host::terminal
