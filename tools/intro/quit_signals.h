// SIGINT and SIGTERM end the show as Esc does; a second one ends the program at once.
#pragma once

namespace intro_app {

void catch_quit_signals();
// Called in the handler of the second signal, just before the program ends: async-signal-safe
// work only, such as giving a terminal back.
void before_sudden_end(void (*hook)());
// Whether SIGINT or SIGTERM has come.
bool quit_signalled();

}  // namespace intro_app
