#include "terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "terminal_io.h"

namespace host::terminal {

namespace {

// One terminal per process: the state lives where a signal handler can reach it.
struct Saved {
    termios settings;
    bool has_settings;
    int settings_fd;
    int out_fd;
};
Saved saved;
std::atomic<bool> active = false;
static_assert(std::atomic<bool>::is_always_lock_free);

// Any sequence cut short ended (ST, for a picture's string) and abandoned (CAN), plain
// colours, cursor shown, main screen (which brings back the cursor's position).
constexpr char leave_sequence[] = "\x1b\\\x18\x1b[0m\x1b[?25h\x1b[?1049l";
// Alternate screen, cursor hidden.
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l";

bool restore() {
    if (!active.exchange(false)) return false;
    write_all(saved.out_fd, leave_sequence, sizeof leave_sequence - 1);
    // After the output above has reached the terminal.
    if (saved.has_settings) tcsetattr(saved.settings_fd, TCSADRAIN, &saved.settings);
    return true;
}

}  // namespace

void TerminalModes::enter(int in_fd, int out_fd) {
    if (active) return;
    // The output's settings matter too (no line feed may turn into CR LF), so with the input
    // redirected, the terminal is set through the output.
    saved.settings_fd = isatty(in_fd) ? in_fd : out_fd;
    saved.out_fd = out_fd;
    saved.has_settings = tcgetattr(saved.settings_fd, &saved.settings) == 0;
    active = true;
    if (saved.has_settings) {
        termios raw = saved.settings;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(saved.settings_fd, TCSANOW, &raw);
    }
    write_all(out_fd, enter_sequence, sizeof enter_sequence - 1);
}

void TerminalModes::leave() {
    restore();
}

bool TerminalModes::entered() const {
    return active;
}

bool TerminalModes::leave_from_signal_handler() {
    int saved_errno = errno;
    bool was_entered = restore();
    errno = saved_errno;
    return was_entered;
}

}  // namespace host::terminal
