// The show as Windows' screen saver (intro.scr): over every monitor, or inside the small
// preview of the screen saver's settings dialog.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "key_input.h"
#include "window.h"

namespace host::windows {

// The show itself (/s): a window on top of all others over the whole virtual screen, each
// monitor's picture in its own 4:3 area, no mouse pointer. A key, a mouse button, the mouse
// moved more than a few pixels from where it was at the start, or another program coming to
// the front end it (input.quit()); no key reaches the virtual PC.
std::unique_ptr<desktop::Window> open_saver_window(virtual_pc::Input& input, std::string& error);

// The preview (/p HWND): a child window filling `parent`'s client area, the picture in its 4:3
// area. It takes no input; when `parent` goes away, input.quit().
std::unique_ptr<desktop::Window> open_preview_window(virtual_pc::Input& input, HWND parent,
                                                     std::string& error);

}  // namespace host::windows
