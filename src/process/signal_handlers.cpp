#include "signal_handlers.h"

#include <csignal>

namespace host {

#ifdef _WIN32

namespace {

// Windows' signals are few and small numbers (SIGBREAK, the largest, is 21).
constexpr int most_signals = 32;
void (*volatile handlers[most_signals])(int) = {};

void put_back_then_handle(int signal_number) {
    std::signal(signal_number, put_back_then_handle);
    if (auto handler = handlers[signal_number]) handler(signal_number);
}

}  // namespace

void catch_signals(std::span<const int> signals, void (*handler)(int), SystemCalls) {
    for (int signal_number : signals) {
        if (signal_number <= 0 || signal_number >= most_signals) continue;
        handlers[signal_number] = handler;
        std::signal(signal_number, put_back_then_handle);
    }
}

#else

void catch_signals(std::span<const int> signals, void (*handler)(int), SystemCalls calls) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = calls == SystemCalls::restarted ? SA_RESTART : 0;
    for (int signal_number : signals)
        sigaction(signal_number, &action, nullptr);
}

#endif

void end_as_killed_by(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace host
