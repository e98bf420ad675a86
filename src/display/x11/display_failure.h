// Why the X display that DISPLAY names cannot be opened: Xlib gives no reason of its own.
#pragma once

#include <string>

namespace host::x11 {

// "cannot connect to the X display :9 (DISPLAY): Connection refused"; empty where the display
// can be opened, or where DISPLAY names none.
std::string display_failure();

}  // namespace host::x11
