/*
 * Keeps the number of the last stop signal in a flag that the rest of the program polls. The
 * handler only stores it and calls the hook; the exception is thrown later, from ordinary code, by
 * stop_if_signalled().
 */
#include "stop_signals.h"

#include <csignal>
#include <iterator>

#include "signal_handlers.h"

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
    // Noted before the hook runs, so whatever the hook stops already finds the signal recorded.
    stopped_by = signal_number;
    if (auto stop = stop_hook) stop();
}

}  // namespace

void catch_stop_signals(void (*stop)()) {
    // Set before the handlers go in, so that the first signal finds it.
    stop_hook = stop;
    int numbers[std::size(stop_signals)];
    for (size_t i = 0; i < std::size(stop_signals); ++i)
        numbers[i] = stop_signals[i].number;
    // Not restarted: an open or a write that waits returns EINTR.
    host::catch_signals(numbers, on_signal, host::SystemCalls::interrupted);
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
