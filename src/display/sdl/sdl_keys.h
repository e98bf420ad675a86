// The PC's keys by their place on the keyboard, as SDL names the places.
#pragma once

#include <SDL_scancode.h>

#include "pc_keys.h"

namespace host::sdl {

// The PC's key at the place of `key`; no key where a PC keyboard has none.
desktop::PcKey pc_key(SDL_Scancode key);

}  // namespace host::sdl
