// The palette that mode 13h loads into the DAC.
#pragma once

#include <stdint.h>

namespace virtual_pc {

// R, G, B of registers 0 to 255, 6 bits a component.
extern const uint8_t default_palette[768];

}  // namespace virtual_pc
