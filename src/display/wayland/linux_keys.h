// The PC's keys as Linux numbers them (its input codes, which a Wayland compositor gives): by
// the key's place, whatever the layout.
#pragma once

#include <cstdint>

#include "pc_keys.h"

namespace host::wayland {

// The PC's key with Linux input code `code`; no key where a PC keyboard has none.
desktop::PcKey pc_key(uint32_t code);

}  // namespace host::wayland
