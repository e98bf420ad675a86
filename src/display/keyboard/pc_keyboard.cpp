/*
 * Builds a key's whole byte sequence in a small buffer, then hands it to the PC's input byte by
 * byte, in order.
 */
#include "pc_keyboard.h"

namespace host::keyboard {

namespace {

constexpr uint8_t extended = 0xE0;
constexpr uint8_t released = 0x80;

// The length is deduced from the array, so a sequence too long for `out` fails to compile.
template <int n>
int copy(const uint8_t (&bytes)[n], uint8_t (&out)[max_scan_bytes]) {
    static_assert(n <= max_scan_bytes);
    for (int i = 0; i < n; ++i)
        out[i] = bytes[i];
    return n;
}

}  // namespace

int set1_bytes(PcKey key, bool pressed, uint8_t (&out)[max_scan_bytes]) {
    switch (key.kind) {
        case PcKey::Kind::none:
            return 0;
        case PcKey::Kind::print_screen: {
            const uint8_t down[] = {0xE0, 0x2A, 0xE0, 0x37};
            // The release mirrors the press: the last code pressed is released first, each with
            // 80h added.
            const uint8_t up[] = {0xE0, 0xB7, 0xE0, 0xAA};
            return pressed ? copy(down, out) : copy(up, out);
        }
        case PcKey::Kind::pause: {  // all on the press; the key sends nothing on release
            const uint8_t down[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
            return pressed ? copy(down, out) : 0;
        }
        case PcKey::Kind::plain:
        case PcKey::Kind::extended:
            break;
    }
    int n = 0;
    if (key.kind == PcKey::Kind::extended) out[n++] = extended;
    // Make code 1Ch gives 1C on press and 9C on release; as an extended key, E0 1C and E0 9C.
    out[n++] = pressed ? key.make : static_cast<uint8_t>(key.make | released);
    return n;
}

void send_key(PcKey key, bool pressed, virtual_pc::Input& input) {
    uint8_t bytes[max_scan_bytes];
    // The count is 0 for no key and for Pause's release, and then nothing is sent.
    int count = set1_bytes(key, pressed, bytes);
    for (int i = 0; i < count; ++i)
        input.key(bytes[i]);
}

}  // namespace host::keyboard
