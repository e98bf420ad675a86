// The keys a terminal reports, played into the PC's keyboard controller as scan code set 1. A
// terminal sends no key releases: each key's make code is followed by its break code when the
// key is released (a moment later, or as soon as the next key comes). Esc is pressed and held:
// its make code stays latched, however the keys fall between retraces, and nothing comes
// after it.
#pragma once

#include "key_decoder.h"
#include "key_input.h"

namespace host::terminal {

class KeyPresses {
  public:
    explicit KeyPresses(virtual_pc::Input& input) : input_(input) {}
    // A key (released first: the one held before it) or Esc; any other event is no key.
    void press(const KeyEvent& event);
    // The key held, if any.
    void release();
    bool holding() const { return held_.kind != KeyEvent::none; }

  private:
    virtual_pc::Input& input_;
    bool esc_pressed_ = false;
    KeyEvent held_;  // the key whose break code is still to come
};

}  // namespace host::terminal
