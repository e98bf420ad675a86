// Where a display back end sends what the person in front of it does.
#pragma once

#include <cstdint>

namespace virtual_pc {

class Input {
  public:
    virtual ~Input() = default;
    // One byte of PC scan code set 1, as the keyboard controller would receive it.
    virtual void key(uint8_t scan_code) = 0;
    // The person closed the window: the show ends as if Esc were pressed.
    virtual void quit() = 0;
};

}  // namespace virtual_pc
