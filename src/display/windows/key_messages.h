// Windows' key messages as a PC keyboard sends them: scan code set 1.
#pragma once

#include <cstdint>

namespace host::windows {

// The longest sequence a key sends: Pause, E1 1D 45 E1 9D C5.
inline constexpr int max_scan_bytes = 6;

// The bytes a PC keyboard sends for the key of a WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or
// WM_SYSKEYUP message, `virtual_key` its wParam and `flags` its lParam: Windows gives the key's
// set-1 make code (bits 16 to 23) and whether it is an extended key (bit 24, the E0h prefix),
// so the key is known by its place, whatever the layout; bit 31 says it was released (the make
// code OR 80h). Returns how many bytes were written to `out`, 0 for a key without a scan code.
int set1_bytes(uint32_t virtual_key, uint32_t flags, uint8_t (&out)[max_scan_bytes]);

// Bit 30 of a key message's lParam: the key was down before, the message a repeat.
constexpr bool repeated(uint32_t flags) {
    return (flags >> 30 & 1) != 0;
}

}  // namespace host::windows
