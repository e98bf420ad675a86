#include "quit_signals.h"

#include <csignal>

namespace intro_app {

namespace {

volatile std::sig_atomic_t signalled = 0;
volatile std::sig_atomic_t begun = 0;

// Only notes the signal: the show's thread turns it into Esc at the next retrace. One that
// comes once the fade has begun takes its default course, so the program ends at once, as
// killed by it.
void on_quit_signal(int signal_number) {
    if (begun) {
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    signalled = 1;
}

}  // namespace

void catch_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool quit_signalled() {
    return signalled != 0;
}

void quit_begun() {
    begun = 1;
}

}  // namespace intro_app
