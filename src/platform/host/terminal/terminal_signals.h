// The signals that matter while the intro has the terminal: a resize, and those that end the
// program, after which the terminal must still be given back.
#pragma once

namespace host::terminal {

// From now on: SIGWINCH is noted; SIGHUP and SIGQUIT call `end_suddenly`, then end the program
// as they would have; so do SIGINT and SIGTERM when the program leaves them to their default;
// a crash gives the terminal back and then takes its own course. Async-signal-safe work only
// in `end_suddenly`.
void take_signals(void (*end_suddenly)());
// Puts back what the signals did before.
void release_signals();

// Whether the terminal was resized since it was last asked (by take_resize); the first time
// after take_signals, always.
bool resize_pending();
bool take_resize();

}  // namespace host::terminal
