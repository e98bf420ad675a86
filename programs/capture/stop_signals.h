// The signals that stop a capture: its outputs are then removed, not left half-written.
#pragma once

namespace capture {

// From now on `handler` is called for each of the signals that stop a run (SIGINT, SIGTERM,
// SIGHUP and SIGQUIT; on Windows SIGINT, SIGTERM and SIGBREAK, Ctrl+Break). An output that
// cannot be written, a file grown past its limit or a pipe whose reader has gone, is no signal
// but a write that fails, said like any other.
void catch_stop_signals(void (*handler)(int));

// "SIGINT", ...: the name of one of those signals.
const char* signal_name(int signal_number);

}  // namespace capture
