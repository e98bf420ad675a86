// Keys as the Wayland compositor gives them (Linux input codes, by the key's place) in the
// names the SDL window uses for places, so both send a PC keyboard's bytes from one table.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace host::wayland {

// The place of the key with Linux input code `code`; SDL_SCANCODE_UNKNOWN for keys a PC
// keyboard does not have.
SDL_Scancode key_place(uint32_t code);

}  // namespace host::wayland
