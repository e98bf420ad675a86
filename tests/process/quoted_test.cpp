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

}  // namespace
