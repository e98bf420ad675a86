// intro.scr: the show as Windows' screen saver. Windows starts it with /s for the show over
// every monitor, /p HWND for the preview in the settings dialog, and /c or nothing for its
// settings; it has none, and says so. See saver_command_line.h.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "paced_screen.h"
#include "parent_console.h"
#include "quit_signals.h"
#include "saver_command_line.h"
#include "saver_window.h"
#include "setting.h"
#include "show.h"

namespace {

using intro_app::SaverCommand;

HWND window_of(uint64_t number) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(number));
}

// The settings: none. A small box with the version and where the intro lives; Enter or Esc
// closes it.
void tell_of_no_settings(uint64_t owner) {
    HWND parent = owner && IsWindow(window_of(owner)) ? window_of(owner) : nullptr;
    MessageBoxW(parent,
                L"intro " INTRO_VERSION_W L"\r\n\r\n"
                L"This screen saver has no settings: a starfield and a text scroller, 70 frames "
                L"a second, on every monitor, until a key, a mouse button or the mouse moves."
                L"\r\n\r\n" INTRO_LINK_W,
                L"intro screen saver", MB_OK | MB_ICONINFORMATION);
}

// The show until it is ended, at once and with no fade: by whoever comes back to the computer
// (/s) or by the preview's window going away (/p).
int run_show(const SaverCommand& command) {
    virtual_pc::PaceSetting pace{};
    try {
        pace = intro_app::pace_setting();
    } catch (const host::BadSetting& error) {
        host::say_error(error.what());
        return 2;
    }
    intro_app::catch_quit_signals();
    virtual_pc::PacedClock clock;
    intro_app::Show show(clock, intro_app::Show::Ending::at_once);
    try {
        std::string error;
        std::unique_ptr<host::desktop::Window> screen =
            command.action == SaverCommand::Action::preview
                ? host::windows::open_preview_window(show, window_of(command.window), error)
                : host::windows::open_saver_window(show, error);
        if (!screen) {
            // The settings dialog's preview gone already: nobody to tell.
            if (command.action == SaverCommand::Action::preview) return 1;
            host::say_error(error);
            return 1;
        }
        intro_app::PacedScreen paced(*screen, clock, pace);
        return show.run(paced);
    } catch (const std::exception& error) {
        host::say_error(error.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::attach_parent_console();
    SaverCommand command = intro_app::parse_saver_command(argc, argv);
    switch (command.action) {
        case SaverCommand::Action::password:  // Windows 95's: nothing to do
            return 0;
        case SaverCommand::Action::settings:
            tell_of_no_settings(command.window);
            return 0;
        case SaverCommand::Action::bad:
            host::say_error(command.error);
            return 2;
        case SaverCommand::Action::show:
        case SaverCommand::Action::preview:
            break;
    }
    return run_show(command);
}
