// Every way the show can be watched, and the one place that chooses among them: a table of the
// ways in the order they are tried (ways_to_watch_table.cpp; `intro --list-ways` prints it), each
// with its name, what it needs and how it opens (the intro's own Wayland client, SDL's window
// with one of its presenters, the terminal with one of its pictures; on Windows, Windows' own
// window), tried in turn by one loop: the first that opens shows the show. Over SSH, where no
// display is named, the terminal's ways come first: a compositor's socket in the runtime folder
// is the desktop of someone at the machine, not the screen of the one who logged in.
//
// INTRO_WINDOW_PATH names the ways to try: auto (or unset) each in turn, where what it needs is
// there; a way's name that way alone of the window's ways, whatever the environment says
// (the terminal's ways still after it), or that one alone of the terminal's, and no window.
// The names of old stay: surface (x11-render to sdl-surface), renderer (sdl-renderer) and
// terminal (kitty to ascii). Any other value is a host::BadSetting naming them all, before
// anything opens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "key_input.h"
#include "video_out.h"
#include "window.h"

namespace host {

// The show's window on the desktop: the first of the window's ways that opens. Empty, with
// `error` saying in one line why, where none does.
std::unique_ptr<desktop::Window> open_desktop_window(virtual_pc::Input& input, std::string& error);

// The screen the show goes to: a window on the desktop where one can be opened (after the
// terminal, in an SSH session that names no display); otherwise the terminal the intro was
// started from (over SSH, on a console, in tmux), which prints `farewell` itself where the show
// ends suddenly. `on_terminal` says which it was, `note` why the terminal was taken where a
// display was named; empty, with `error` saying why, where there is neither.
std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input,
                                                 std::string_view farewell, bool& on_terminal,
                                                 std::string& note, std::string& error);

#ifndef _WIN32
// As a screen saver: the X window `id` (0: the root window) lent by another program, drawn by
// the first of the ways that can draw into such a window (x11-render, x11-shared, sdl-surface).
std::unique_ptr<desktop::Window> open_lent_window(virtual_pc::Input& input, uint32_t id,
                                                  std::string& error);

// For a signal handler about to end the program, once the show is on the terminal: gives the
// terminal back and prints the farewell (async-signal-safe).
void end_terminal_suddenly();
#endif

// intro --list-ways: every way in the order tried, one a line, its name first, then whether it
// would be tried here and, if not, why; then the one that would be chosen. Decided from the
// environment and by asking the displays what they have (the X server, the compositor's
// socket, SDL's video), no window opened and the terminal not taken over. False where `out`
// could not be written.
bool list_ways(std::FILE* out);

}  // namespace host
