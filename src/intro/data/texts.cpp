#include "../driver.h"
#include "../scroller.h"

namespace intro {

constexpr char glyph_order[glyph_count] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                           'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',
                                           'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3',
                                           '4', '5', '6', '7', '8', '9', '-', '.', ' '};

constexpr char scroll_text[68] =
    "tabrisk warez in the palm of your hand"
    "                             ";

// No NUL: DOS stops at the "$".
constexpr char exit_message[25] = {'\r', '\n', 'C', 'o', 'd',  'e',  ' ', 'b', 'y',
                                   ' ',  'Q',  'u', 'i', 'l',  'l',  'b', 'a', 'r',
                                   'r',  'o',  'w', '.', '\r', '\n', '$'};

namespace {

constexpr bool in_font(char c) {
    for (char g : glyph_order) {
        if (g == c) return true;
    }
    return false;
}

constexpr bool text_is_drawable() {
    if (scroll_text[0] == '\0') return false;
    for (const char* p = scroll_text; *p != '\0'; ++p) {
        if (!in_font(*p)) return false;
    }
    return true;
}

static_assert(text_is_drawable(), "the text is not empty and every character is in the font");
static_assert(sizeof(scroll_text) == 68 && scroll_text[67] == '\0', "67 characters and a NUL");

}  // namespace

}  // namespace intro
