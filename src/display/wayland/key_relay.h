// The keyboard as the compositor tells of it, passed on to the PC: each key by its place as
// scan code set 1 bytes; Alt+Enter kept for the window; every key held let go when the
// keyboard leaves the window.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>

#include "full_screen_key.h"
#include "key_input.h"

namespace host::wayland {

class KeyRelay {
  public:
    // `toggle_full_screen` is called for Alt+Enter.
    KeyRelay(virtual_pc::Input& input, std::function<void()> toggle_full_screen)
        : input_(input), toggle_full_screen_(std::move(toggle_full_screen)) {}

    // A key (Linux input code) went down or up.
    void key(uint32_t code, bool pressed);
    // The keyboard went to another window, or is gone.
    void leave();

  private:
    void send(uint32_t code, bool pressed);

    virtual_pc::Input& input_;
    std::function<void()> toggle_full_screen_;
    std::bitset<256> held_;  // keys whose press reached the PC
    desktop::FullScreenKey full_screen_key_;
};

}  // namespace host::wayland
