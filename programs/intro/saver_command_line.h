// The command line of intro.scr, as Windows starts a screen saver: /s for the show, /p HWND
// for the preview in the settings dialog, /c (or nothing) for its settings, /a for a password
// (old Windows). The letter in either case, after / or -; a window's number after a colon or
// as the next argument, in decimal.
#pragma once

#include <cstdint>
#include <string>

namespace intro_app {

struct SaverCommand {
    enum class Action { show, preview, settings, password, bad };
    Action action = Action::settings;
    // The preview's window for /p; for /c and /a the window to be the owner of what opens, or
    // 0 for none.
    uint64_t window = 0;
    std::string error;  // for `bad`: what is wrong, one line naming what is taken
};

SaverCommand parse_saver_command(int argc, const char* const* argv);

}  // namespace intro_app
