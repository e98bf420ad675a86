// The ways to watch on Windows (ways_to_watch.h): Windows' own window, drawn with GDI; there is
// no terminal to fall back on.
#include "ways_to_watch.h"
#include "windows_window.h"

namespace host {

std::unique_ptr<desktop::Window> open_desktop_window(virtual_pc::Input& input, std::string& error) {
    return windows::open_window(input, error);
}

std::unique_ptr<virtual_pc::Display> open_screen(virtual_pc::Input& input,
                                                 std::string_view farewell, bool& on_terminal,
                                                 std::string& note, std::string& error) {
    (void)farewell;
    on_terminal = false;
    note.clear();
    std::string why;
    if (auto window = open_desktop_window(input, why)) return window;
    error = "no window to show the intro in: " + why;
    return nullptr;
}

}  // namespace host
