// The command line of intro. Like the original the show itself takes no arguments; the screen
// saver's (XScreenSaver's conventions for its display programs) name the window to draw into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace intro_app {

struct CommandLine {
    enum class Action { show, usage, version, list_ways, bad };
    Action action = Action::show;
    // -root / --root: the window in XSCREENSAVER_WINDOW, or the screen's root window.
    bool root = false;
    // -window-id ID: that window; it wins over -root.
    std::optional<uint32_t> window_id;
    std::string error;  // for `bad`: what is wrong, one line
};

CommandLine parse_command_line(int argc, const char* const* argv);

// An X window id as XScreenSaver writes them: decimal, or hex after 0x. Never 0.
std::optional<uint32_t> parse_window_id(std::string_view text);

// The window the screen saver's show goes into: the one named, else the one in `saver_window`
// (XSCREENSAVER_WINDOW, may be null), else 0 for the root window. Empty, with `error` saying
// why, where the variable holds no window id.
std::optional<uint32_t> saver_window(const CommandLine& command_line, const char* saver_window,
                                     std::string& error);

// Answers --help, --version and a bad command line on stdout or stderr: the exit code, or
// nothing where the show is to run, or the ways to watch listed (--list-ways, which the
// program answers itself: ways_to_watch.h).
std::optional<int> answer(const CommandLine& command_line);

extern const char usage_text[];
extern const char version_text[];  // the program's name and version, one line

}  // namespace intro_app
