/*
 * Opens a short-lived connection of its own to the compositor and notes in one bool, set from the
 * registry's callback, whether a seat is among the globals announced.
 */
#include "wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace host::sdl {

namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

}  // namespace

bool wayland_offers_a_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return true;
    bool seat = false, asked = false;
    if (wl_registry* registry = wl_display_get_registry(display)) {
        wl_registry_add_listener(registry, &registry_listener, &seat);
        // The globals are announced before the roundtrip's reply, so once it returns without
        // error, `seat` is final.
        asked = wl_display_roundtrip(display) >= 0;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return seat || !asked;
}

}  // namespace host::sdl
