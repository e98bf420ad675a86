// A window that another program owns (XScreenSaver's, its preview, the root window), watched
// for its end: the owner may destroy it at any moment, and every request that names it fails
// from then on, reported as an X error whenever Xlib reads the server's answers.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace host::x11 {

// The window `id` (0: the root window) on a connection of our own: its id, or 0 with `error`
// saying why (no X display, no such window).
::Window find_window(uint32_t id, std::string& error);

// From now on X errors about `window` (and about the Render picture drawn on it, which the
// server frees with it) mean that the window has gone; any other goes to the handler that was
// there before.
void watch_window(::Window window);
// The handler that was there before, back again; where somebody else has put it back already
// (SDL does as it closes its connection), not `restore`.
void stop_watching(bool restore = true);
// Whether an error or `event` (DestroyNotify) said that the watched window has gone.
bool watched_window_gone();
void note_event(const XEvent& event);

// "0x1c00007"
std::string hex(uint32_t id);

}  // namespace host::x11
