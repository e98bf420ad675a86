#include "stop_signals.h"

#include <csignal>

namespace capture {

namespace {

struct StopSignal {
    int number;
    const char* name;
};
constexpr StopSignal stop_signals[] = {
#ifdef _WIN32
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGBREAK, "SIGBREAK"}};
#else
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
#endif

}  // namespace

void catch_stop_signals(void (*handler)(int)) {
#ifdef _WIN32
    for (const auto& stop : stop_signals)
        std::signal(stop.number, handler);
#else
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto& stop : stop_signals)
        sigaction(stop.number, &action, nullptr);
    // A file grown past the limit (ulimit -f) fails to write, with EFBIG, and a pipe whose
    // reader has gone with EPIPE: each is removed and said like any output that cannot be
    // written, rather than the program being killed over it with its other files half-written.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

const char* signal_name(int signal_number) {
    for (const auto& stop : stop_signals) {
        if (stop.number == signal_number) return stop.name;
    }
    return "a signal";
}

}  // namespace capture
