// The ways to watch on Windows (ways_to_watch.h): one, Windows' own window, drawn with GDI;
// there is no terminal to fall back on.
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

bool list_ways(std::FILE* out) {
    return std::fputs(
               "windows       tried: Windows' own window, drawn with GDI\n"
               "chosen: windows, the only way on Windows\n",
               out) >= 0 &&
           std::fflush(out) == 0;
}

}  // namespace host
