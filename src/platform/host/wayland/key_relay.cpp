#include "key_relay.h"

#include <linux/input-event-codes.h>

#include "evdev_keys.h"
#include "scan_codes.h"

namespace host::wayland {

void KeyRelay::key(uint32_t code, bool pressed) {
    // Alt+Enter belongs to the window, as in DOSBox: the Enter key never reaches the PC.
    bool enter = code == KEY_ENTER || code == KEY_KPENTER;
    bool alt = held_[KEY_LEFTALT] || held_[KEY_RIGHTALT];
    if (enter && pressed && alt) {
        if (toggle_key_ != code) toggle_full_screen_();
        toggle_key_ = code;
        return;
    }
    if (code == toggle_key_) {
        if (!pressed) toggle_key_ = 0;
        return;
    }
    send(code, pressed);
}

// Only keys pressed in the window are let go in it: one already down when the keyboard came
// sends nothing when it comes up.
void KeyRelay::send(uint32_t code, bool pressed) {
    if (code >= held_.size() || (!pressed && !held_[code])) return;
    uint8_t bytes[sdl::max_scan_bytes];
    int count = sdl::set1_bytes(key_place(code), pressed, bytes);
    if (count == 0) return;
    held_[code] = pressed;
    for (int i = 0; i < count; ++i)
        input_.key(bytes[i]);
}

// So that no key stays down for ever, as the PC would see it.
void KeyRelay::leave() {
    for (uint32_t code = 0; code < held_.size(); ++code) {
        if (held_[code]) send(code, false);
    }
    toggle_key_ = 0;
}

}  // namespace host::wayland
