#include "stop_signals.h"

#include <csignal>

namespace capture {

namespace {

volatile std::sig_atomic_t stopped_by = 0;
void (*volatile stop_hook)() = nullptr;

struct StopSignal {
    int number;
    const char* name;
};
#ifdef _WIN32
// Ctrl+C, and Ctrl+Break or the console window closed.
constexpr StopSignal stop_signals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGBREAK, "SIGBREAK"}};
#else
constexpr StopSignal stop_signals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
#endif

void on_signal(int signal_number) {
#ifdef _WIN32
    std::signal(signal_number, on_signal);  // Windows puts the default back each time
#endif
    stopped_by = signal_number;
    if (auto stop = stop_hook) stop();
}

}  // namespace

void catch_stop_signals(void (*stop)()) {
    stop_hook = stop;
#ifdef _WIN32
    for (const auto& signal : stop_signals)
        std::signal(signal.number, on_signal);
#else
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // not restarted: an open or a write that waits returns EINTR
    for (const auto& signal : stop_signals)
        sigaction(signal.number, &action, nullptr);
#endif
}

int stop_signal() {
    return stopped_by;
}

const char* signal_name(int signal_number) {
    for (const auto& signal : stop_signals) {
        if (signal.number == signal_number) return signal.name;
    }
    return "a signal";
}

void stop_if_signalled() {
    if (stopped_by) throw Interrupted();
}

}  // namespace capture
