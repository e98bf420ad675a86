#include "key_presses.h"

namespace host::terminal {

namespace {

constexpr uint8_t esc_make = 0x01;
constexpr uint8_t extended_prefix = 0xE0;
constexpr uint8_t break_bit = 0x80;

}  // namespace

void KeyPresses::press(const KeyEvent& event) {
    if (esc_pressed_ || (event.kind != KeyEvent::key && event.kind != KeyEvent::esc)) return;
    release();
    if (event.kind == KeyEvent::esc) {
        esc_pressed_ = true;  // and held to the end
        input_.key(esc_make);
        return;
    }
    if (event.extended) input_.key(extended_prefix);
    input_.key(event.scan_code);
    held_ = event;
}

void KeyPresses::release() {
    if (!holding()) return;
    if (held_.extended) input_.key(extended_prefix);
    input_.key(static_cast<uint8_t>(held_.scan_code | break_bit));
    held_ = {};
}

}  // namespace host::terminal
