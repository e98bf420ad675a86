#include "quit_signals.h"

#include <csignal>

#include "signal_handlers.h"

namespace intro_app {

namespace {

#ifdef _WIN32
// Ctrl+C and Ctrl+Break in the console the show was started from.
constexpr int quit_signals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int quit_signals[] = {SIGINT, SIGTERM};
#endif

volatile std::sig_atomic_t signalled = 0;
volatile std::sig_atomic_t begun = 0;
void (*volatile sudden_end_hook)() = nullptr;

// Only notes the signal: the show's thread turns it into Esc at the next retrace. One that
// comes once the fade has begun takes its default course, so the program ends at once, as
// killed by it.
void on_quit_signal(int signal_number) {
    if (begun) {
        if (auto hook = sudden_end_hook) hook();
        host::end_as_killed_by(signal_number);
        return;
    }
    signalled = 1;
}

}  // namespace

void catch_quit_signals() {
    host::catch_signals(quit_signals, on_quit_signal, host::SystemCalls::restarted);
}

void before_sudden_end(void (*hook)()) {
    sudden_end_hook = hook;
}

bool quit_signalled() {
    return signalled != 0;
}

void quit_begun() {
    begun = 1;
}

}  // namespace intro_app
