// The PC's key for a key message of Windows.
#pragma once

#include <cstdint>

#include "pc_keys.h"

namespace host::windows {

// The PC key of a WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP message, `virtual_key`
// its wParam and `flags` its lParam. Windows gives the key's set-1 make code (bits 16 to 23)
// and whether it is one of the extended keys (bit 24, the E0h prefix), so the key is known by
// its place, whatever the layout. None for a key without a scan code.
desktop::PcKey pc_key(uint32_t virtual_key, uint32_t flags);

// Bit 31 of a key message's lParam: the key was released.
constexpr bool released(uint32_t flags) {
    return (flags >> 31 & 1) != 0;
}
// Bit 29: an Alt key is held.
constexpr bool alt_held(uint32_t flags) {
    return (flags >> 29 & 1) != 0;
}

}  // namespace host::windows
