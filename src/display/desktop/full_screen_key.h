// Alt+Enter belongs to the window, as in DOSBox: it switches between full screen and a window,
// and the Enter key never reaches the PC, neither its press nor its repeats nor its release.
#pragma once

#include <cstdint>

#include "key_input.h"
#include "pc_keys.h"

namespace host::desktop {

class FullScreenKey {
  public:
    enum class Action { pass, keep, toggle };  // to the PC; kept from it; kept, and toggle

    // A key went down or up. `key` names it in the window system's own numbers (never 0),
    // `enter` says whether it is one of the Enter keys, `alt` whether an Alt key is held.
    Action on_key(uint32_t key, bool enter, bool pressed, bool alt);
    // The same, the key passed on to the PC as `pc_key` through `input`: true where the window
    // is to switch between full screen and a window.
    bool route(uint32_t key, bool enter, bool pressed, bool alt, PcKey pc_key,
               virtual_pc::Input& input);
    // The keyboard left the window: no key is held any more.
    void forget() { held_ = 0; }

  private:
    uint32_t held_ = 0;  // the Enter key held since it toggled, 0 for none
};

}  // namespace host::desktop
