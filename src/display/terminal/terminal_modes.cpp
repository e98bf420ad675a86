#include "terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "terminal_io.h"

namespace host::terminal {

namespace {

struct SavedSettings {
    int fd = -1;
    bool has = false;
    termios settings;

    void save() { has = fd >= 0 && tcgetattr(fd, &settings) == 0; }
    // TCSANOW: TCSADRAIN would wait for the terminal to read what was written.
    void put_back() const {
        if (has) tcsetattr(fd, TCSANOW, &settings);
    }
};

// One terminal per process: the state lives where a signal handler can reach it.
struct Saved {
    SavedSettings keys, out;  // `out` only when it is not the keys' terminal
    int writer_fd;
};
Saved saved;
std::atomic<bool> active = false;
std::atomic<bool> found = false;  // the fds are known: resume() can take the terminal again
static_assert(std::atomic<bool>::is_always_lock_free);

// Any sequence cut short ended (ST, for a picture's string) and abandoned (CAN), plain
// colours, cursor shown, main screen (which brings back the cursor's position).
constexpr char leave_sequence[] = "\x1b\\\x18\x1b[0m\x1b[?25h\x1b[?1049l";
// Alternate screen, cursor hidden.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l";
// How long the sequences above may wait for a terminal that reads slowly.
constexpr int sequence_wait_ms = 200;

void take_over() {
    if (saved.keys.has) {
        termios raw = saved.keys.settings;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(saved.keys.fd, TCSANOW, &raw);
    }
    // No line feed may turn into CR LF.
    if (saved.out.has) {
        termios as_written = saved.out.settings;
        as_written.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(saved.out.fd, TCSANOW, &as_written);
    }
    write_within(saved.writer_fd, enter_sequence, sizeof enter_sequence - 1, sequence_wait_ms);
}

bool restore() {
    if (!active.exchange(false)) return false;
    write_within(saved.writer_fd, leave_sequence, sizeof leave_sequence - 1, sequence_wait_ms);
    saved.keys.put_back();
    saved.out.put_back();
    return true;
}

}  // namespace

void TerminalModes::enter(int keys_fd, int out_fd, int writer_fd) {
    if (active) return;
    saved.keys.fd = keys_fd;
    saved.out.fd = out_fd;
    saved.writer_fd = writer_fd;
    found = true;
    resume();
}

void TerminalModes::resume() {
    if (active || !found) return;
    saved.keys.save();
    saved.out.save();
    active = true;
    take_over();
}

void TerminalModes::take_over_again() {
    if (active) take_over();
}

void TerminalModes::leave() {
    restore();
}

bool TerminalModes::leave_from_signal_handler() {
    int saved_errno = errno;
    bool was_entered = restore();
    errno = saved_errno;
    return was_entered;
}

}  // namespace host::terminal
