#include "paced_screen.h"

#include <cstdio>
#include <string>

namespace intro_app {

void PacedScreen::open() {
    screen_.open();
    if (chosen_) return;  // chosen once, for the whole show
    chosen_ = true;
    std::string note;
    choice_ = host::choose_pace(setting_, screen_.refresh_rate(), note);
    if (!note.empty()) std::fprintf(stderr, "intro: %s\n", note.c_str());
    if (choice_.pace == host::Pace::display) {
        screen_.pace_by_refresh(choice_.refreshes);
        clock_.follow_display();
    }
}

}  // namespace intro_app
