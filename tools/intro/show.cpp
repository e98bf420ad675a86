#include "show.h"

#include "driver.h"
#include "quit_signals.h"

namespace intro_app {

Show::Show(host::Clock& clock) : machine_(clock, relay_, console_) {}

void Show::Relay::present(const host::Frame& frame) {
    screen->present(frame);  // reads the keys that came since the last frame
    if (quit_signalled()) {
        if (pressed_for_signal_) quit_begun();  // latched at this retrace: the fade begins
        pressed_for_signal_ = true;
    }
    // Esc last, so that no other key event covers it before the next retrace latches it.
    if (show_.quit_ || quit_signalled()) show_.machine_.post_key(intro::esc_make_code);
}

int Show::run(host::Display& screen) {
    relay_.screen = &screen;
    auto result = machine_.run(intro::intro_main);
    std::fflush(stdout);
    return result.terminated ? result.return_code : 1;
}

}  // namespace intro_app
