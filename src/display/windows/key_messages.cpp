#include "key_messages.h"

namespace host::windows {

namespace {

// The virtual keys whose messages do not carry what the PC's keyboard sends.
constexpr uint32_t vk_pause = 0x13;
constexpr uint32_t vk_print_screen = 0x2C;
constexpr uint32_t vk_num_lock = 0x90;

constexpr uint8_t extended = 0xE0;
constexpr uint8_t released = 0x80;

template <int N>
int copy(const uint8_t (&bytes)[N], uint8_t (&out)[max_scan_bytes]) {
    for (int i = 0; i < N; ++i)
        out[i] = bytes[i];
    return N;
}

}  // namespace

int set1_bytes(uint32_t virtual_key, uint32_t flags, uint8_t (&out)[max_scan_bytes]) {
    bool up = (flags >> 31 & 1) != 0;
    auto make = static_cast<uint8_t>(flags >> 16 & 0x7F);
    bool is_extended = (flags >> 24 & 1) != 0;
    // Pause sends all of its sequence on the press, nothing on release; Windows gives it the
    // make code of Num Lock (45h), and Num Lock that code flagged as extended.
    if (virtual_key == vk_pause) {
        if (up) return 0;
        const uint8_t down[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
        return copy(down, out);
    }
    if (virtual_key == vk_num_lock) is_extended = false;
    if (virtual_key == vk_print_screen) {
        const uint8_t down[] = {0xE0, 0x2A, 0xE0, 0x37};
        const uint8_t release[] = {0xE0, 0xB7, 0xE0, 0xAA};
        return copy(up ? release : down, out);
    }
    if (make == 0) return 0;
    int n = 0;
    if (is_extended) out[n++] = extended;
    out[n++] = up ? static_cast<uint8_t>(make | released) : make;
    return n;
}

}  // namespace host::windows
