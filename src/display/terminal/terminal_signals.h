// The signals that matter while the intro has the terminal: a resize, a suspend and the
// program going on after it, and those that end the program, after which the terminal must
// still be given back.
#pragma once

namespace host::terminal {

// From now on: SIGWINCH, SIGCONT and SIGTSTP (unless ignored) are noted, SIGTSTP and SIGCONT
// only by the thread that calls take_suspend_here() (the calling thread, and the threads it
// starts, hold them blocked until release_signals), so that each is taken in the order they
// came; SIGHUP and SIGQUIT call `end_suddenly`, then end the program as they would have; so
// do SIGINT and SIGTERM when the program leaves them to their default; a crash gives the
// terminal back and then takes its own course. Async-signal-safe work only in `end_suddenly`
// and `noted`, which is called after each resize, suspend or going on is noted (to wake the
// thread that takes them).
void take_signals(void (*end_suddenly)(), void (*noted)() = nullptr);
// Puts back what the signals did before.
void release_signals();

// Whether the terminal was resized since it was last asked (by take_resize); the first time
// after take_signals, always.
bool resize_pending();
bool take_resize();

// Whether SIGTSTP came (Ctrl+Z, or sent by the shell) since it was last asked: the terminal
// is to be given back and the program stopped. A SIGCONT since then takes it back: whatever
// stopped the program meanwhile (SIGTTOU in the background) was that stop.
bool suspend_pending();
// This thread is the one that takes SIGTSTP and SIGCONT, and stops the program.
void take_suspend_here();
bool take_suspend();
// Stops the program here, as SIGTSTP would have, and returns once it goes on (at once where
// its process group has no shell to continue it: the stop is dropped). Only on the thread that
// takes SIGTSTP.
void stop_here();
// Whether the program went on after a stop (SIGCONT) since it was last asked.
bool continued_pending();
bool take_continued();

}  // namespace host::terminal
