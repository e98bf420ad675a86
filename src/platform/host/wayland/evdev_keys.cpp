#include "evdev_keys.h"

#include <linux/input-event-codes.h>

namespace host::wayland {

namespace {

constexpr uint32_t codes = KEY_COMPOSE + 1;  // the last key of a PC keyboard

constexpr auto make_table() {
    struct Table {
        SDL_Scancode places[codes] = {};
    } t;
    auto set = [&t](uint32_t code, SDL_Scancode place) { t.places[code] = place; };
    const uint32_t letters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                  KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                  KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    for (int i = 0; i < 26; ++i)
        set(letters[i], static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
    for (int i = 0; i < 10; ++i)  // 1 .. 9, 0 lie in a row in both
        set(KEY_1 + static_cast<uint32_t>(i), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i));
    for (int i = 0; i < 10; ++i)  // F1 .. F10 likewise
        set(KEY_F1 + static_cast<uint32_t>(i), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i));
    set(KEY_F11, SDL_SCANCODE_F11);
    set(KEY_F12, SDL_SCANCODE_F12);

    set(KEY_ESC, SDL_SCANCODE_ESCAPE);
    set(KEY_MINUS, SDL_SCANCODE_MINUS);
    set(KEY_EQUAL, SDL_SCANCODE_EQUALS);
    set(KEY_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    set(KEY_TAB, SDL_SCANCODE_TAB);
    set(KEY_LEFTBRACE, SDL_SCANCODE_LEFTBRACKET);
    set(KEY_RIGHTBRACE, SDL_SCANCODE_RIGHTBRACKET);
    set(KEY_ENTER, SDL_SCANCODE_RETURN);
    set(KEY_LEFTCTRL, SDL_SCANCODE_LCTRL);
    set(KEY_SEMICOLON, SDL_SCANCODE_SEMICOLON);
    set(KEY_APOSTROPHE, SDL_SCANCODE_APOSTROPHE);
    set(KEY_GRAVE, SDL_SCANCODE_GRAVE);
    set(KEY_LEFTSHIFT, SDL_SCANCODE_LSHIFT);
    set(KEY_BACKSLASH, SDL_SCANCODE_BACKSLASH);
    set(KEY_COMMA, SDL_SCANCODE_COMMA);
    set(KEY_DOT, SDL_SCANCODE_PERIOD);
    set(KEY_SLASH, SDL_SCANCODE_SLASH);
    set(KEY_RIGHTSHIFT, SDL_SCANCODE_RSHIFT);
    set(KEY_KPASTERISK, SDL_SCANCODE_KP_MULTIPLY);
    set(KEY_LEFTALT, SDL_SCANCODE_LALT);
    set(KEY_SPACE, SDL_SCANCODE_SPACE);
    set(KEY_CAPSLOCK, SDL_SCANCODE_CAPSLOCK);
    set(KEY_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR);
    set(KEY_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK);
    set(KEY_KP7, SDL_SCANCODE_KP_7);
    set(KEY_KP8, SDL_SCANCODE_KP_8);
    set(KEY_KP9, SDL_SCANCODE_KP_9);
    set(KEY_KPMINUS, SDL_SCANCODE_KP_MINUS);
    set(KEY_KP4, SDL_SCANCODE_KP_4);
    set(KEY_KP5, SDL_SCANCODE_KP_5);
    set(KEY_KP6, SDL_SCANCODE_KP_6);
    set(KEY_KPPLUS, SDL_SCANCODE_KP_PLUS);
    set(KEY_KP1, SDL_SCANCODE_KP_1);
    set(KEY_KP2, SDL_SCANCODE_KP_2);
    set(KEY_KP3, SDL_SCANCODE_KP_3);
    set(KEY_KP0, SDL_SCANCODE_KP_0);
    set(KEY_KPDOT, SDL_SCANCODE_KP_PERIOD);
    set(KEY_102ND, SDL_SCANCODE_NONUSBACKSLASH);
    set(KEY_RO, SDL_SCANCODE_INTERNATIONAL1);
    set(KEY_KATAKANAHIRAGANA, SDL_SCANCODE_INTERNATIONAL2);
    set(KEY_HENKAN, SDL_SCANCODE_INTERNATIONAL4);
    set(KEY_MUHENKAN, SDL_SCANCODE_INTERNATIONAL5);
    set(KEY_YEN, SDL_SCANCODE_INTERNATIONAL3);

    set(KEY_KPENTER, SDL_SCANCODE_KP_ENTER);
    set(KEY_RIGHTCTRL, SDL_SCANCODE_RCTRL);
    set(KEY_KPSLASH, SDL_SCANCODE_KP_DIVIDE);
    set(KEY_SYSRQ, SDL_SCANCODE_PRINTSCREEN);
    set(KEY_RIGHTALT, SDL_SCANCODE_RALT);
    set(KEY_HOME, SDL_SCANCODE_HOME);
    set(KEY_UP, SDL_SCANCODE_UP);
    set(KEY_PAGEUP, SDL_SCANCODE_PAGEUP);
    set(KEY_LEFT, SDL_SCANCODE_LEFT);
    set(KEY_RIGHT, SDL_SCANCODE_RIGHT);
    set(KEY_END, SDL_SCANCODE_END);
    set(KEY_DOWN, SDL_SCANCODE_DOWN);
    set(KEY_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
    set(KEY_INSERT, SDL_SCANCODE_INSERT);
    set(KEY_DELETE, SDL_SCANCODE_DELETE);
    set(KEY_PAUSE, SDL_SCANCODE_PAUSE);
    set(KEY_LEFTMETA, SDL_SCANCODE_LGUI);
    set(KEY_RIGHTMETA, SDL_SCANCODE_RGUI);
    set(KEY_COMPOSE, SDL_SCANCODE_APPLICATION);
    return t;
}

constexpr auto table = make_table();

}  // namespace

SDL_Scancode key_place(uint32_t code) {
    return code < codes ? table.places[code] : SDL_SCANCODE_UNKNOWN;
}

}  // namespace host::wayland
