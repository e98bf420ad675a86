// Values from outside as the messages show them: one line, nothing a terminal would act on.
#include <gtest/gtest.h>

#include <string>

#include "quoted.h"

namespace {

TEST(Quoted, ControlsAreShownEscapedAndTheRestAsItIs) {
    struct Case {
        const char* name;
        std::string value, shown;
    };
    const Case cases[] = {
        {"a plain value", "kity", "'kity'"},
        {"empty", "", "''"},
        {"a line feed and an escape sequence", "kity\n\x1b[31mred", "'kity\\n\\e[31mred'"},
        {"tab and carriage return", "a\tb\rc", "'a\\tb\\rc'"},
        {"other controls and DEL", std::string("\x01\x07\x7f\0z", 5), "'\\x01\\x07\\x7f\\x00z'"},
        {"a backslash and a quote", "a\\b'c", "'a\\\\b\\'c'"},
        {"UTF-8 text", "caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x98\x80",
         "'caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x98\x80'"},
        {"a C1 control, as UTF-8 and alone",
         "\xc2\x9b"
         "2J \x9b",
         "'\\xc2\\x9b2J \\x9b'"},
        {"bytes that are not UTF-8", "\xff\xc3", "'\\xff\\xc3'"},
        {"an overlong form", "\xc0\xaf", "'\\xc0\\xaf'"},
        {"a surrogate half", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    };
    for (const Case& c : cases) {
        std::string shown = host::quoted(c.value);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(shown.find_first_of(std::string("\n\r\x1b\0", 4)), std::string::npos) << c.name;
    }
}

// Each of the C1 controls, U+0080 to U+009F, as UTF-8 (C2 80 to C2 9F) and as a lone byte, is
// shown escaped, the first and the last as much as those between; U+00A0 beyond them is text.
TEST(Quoted, EveryC1ControlIsShownEscapedAndTheCodeAfterThemIsText) {
    const char* digits = "0123456789abcdef";
    for (int code = 0x80; code <= 0x9F; ++code) {
        const std::string hex = std::string("\\x") + digits[code >> 4] + digits[code & 15];
        const std::string utf8 = {static_cast<char>(0xC2), static_cast<char>(code)};
        EXPECT_EQ(host::quoted("a" + utf8 + "b"), "'a\\xc2" + hex + "b'")
            << "U+00" << std::hex << code;
        EXPECT_EQ(host::quoted(std::string(1, static_cast<char>(code))), "'" + hex + "'")
            << "the byte " << std::hex << code;
    }
    EXPECT_EQ(host::quoted("\xc2\xa0"), "'\xc2\xa0'") << "U+00A0, no control";
}

}  // namespace
