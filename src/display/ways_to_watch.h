// Every way the show can be watched, in the order they are tried: the first that opens shows
// it. A new way goes into this list, and into open_screen() below or the level that tries it.
//
//   way            where                           tried
//   wayland        wayland/wayland_window          a compositor is there: WAYLAND_DISPLAY names
//                                                  one, or a runtime folder without DISPLAY;
//                                                  not where SDL_VIDEODRIVER is set
//   x11-render     SDL's window (sdl/sdl_window),  on X11 with MIT-SHM, the server scaling with
//                  x11/render_scaler               Render exactly (render_sampling.h)
//   x11-shared     x11/shared_image_presenter      on X11 with MIT-SHM, the intro scaling into a
//                                                  shared image of its own
//   sdl-surface    sdl/surface_presenter           SDL gives the window a surface (on X11 first)
//   sdl-renderer   sdl/renderer_presenter          SDL has a renderer for the window (first where
//                                                  not on X11, which has no surface without one)
//   kitty          terminal/kitty_encoder          no window: the terminal says it shows kitty's
//                                                  graphics and its cell size in pixels
//   sixel          terminal/sixel_encoder          the terminal says it shows sixels, and its cell
//                                                  size
//   blocks         terminal/block_encoder          half blocks in UTF-8, 24-bit colour where the
//                                                  terminal has it (COLORTERM, terminfo's RGB),
//                                                  else 256 colours
//   ascii          terminal/block_encoder          the text is not UTF-8
//   windows        windows/windows_window          on Windows, the only way there
//                                                  (ways_to_watch_windows.cpp)
//
// INTRO_WINDOW_PATH=wayland, =surface or =renderer forces one way of drawing the window, with
// no fallback to another; INTRO_WINDOW_PATH=terminal asks for the terminal and nothing else.
// In an SSH session (SSH_CONNECTION or SSH_TTY) that names no display, the terminal is tried
// first: a compositor's socket in the runtime folder is the desktop of someone at the machine,
// not the screen of the one who logged in; INTRO_X11_SCALING=intro leaves x11-render out;
// INTRO_TERMINAL picks the terminal's way. A screen saver's window (-root, -window-id) is drawn by
// sdl/foreign_window through x11-render, x11-shared or sdl-surface, and nothing else.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "key_input.h"
#include "video_out.h"
#include "window.h"

namespace host {

// The show's window on the desktop: wayland, else SDL's window (x11-render to sdl-renderer).
// Empty, with `error` saying in one line why, where no window can be opened.
std::unique_ptr<desktop::Window> open_desktop_window(virtual_pc::Input& input, std::string& error);

// The screen the show goes to: a window on the desktop where one can be opened (after the
// terminal, in an SSH session that names no display); otherwise the terminal the intro was
// started from (over SSH, on a console, in tmux), which prints
// `farewell` itself where the show ends suddenly. `on_terminal` says which it was, `note` why
// the terminal was taken where a display was named; empty, with `error` saying why, where
// there is neither.
std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input,
                                                 std::string_view farewell, bool& on_terminal,
                                                 std::string& note, std::string& error);

}  // namespace host
