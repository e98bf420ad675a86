// SIGINT and SIGTERM end the show as Esc does; a second one, once the show has begun to end,
// ends the program at once.
#pragma once

namespace intro_app {

void catch_quit_signals();
// Called in the handler of a signal that ends the program at once, just before: async-signal-safe
// work only, such as giving a terminal back.
void before_sudden_end(void (*hook)());
// Whether SIGINT or SIGTERM has come.
bool quit_signalled();
// The Esc pressed for the signal has been latched: the fade begins. Signals before that are
// the same request again, as when `timeout` signals both the program and its process group.
void quit_begun();

}  // namespace intro_app
