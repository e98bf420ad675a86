#include "command_line.h"

#include <charconv>
#include <cstdio>

#include "quoted.h"

namespace intro_app {

#ifdef _WIN32
// intro.exe: no screen saver of X11's there.
const char usage_text[] =
    "usage: intro [options]\n"
    "Shows the intro full screen, in real time; Esc ends it, Alt+Enter switches to a window.\n"
    "  --list-ways       list the ways to watch the show, in the order they are tried, and\n"
    "                    the one this machine would take\n"
    "  --help            show this text\n"
    "  --version         show the program's name and version\n"
    "Exit status: 0 when the show has ended, 1 when it could not be shown or the credit line\n"
    "not written, 2 for a bad argument or setting.\n";
#else
const char usage_text[] =
    "usage: intro [options]\n"
    "Shows the intro full screen, in real time; Esc ends it.\n"
    "  -root, --root     as a screen saver: draw into the window in XSCREENSAVER_WINDOW,\n"
    "                    or on the root window, until SIGTERM\n"
    "  -window-id ID     as a screen saver: draw into the X window ID (decimal or 0x hex)\n"
    "  --list-ways       list the ways to watch the show, in the order they are tried, and\n"
    "                    the one this machine would take (INTRO_WINDOW_PATH takes each name)\n"
    "  --help            show this text\n"
    "  --version         show the program's name and version\n"
    "Exit status: 0 when the show has ended, 1 when it could not be shown or the credit line\n"
    "not written, 2 for a bad argument or setting; 128+N when signal N ended it at once\n"
    "(129 SIGHUP, 131 SIGQUIT, 130 or 143 for a second SIGINT or SIGTERM).\n";
#endif

const char version_text[] = "intro " INTRO_VERSION "\n";

std::optional<uint32_t> parse_window_id(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t id = 0;
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (error != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
    return id;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    auto fail = [&](std::string why) {
        line.action = CommandLine::Action::bad;
        line.error = std::move(why);
        return line;
    };
    bool help = false, version = false, list_ways = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--list-ways") {
            list_ways = true;
        } else if (arg == "-root" || arg == "--root") {
            line.root = true;
        } else if (arg == "-window-id" || arg == "--window-id") {
            if (i + 1 >= argc) return fail(std::string(arg) + " needs a window id");
            std::string_view value = argv[++i];
            line.window_id = parse_window_id(value);
            if (!line.window_id) {
                return fail(std::string(arg) + " takes a window id (decimal or 0x hex), not " +
                            host::quoted(value));
            }
        } else {
            return fail("unknown argument " + host::quoted(arg));
        }
    }
    if (help) {
        line.action = CommandLine::Action::usage;
    } else if (version) {
        line.action = CommandLine::Action::version;
    } else if (list_ways) {
        line.action = CommandLine::Action::list_ways;
    }
    return line;
}

std::optional<uint32_t> saver_window(const CommandLine& command_line, const char* saver_window,
                                     std::string& error) {
    if (command_line.window_id) return command_line.window_id;
    if (!saver_window || !saver_window[0]) return 0;
    if (auto id = parse_window_id(saver_window)) return id;
    error = "XSCREENSAVER_WINDOW is " + host::quoted(saver_window) + ", not a window id";
    return std::nullopt;
}

std::optional<int> answer(const CommandLine& command_line) {
    switch (command_line.action) {
        case CommandLine::Action::show:
        case CommandLine::Action::list_ways:
            return std::nullopt;
        case CommandLine::Action::bad:
            std::fprintf(stderr, "intro: %s\n%s", command_line.error.c_str(), usage_text);
            return 2;
        case CommandLine::Action::usage:
        case CommandLine::Action::version:
            break;
    }
    bool usage = command_line.action == CommandLine::Action::usage;
    if (std::fputs(usage ? usage_text : version_text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs("intro: cannot write standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace intro_app
