#include "paced_screen.h"

#include <cstdio>

#include "setting.h"

namespace intro_app {

virtual_pc::PaceSetting pace_setting() {
    return static_cast<virtual_pc::PaceSetting>(
        host::setting("INTRO_PACE", {"auto", "display", "vga"}));
}

namespace {
const host::CheckedSetting checked_pace{[] { pace_setting(); }};
}  // namespace

void PacedScreen::open() {
    screen_.open();
    if (chosen_) return;  // chosen once, for the whole show
    chosen_ = true;
    refresh_rate_at_open_ = screen_.refresh_rate();
    choice_ = virtual_pc::choose_pace(setting_, refresh_rate_at_open_);
    if (choice_.pace == virtual_pc::Pace::display) {
        screen_.pace_by_refresh(choice_.refreshes);
        clock_.follow_display();
    }
}

void PacedScreen::close() {
    screen_.close();
    if (!choice_.note) return;
    std::fprintf(stderr, "intro: %s\n", choice_.note);
    choice_.note = nullptr;
}

}  // namespace intro_app
