#include "sdl_keys.h"

namespace host::sdl {

namespace {

// Indexed by SDL scancode (USB usage IDs), so the keys are found by place, whatever the layout.
constexpr auto make_table() {
    struct Table {
        desktop::PcKey keys[SDL_NUM_SCANCODES] = {};
    } t;
    auto set = [&t](SDL_Scancode key, uint8_t make, bool ext = false) {
        t.keys[key] = ext ? desktop::extended_key(make) : desktop::plain_key(make);
    };
    const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]);
    for (int i = 0; i < 10; ++i)  // 1 .. 9, 0
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), static_cast<uint8_t>(0x02 + i));
    for (int i = 0; i < 10; ++i)  // F1 .. F10
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), static_cast<uint8_t>(0x3B + i));
    set(SDL_SCANCODE_F11, 0x57);
    set(SDL_SCANCODE_F12, 0x58);

    set(SDL_SCANCODE_ESCAPE, 0x01);
    set(SDL_SCANCODE_MINUS, 0x0C);
    set(SDL_SCANCODE_EQUALS, 0x0D);
    set(SDL_SCANCODE_BACKSPACE, 0x0E);
    set(SDL_SCANCODE_TAB, 0x0F);
    set(SDL_SCANCODE_LEFTBRACKET, 0x1A);
    set(SDL_SCANCODE_RIGHTBRACKET, 0x1B);
    set(SDL_SCANCODE_RETURN, 0x1C);
    set(SDL_SCANCODE_LCTRL, 0x1D);
    set(SDL_SCANCODE_SEMICOLON, 0x27);
    set(SDL_SCANCODE_APOSTROPHE, 0x28);
    set(SDL_SCANCODE_GRAVE, 0x29);
    set(SDL_SCANCODE_LSHIFT, 0x2A);
    set(SDL_SCANCODE_BACKSLASH, 0x2B);
    set(SDL_SCANCODE_NONUSHASH, 0x2B);  // the same key on ISO keyboards
    set(SDL_SCANCODE_COMMA, 0x33);
    set(SDL_SCANCODE_PERIOD, 0x34);
    set(SDL_SCANCODE_SLASH, 0x35);
    set(SDL_SCANCODE_RSHIFT, 0x36);
    set(SDL_SCANCODE_KP_MULTIPLY, 0x37);
    set(SDL_SCANCODE_LALT, 0x38);
    set(SDL_SCANCODE_SPACE, 0x39);
    set(SDL_SCANCODE_CAPSLOCK, 0x3A);
    set(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
    set(SDL_SCANCODE_SCROLLLOCK, 0x46);
    set(SDL_SCANCODE_KP_7, 0x47);
    set(SDL_SCANCODE_KP_8, 0x48);
    set(SDL_SCANCODE_KP_9, 0x49);
    set(SDL_SCANCODE_KP_MINUS, 0x4A);
    set(SDL_SCANCODE_KP_4, 0x4B);
    set(SDL_SCANCODE_KP_5, 0x4C);
    set(SDL_SCANCODE_KP_6, 0x4D);
    set(SDL_SCANCODE_KP_PLUS, 0x4E);
    set(SDL_SCANCODE_KP_1, 0x4F);
    set(SDL_SCANCODE_KP_2, 0x50);
    set(SDL_SCANCODE_KP_3, 0x51);
    set(SDL_SCANCODE_KP_0, 0x52);
    set(SDL_SCANCODE_KP_PERIOD, 0x53);
    set(SDL_SCANCODE_NONUSBACKSLASH, 0x56);
    set(SDL_SCANCODE_INTERNATIONAL2, 0x70);
    set(SDL_SCANCODE_INTERNATIONAL1, 0x73);
    set(SDL_SCANCODE_INTERNATIONAL4, 0x79);
    set(SDL_SCANCODE_INTERNATIONAL5, 0x7B);
    set(SDL_SCANCODE_INTERNATIONAL3, 0x7D);

    set(SDL_SCANCODE_KP_ENTER, 0x1C, true);
    set(SDL_SCANCODE_RCTRL, 0x1D, true);
    set(SDL_SCANCODE_KP_DIVIDE, 0x35, true);
    set(SDL_SCANCODE_RALT, 0x38, true);
    set(SDL_SCANCODE_HOME, 0x47, true);
    set(SDL_SCANCODE_UP, 0x48, true);
    set(SDL_SCANCODE_PAGEUP, 0x49, true);
    set(SDL_SCANCODE_LEFT, 0x4B, true);
    set(SDL_SCANCODE_RIGHT, 0x4D, true);
    set(SDL_SCANCODE_END, 0x4F, true);
    set(SDL_SCANCODE_DOWN, 0x50, true);
    set(SDL_SCANCODE_PAGEDOWN, 0x51, true);
    set(SDL_SCANCODE_INSERT, 0x52, true);
    set(SDL_SCANCODE_DELETE, 0x53, true);
    set(SDL_SCANCODE_LGUI, 0x5B, true);
    set(SDL_SCANCODE_RGUI, 0x5C, true);
    set(SDL_SCANCODE_APPLICATION, 0x5D, true);
    t.keys[SDL_SCANCODE_PRINTSCREEN] = desktop::print_screen_key;
    t.keys[SDL_SCANCODE_PAUSE] = desktop::pause_key;
    return t;
}

constexpr auto table = make_table();

}  // namespace

desktop::PcKey pc_key(SDL_Scancode key) {
    return key >= 0 && key < SDL_NUM_SCANCODES ? table.keys[key] : desktop::PcKey{};
}

}  // namespace host::sdl
