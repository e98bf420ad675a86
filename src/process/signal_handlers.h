// The one way the programs install their signal handlers (intro's quit signals, intro-capture's
// stop signals): each program keeps its own list of signals and what its handler does.
#pragma once

#include <span>

namespace host {

// What becomes of a system call that a caught signal interrupts: it goes on (restarted), or
// it returns EINTR (interrupted), so that whatever waits (an open of a FIFO nobody reads, a
// write to a full pipe) gives up at once.
enum class SystemCalls : bool { restarted, interrupted };

// From now on `handler` runs for each of `signals` (async-signal-safe work only), with no other
// signal blocked meanwhile. On Windows, which puts a signal's default back before each handler
// runs, the handler is put back each time too, and system calls are never restarted.
void catch_signals(std::span<const int> signals, void (*handler)(int), SystemCalls calls);

// From a handler: the signal's default course, so that the program ends as killed by it (exit
// status 128 + the signal's number).
void end_as_killed_by(int signal_number);

}  // namespace host
