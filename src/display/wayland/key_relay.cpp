#include "key_relay.h"

#include <linux/input-event-codes.h>

#include "linux_keys.h"

namespace host::wayland {

void KeyRelay::key(uint32_t code, bool pressed) {
    bool enter = code == KEY_ENTER || code == KEY_KPENTER;
    bool alt = held_[KEY_LEFTALT] || held_[KEY_RIGHTALT];
    switch (full_screen_key_.on_key(code, enter, pressed, alt)) {
        case desktop::FullScreenKey::Action::toggle:
            toggle_full_screen_();
            return;
        case desktop::FullScreenKey::Action::keep:
            return;
        case desktop::FullScreenKey::Action::pass:
            send(code, pressed);
            return;
    }
}

// Only keys pressed in the window are let go in it: one already down when the keyboard came
// sends nothing when it comes up.
void KeyRelay::send(uint32_t code, bool pressed) {
    if (code >= held_.size() || (!pressed && !held_[code])) return;
    uint8_t bytes[desktop::max_scan_bytes];
    int count = desktop::set1_bytes(pc_key(code), pressed, bytes);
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
    full_screen_key_.forget();
}

}  // namespace host::wayland
