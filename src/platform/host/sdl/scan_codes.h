// Host keys as a PC keyboard sends them: scan code set 1.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace host::sdl {

// The longest sequence a key sends: Pause, E1 1D 45 E1 9D C5.
inline constexpr int max_scan_bytes = 6;

// The bytes a PC keyboard sends when `key` goes down (`pressed`) or up: the make code, or
// the make code OR 80h on release; extended keys are prefixed with E0h. Returns how many bytes
// were written to `out`, 0 for keys a PC keyboard does not have.
int set1_bytes(SDL_Scancode key, bool pressed, uint8_t (&out)[max_scan_bytes]);

}  // namespace host::sdl
