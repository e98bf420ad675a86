// The signals that stop a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows SIGINT, SIGTERM and
// SIGBREAK, Ctrl+Break): noted, and they interrupt
// whatever waits meanwhile (an open of a FIFO nobody reads, a write to a full pipe), so the run
// ends within a moment and its outputs are removed, not left half-written.
#pragma once

#include <exception>

namespace capture {

// From now on, each of them notes itself and calls `stop` (async-signal-safe work only).
void catch_stop_signals(void (*stop)());
// The signal that stopped the run; 0 while none has.
int stop_signal();
// "SIGINT" ...
const char* signal_name(int signal_number);

// Thrown where an output was waiting when a stop signal came.
class Interrupted : public std::exception {
  public:
    const char* what() const noexcept override { return "interrupted"; }
};

// After a wait that `errno` EINTR ended: throws Interrupted if a stop signal came, else the
// wait may go on.
void stop_if_signalled();

}  // namespace capture
