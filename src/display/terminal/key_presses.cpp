#include "key_presses.h"

#include "pc_keyboard.h"

namespace host::terminal {

namespace {

constexpr keyboard::PcKey esc_key = keyboard::plain_key(0x01);

keyboard::PcKey pc_key(const KeyEvent& event) {
    return event.extended ? keyboard::extended_key(event.scan_code)
                          : keyboard::plain_key(event.scan_code);
}

}  // namespace

void KeyPresses::press(const KeyEvent& event) {
    if (esc_pressed_ || (event.kind != KeyEvent::key && event.kind != KeyEvent::esc)) return;
    release();
    if (event.kind == KeyEvent::esc) {
        esc_pressed_ = true;  // and held to the end
        keyboard::send_key(esc_key, true, input_);
        return;
    }
    keyboard::send_key(pc_key(event), true, input_);
    held_ = event;
}

void KeyPresses::release() {
    if (!holding()) return;
    keyboard::send_key(pc_key(held_), false, input_);
    held_ = {};
}

}  // namespace host::terminal
