// The show in a window of its own on Windows, drawn with GDI: at start a borderless window over
// the whole monitor it opens on, the picture in the largest 4:3 area with black around it;
// Alt+Enter switches to a window with a frame and back.
#pragma once

#include <memory>
#include <string>

#include "display.h"
#include "input.h"

namespace host::windows {

// Before any window is made: the program draws in the monitor's own pixels, at whatever scale
// its desktop is set to and on each monitor it moves to, where Windows offers that (looked up
// as the program runs, as older Windows and Wine lack some of the calls).
void become_dpi_aware();

// Makes the window, still hidden; mode 13h shows it. Empty, with `error` saying why in one
// line, where no window can be made. Keys and the close button go to `input`, read as each
// frame is presented.
std::unique_ptr<Display> open_window(Input& input, std::string& error);

}  // namespace host::windows
