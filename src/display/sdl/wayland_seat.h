// Whether the Wayland compositor offers a seat (a keyboard, a pointer): SDL's Wayland driver
// cannot start without one (SDL 2.26 crashes in it), so it is not tried where there is none.
#pragma once

namespace host::sdl {

// Asked of the compositor WAYLAND_DISPLAY names, once its socket answers; true where it
// cannot be asked (SDL then says why itself).
bool wayland_offers_a_seat();

}  // namespace host::sdl
