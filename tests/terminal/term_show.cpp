// A test aid: the intro on the wall-clock virtual PC, shown in this terminal.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "clock.h"
#include "driver.h"
#include "terminal_display.h"
#include "virtual_pc.h"

namespace {

class StdoutConsole final : public host::Console {
  public:
    void write(const char* bytes, size_t count) override {
        std::fwrite(bytes, 1, count, stdout);
        std::fflush(stdout);
    }
};

volatile sig_atomic_t quit_signals = 0;

// The first signal only sets the flag, and Relay turns it into Esc at the next frame. A second one
// does not wait for the show: it gives the terminal up, restores the default action and raises the
// signal again, so the parent sees a death by that signal.
void on_quit_signal(int signal_number) {
    if (!quit_signals) {
        quit_signals = 1;
        return;
    }
    host::terminal::TerminalDisplay::end_suddenly();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

struct Keys final : host::Input {
    // Must be set before a key or a frame arrives, since key() and Relay::present use it
    // unchecked.
    host::VirtualPc* machine = nullptr;
    std::atomic<bool> quitting = false;
    void key(uint8_t code) override { machine->post_key(code); }
    void quit() override { quitting = true; }
};

// Presses Esc at every retrace once a signal asked the show to end.
struct Relay final : host::Display {
    host::Display* screen = nullptr;
    Keys* keys = nullptr;
    void open() override { screen->open(); }
    void close() override { screen->close(); }
    void present(const host::Frame& frame) override {
        screen->present(frame);
        // Repeated for each frame while the request stands, so an Esc the program misses is
        // followed by another.
        if (quit_signals || keys->quitting) keys->machine->post_key(intro::esc_make_code);
    }
};

}  // namespace

int main() {
    for (int signal_number : {SIGINT, SIGTERM})
        signal(signal_number, on_quit_signal);
    Keys keys;
    auto screen =
        host::terminal::open_terminal(keys, {intro::exit_message, sizeof intro::exit_message - 1});
    if (!screen) {
        std::fputs("term-show: stdout is not a terminal\n", stderr);
        return 1;
    }
    host::WallClock clock;
    Relay relay;
    relay.screen = screen.get();
    relay.keys = &keys;
    StdoutConsole console;
    // Declared last and so destroyed first, while the clock, relay and console it was given still
    // exist.
    host::VirtualPc machine(clock, relay, console);
    keys.machine = &machine;
    auto result = machine.run(intro::intro_main);
    return result.terminated ? result.return_code : 1;
}
