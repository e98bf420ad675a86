// SIGINT and SIGTERM end the show as Esc does; a second one ends the program at once.
#pragma once

namespace intro_app {

void catch_quit_signals();
// Whether SIGINT or SIGTERM has come.
bool quit_signalled();

}  // namespace intro_app
