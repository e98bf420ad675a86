#include "linux_keys.h"

#include <linux/input-event-codes.h>

#include <initializer_list>

namespace host::wayland {

namespace {

constexpr uint32_t codes = KEY_COMPOSE + 1;  // the last key of a PC keyboard

constexpr auto make_table() {
    struct Table {
        desktop::PcKey keys[codes] = {};
    } t;
    // Linux numbers the keys of the PC/AT keyboard by their set 1 make codes: Esc (1) to
    // keypad '.' (83), and 102nd key, F11 and F12 (86 to 88).
    for (uint32_t code = KEY_ESC; code <= KEY_KPDOT; ++code)
        t.keys[code] = desktop::plain_key(static_cast<uint8_t>(code));
    for (uint32_t code : {uint32_t{KEY_102ND}, uint32_t{KEY_F11}, uint32_t{KEY_F12}})
        t.keys[code] = desktop::plain_key(static_cast<uint8_t>(code));
    // The keys of Japanese keyboards.
    t.keys[KEY_RO] = desktop::plain_key(0x73);
    t.keys[KEY_KATAKANAHIRAGANA] = desktop::plain_key(0x70);
    t.keys[KEY_HENKAN] = desktop::plain_key(0x79);
    t.keys[KEY_MUHENKAN] = desktop::plain_key(0x7B);
    t.keys[KEY_YEN] = desktop::plain_key(0x7D);
    // The keys added with the enhanced keyboard, sent after E0h.
    struct Extended {
        uint32_t code;
        uint8_t make;
    };
    const Extended extended[] = {
        {KEY_KPENTER, 0x1C}, {KEY_RIGHTCTRL, 0x1D}, {KEY_KPSLASH, 0x35},  {KEY_RIGHTALT, 0x38},
        {KEY_HOME, 0x47},    {KEY_UP, 0x48},        {KEY_PAGEUP, 0x49},   {KEY_LEFT, 0x4B},
        {KEY_RIGHT, 0x4D},   {KEY_END, 0x4F},       {KEY_DOWN, 0x50},     {KEY_PAGEDOWN, 0x51},
        {KEY_INSERT, 0x52},  {KEY_DELETE, 0x53},    {KEY_LEFTMETA, 0x5B}, {KEY_RIGHTMETA, 0x5C},
        {KEY_COMPOSE, 0x5D},
    };
    for (const Extended& key : extended)
        t.keys[key.code] = desktop::extended_key(key.make);
    t.keys[KEY_SYSRQ] = desktop::print_screen_key;
    t.keys[KEY_PAUSE] = desktop::pause_key;
    return t;
}

constexpr auto table = make_table();

}  // namespace

desktop::PcKey pc_key(uint32_t code) {
    return code < codes ? table.keys[code] : desktop::PcKey{};
}

}  // namespace host::wayland
