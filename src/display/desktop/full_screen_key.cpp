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

}  // namespace host::desktop
