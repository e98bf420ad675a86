// The show in a window of its own on Windows, drawn with GDI: at start a borderless window over
// the whole monitor it opens on, the picture in the largest 4:3 area with black around it;
// Alt+Enter switches to a window with a frame and back.
#pragma once

#include <memory>
#include <string>

#include "key_input.h"
#include "window.h"

namespace host::windows {

// Makes the window, still hidden; mode 13h shows it. Empty, with `error` saying why in one
// line, where no window can be made. Keys and the close button go to `input`, read as each
// frame is presented. Before the window is made, the program becomes aware of the monitors'
// scales: it draws in the monitor's own pixels, at whatever scale the desktop is set to and on
// each monitor it moves to, where Windows offers that (the calls looked up as the program runs,
// as older Windows and Wine lack some of them).
std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input, std::string& error);

}  // namespace host::windows
