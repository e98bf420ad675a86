#include "full_screen_key.h"

namespace host::desktop {

FullScreenKey::Action FullScreenKey::on_key(uint32_t key, bool enter, bool pressed, bool alt) {
    if (enter && pressed && alt) {
        bool repeat = held_ == key;
        held_ = key;
        return repeat ? Action::keep : Action::toggle;
    }
    if (key == held_) {
        if (!pressed) held_ = 0;
        return Action::keep;
    }
    return Action::pass;
}

bool FullScreenKey::route(uint32_t key, bool enter, bool pressed, bool alt, PcKey pc_key,
                          virtual_pc::Input& input) {
    Action action = on_key(key, enter, pressed, alt);
    if (action == Action::pass) send_key(pc_key, pressed, input);
    return action == Action::toggle;
}

}  // namespace host::desktop
