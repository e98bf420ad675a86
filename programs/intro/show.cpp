#include "show.h"

#include <cstring>

#include "driver.h"
#include "quit_signals.h"

namespace intro_app {

Show::Show(virtual_pc::Clock& clock, Ending ending)
    : ending_(ending), machine_(clock, relay_, console_) {}

void Show::Relay::present(const virtual_pc::Frame& frame) {
    screen->present(frame);  // reads the keys that came since the last frame
    if (show_.ending_ == Ending::at_once) {
        if (show_.quit_ || quit_signalled()) {
            show_.stopped_ = true;
            show_.machine_.request_stop();
        }
        return;
    }
    if (quit_signalled()) {
        if (pressed_for_signal_) quit_begun();  // latched at this retrace: the fade begins
        pressed_for_signal_ = true;
    }
    // Esc last, so that no other key event covers it before the next retrace latches it.
    if (show_.quit_ || quit_signalled()) show_.machine_.post_key(intro::esc_make_code);
}

int Show::run(virtual_pc::Display& screen) {
    relay_.screen = &screen;
    auto result = machine_.run(intro::intro_main);
    if (console_.error != 0) {
        std::fprintf(stderr, "intro: cannot write the credit line to standard output: %s\n",
                     std::strerror(console_.error));
        return 1;
    }
    if (stopped_) return 0;
    return result.terminated ? result.return_code : 1;
}

}  // namespace intro_app
