// Small calls on the terminal's file descriptors.
#pragma once

#include <cstddef>

namespace host::terminal {

// Writes every byte, going on after interruptions by signals. False when the terminal refuses
// (it is gone). Async-signal-safe.
bool write_all(int fd, const char* bytes, size_t count);

struct TerminalSize {
    int columns, rows;
    int width = 0, height = 0;  // pixels, 0 when the terminal does not say
};
// The terminal's size in character cells (80 x 24 when it does not say) and in pixels.
TerminalSize terminal_size(int fd);

}  // namespace host::terminal
