#include "quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace intro_app {

namespace {

volatile std::sig_atomic_t signalled = 0;
volatile std::sig_atomic_t begun = 0;
void (*volatile sudden_end_hook)() = nullptr;

// Only notes the signal: the show's thread turns it into Esc at the next retrace. One that
// comes once the fade has begun takes its default course, so the program ends at once, as
// killed by it.
void on_quit_signal(int signal_number) {
#ifdef _WIN32
    std::signal(signal_number, on_quit_signal);  // Windows puts the default back each time
#endif
    if (begun) {
        if (auto hook = sudden_end_hook) hook();
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    signalled = 1;
}

}  // namespace

void catch_quit_signals() {
#ifdef _WIN32
    // Ctrl+C and Ctrl+Break in the console the show was started from.
    for (int signal_number : {SIGINT, SIGTERM, SIGBREAK})
        std::signal(signal_number, on_quit_signal);
#else
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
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
