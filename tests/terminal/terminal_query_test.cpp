// What the terminal says it can show, and the mode it gets for it.
#include <gtest/gtest.h>

#include <string>

#include "colour_256.h"
#include "picture_mode.h"
#include "setting.h"
#include "terminal_query.h"

namespace {

using host::terminal::AnswerReader;
using host::terminal::choose_mode;
using host::terminal::ModeSetting;
using host::terminal::PictureMode;
using host::terminal::Rgb;
using host::terminal::TerminalAbilities;

// Needed for parameter lists, as std::string's own fill constructor repeats a single character.
// repeated("1;", 2044) is 4088 bytes: with the 6 of "\x1b[?62;" and the 2 of "4c" it makes an
// answer of exactly 4096. Zero times gives an empty string.
std::string repeated(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Sets `name` to `value`, or unsets it where `value` is null.
void set_or_unset(const char* name, const char* value) {
    // Null and "" are different settings: null takes the variable away, while "" leaves it set to
    // nothing, which the cases below expect to be refused as a value.
    if (value) {
        // The 1 lets the value replace what the case before left; with 0 the first value set would
        // stay for the cases that follow.
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// The mode the settings ask for is `want`, or, where `error` is given, they are a bad setting
// saying so.
void expect_mode(ModeSetting want, const char* error) {
    // Both mismatches fail here. A setting accepted where an error was due trips the check of
    // `error` against null; a BadSetting where none was due reaches the catch, where its text is
    // compared with null and differs.
    try {
        EXPECT_EQ(host::terminal::mode_setting(), want);
        EXPECT_EQ(error, nullptr);
    } catch (const host::BadSetting& bad) {
        // Compares the characters, not the pointers, so the whole message has to match, quotes and
        // escapes included.
        EXPECT_STREQ(bad.what(), error);
    }
}

// Feeds one fresh reader `piece` bytes at a time. `piece` must be above 0, or `at` would never
// advance. The last piece may be shorter, as substr stops at the end: 5 bytes in pieces of 3 go in
// as 3 and 2. The views point into `bytes`, which outlives the reader.
TerminalAbilities read_answers(const std::string& bytes, size_t piece) {
    AnswerReader reader;
    for (size_t at = 0; at < bytes.size(); at += piece)
        reader.feed(std::string_view(bytes).substr(at, piece));
    return reader.abilities();
}

// Each case holds the raw bytes a terminal sends back and what should be known afterwards. Where
// one answer breaks off, the ESC of the next must still be seen as a new start, so the 4 in the
// device attributes behind it still sets `sixel`.
TEST(AnswerReader, ReadsEachTerminalsAnswersInAnyPieces) {
    struct Case {
        const char* name;
        std::string bytes;
        // Filled by position, in the order the fields are compared below, so a field added or
        // moved in TerminalAbilities shifts the meaning of the rows. Fields a row leaves out keep
        // their defaults: {true} is `answered` and nothing else.
        TerminalAbilities want;
    };
    const Case cases[] = {
        {"kitty",
         "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;1000;1600t\x1b[?62;c",
         {true, false, true, 0, 0, 0, 10, 20, 1600, 1000}},
        {"kitty on the same machine",
         "\x1b_Gi=32;OK\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c",
         {true, false, true, 0, 0, 0, 0, 0, 0, 0, true}},
        {"kitty on another machine",
         "\x1b_Gi=32;ENOENT:No such file or directory\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c",
         {true, false, true, 0, 0, 0, 0, 0, 0, 0, false}},
        {"xterm as a VT340, window reports off",
         "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1bP>|XTerm(379)\x1b\\"
         "\x1b[?63;1;2;4;6;9;15;16;22;28;29c",
         {true, true, false, 256, 1000, 1000, 0, 0, 0, 0, false, "XTerm(379)"}},
        {"Konsole's name, ended by BEL",
         "\x1bP>|Konsole 22.12.3\a\x1b[?62;1;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0, false, "Konsole 22.12.3"}},
        // A name is outside input: one too long, or not plain text, is not taken at all.
        {"a name too long",
         "\x1bP>|" + std::string(129, 'n') + "\x1b\\\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"the longest name",
         "\x1bP>|" + std::string(128, 'n') + "\x1b\\\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0, false, std::string(128, 'n')}},
        {"a name with a control character",
         "\x1bP>|XTerm(379)\r\x1b\\\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"another string than a name", "\x1bP1$r0m\x1b\\\x1b[?62c", {true}},
        {"tmux", "\x1b[?1;2c", {true, false, false, 0, 0, 0, 0, 0, 0, 0}},
        {"kitty's error for a terminal that cannot",
         "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c",
         {true, false, false, 0, 0, 0, 0, 0, 0, 0}},
        {"XTSMGRAPHICS refused",
         "\x1b[?1;3;0S\x1b[?64;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"keys typed in between", "ab\x1b[?64;4c", {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        // What a terminal should not send, and what comes after it all the same.
        {"a CSI cut short before the device attributes",
         "\x1b[12\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"kitty's answer cut short before the device attributes",
         "\x1b_Gi=31\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"a string that does not end, then the device attributes",
         "\x1b_G" + std::string(10000, 'A') + "\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"kitty's answer cut short by Ctrl+C",
         "\x1b_Gi=31;\x03OK\x1b\\\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"the device attributes after SS3 and the Linux console's [ cut short",
         "\x1bO\x1b[[\x1b[?62;4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"kitty's answer ended by BEL",
         "\x1b_Gi=31;OK\a\x1b[?62c",
         {true, false, true, 0, 0, 0, 0, 0, 0, 0}},
        {"a huge cell, as said",
         "\x1b[6;2000000000;2000000000t\x1b[?62c",
         {true, false, false, 0, 0, 0, 2000000000, 2000000000, 0, 0}},
        {"numbers below 0 and beyond an int",
         "\x1b[6;-20;-10t\x1b[4;99999999999;-1t\x1b[?1;0;-5S\x1b[?62c",
         {true, false, false, 0, 0, 0, 0, 0, 0, 0}},
        // An answer is held to 4 kB: one of 4 kB is taken, one well past it is outside input
        // no terminal sends, and is dropped whole, whatever it would have said.
        {"device attributes of 4 kB",
         "\x1b[?62;" + repeated("1;", 2044) + "4c",
         {true, true, false, 0, 0, 0, 0, 0, 0, 0}},
        {"device attributes past 4 kB", "\x1b[?62;" + repeated("1;", 2100) + "4c", {}},
        {"kitty's OK in an answer past 4 kB",
         "\x1b_Gi=31;OK" + std::string(4200, ' ') + "\x1b\\\x1b[?62c",
         {true, false, false, 0, 0, 0, 0, 0, 0, 0}},
        {"a cell size past 4 kB, then the device attributes",
         "\x1b[6;20;" + std::string(4200, '0') + "10t\x1b[?62c",
         {true, false, false, 0, 0, 0, 0, 0, 0, 0}},
        {"no device attributes yet",
         "\x1b[6;20;10t\x1b[?64;4",
         {false, false, false, 0, 0, 0, 10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        // One byte at a time splits the sequences at every possible place, three cuts them at
        // uneven places, and the full size gives them in one go. The result must be the same, so
        // the reader has to keep an unfinished sequence from one feed to the next.
        for (size_t piece : {size_t(1), size_t(3), c.bytes.size()}) {
            TerminalAbilities a = read_answers(c.bytes, piece);
            const TerminalAbilities& w = c.want;
            // The checks below go on after a failure and the same lines serve all rows, so the
            // trace is what tells which case and piece size failed.
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(a.answered, w.answered);
            EXPECT_EQ(a.sixel, w.sixel);
            EXPECT_EQ(a.kitty, w.kitty);
            // "?1;0;256S" gives 256 registers; the refusal "?1;3;0S", with a status other than 0,
            // leaves this at 0.
            EXPECT_EQ(a.colour_registers, w.colour_registers);
            EXPECT_EQ(a.sixel_max_width, w.sixel_max_width);
            EXPECT_EQ(a.sixel_max_height, w.sixel_max_height);
            // The reports put height before width: "6;20;10t" is a cell 10 wide and 20 high, and
            // "4;1000;1600t" a text area 1600 wide and 1000 high. Negative numbers and those too
            // big for an int leave 0.
            EXPECT_EQ(a.cell_width, w.cell_width);
            EXPECT_EQ(a.cell_height, w.cell_height);
            EXPECT_EQ(a.text_width, w.text_width);
            EXPECT_EQ(a.text_height, w.text_height);
            // Comes from the answer with i=32, apart from `kitty`, which comes from i=31: a
            // terminal on another machine refuses the first and still has the second.
            EXPECT_EQ(a.kitty_shared_memory, w.kitty_shared_memory);
            EXPECT_EQ(a.name, w.name);
        }
    }
}

TEST(ChooseMode, TheBestTheTerminalSaysItShows) {
    TerminalAbilities both, sixel, none;
    // `both` gets the two graphics abilities, `sixel` just its own, and `none` stays as
    // constructed.
    both.kitty = both.sixel = sixel.sixel = true;
    struct Case {
        ModeSetting setting;
        // A reference, so the three objects above have to live as long as the table.
        const TerminalAbilities& abilities;
        bool knows_cells, rgb, utf8;
        PictureMode want;
    };
    // A graphics mode asked for by name is taken whatever the terminal said. Automatic wants the
    // ability and a known cell size, kitty before sixel. Take automatic, `both`, false, true,
    // false: no cell size rules out graphics, no UTF-8 rules out half blocks, and 24-bit colour
    // makes it `ascii`, not `ascii_256`.
    const Case cases[] = {
        {ModeSetting::automatic, both, true, true, true, PictureMode::kitty},
        {ModeSetting::automatic, sixel, true, false, true, PictureMode::sixel},
        {ModeSetting::automatic, both, false, true, true, PictureMode::blocks},  // no cell size
        {ModeSetting::automatic, none, true, true, true, PictureMode::blocks},
        {ModeSetting::automatic, none, true, false, true, PictureMode::blocks_256},
        {ModeSetting::sixel, both, true, true, true, PictureMode::sixel},
        {ModeSetting::kitty, none, false, false, true, PictureMode::kitty},
        {ModeSetting::blocks, both, true, false, true, PictureMode::blocks_256},
        {ModeSetting::ascii, none, true, true, true, PictureMode::ascii},
        // Text that is not UTF-8: graphics where there are any, never half blocks.
        {ModeSetting::automatic, sixel, true, true, false, PictureMode::sixel},
        {ModeSetting::automatic, both, false, true, false, PictureMode::ascii},
        {ModeSetting::automatic, none, true, false, false, PictureMode::ascii_256},
        {ModeSetting::blocks, none, true, true, false, PictureMode::ascii},
        {ModeSetting::kitty, none, true, true, false, PictureMode::kitty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_mode(c.setting, c.abilities, c.knows_cells, c.rgb, c.utf8), c.want)
            << int(c.setting) << " " << c.knows_cells << " " << c.rgb << " " << c.utf8;
    }
    // Either argument is enough: the text when it is one of the two known words, or the flag even
    // with no text at all. Another text, such as "yes", counts as no answer.
    EXPECT_TRUE(host::terminal::says_24_bit_colour("truecolor", false));
    EXPECT_TRUE(host::terminal::says_24_bit_colour("24bit", false));
    EXPECT_FALSE(host::terminal::says_24_bit_colour(nullptr, false));
    EXPECT_FALSE(host::terminal::says_24_bit_colour("yes", false));
    EXPECT_TRUE(host::terminal::says_24_bit_colour(nullptr, true));
}

// INTRO_TERMINAL's values; one it does not take is named with those it does.
TEST(ModeSetting, IsReadFromIntroTerminalAndAValueItDoesNotTakeIsNamed) {
    struct Case {
        const char* value;  // nullptr: unset
        // In rows with an error this is just a filler: the throw comes before the comparison.
        ModeSetting want;
        const char* error;  // nullptr: none
    };
    // Values are matched exactly, case included. In the last row the line break and ESC must come
    // back as the visible characters \n and \e, hence the doubled backslashes in the expected
    // text.
    const Case cases[] = {
        {nullptr, ModeSetting::automatic, nullptr},
        {"auto", ModeSetting::automatic, nullptr},
        {"kitty", ModeSetting::kitty, nullptr},
        {"sixel", ModeSetting::sixel, nullptr},
        {"blocks", ModeSetting::blocks, nullptr},
        {"ascii", ModeSetting::ascii, nullptr},
        {"kity", {}, "INTRO_TERMINAL is 'kity', not auto, kitty, sixel, blocks or ascii"},
        {"BLOCKS", {}, "INTRO_TERMINAL is 'BLOCKS', not auto, kitty, sixel, blocks or ascii"},
        {"", {}, "INTRO_TERMINAL is '', not auto, kitty, sixel, blocks or ascii"},
        // One line, and no escape sequence reaches the user's terminal.
        {"kity\n\x1b[31mred",
         {},
         "INTRO_TERMINAL is 'kity\\n\\e[31mred', not auto, kitty, sixel, blocks or ascii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        set_or_unset("INTRO_TERMINAL", c.value);
        expect_mode(c.want, c.error);
    }
}

// INTRO_WINDOW_PATH naming one of the terminal's pictures asks for it as INTRO_TERMINAL does;
// the two naming different ones is a bad setting. Its other values leave the choice alone.
TEST(ModeSetting, AWayToWatchNamedIsThePictureAndMustAgreeWithIntroTerminal) {
    struct Case {
        const char* way;       // INTRO_WINDOW_PATH
        const char* terminal;  // INTRO_TERMINAL; nullptr: unset
        ModeSetting want;
        const char* error;  // nullptr: none
    };
    // "auto" counts as no choice, so it agrees with "ascii"; "terminal" names no particular
    // picture, so INTRO_TERMINAL decides.
    const Case cases[] = {
        {"sixel", nullptr, ModeSetting::sixel, nullptr},
        {"ascii", "auto", ModeSetting::ascii, nullptr},
        {"kitty", "kitty", ModeSetting::kitty, nullptr},
        {"terminal", "blocks", ModeSetting::blocks, nullptr},
        {"x11-render", nullptr, ModeSetting::automatic, nullptr},
        {"sixel",
         "kitty",
         {},
         "INTRO_WINDOW_PATH is 'sixel' and INTRO_TERMINAL 'kitty': they ask for different "
         "pictures"},
    };
    for (const Case& c : cases) {
        // The null check matters, as adding a null pointer to a std::string is undefined
        // behaviour.
        SCOPED_TRACE(std::string(c.way) + " " + (c.terminal ? c.terminal : "unset"));
        setenv("INTRO_WINDOW_PATH", c.way, 1);
        set_or_unset("INTRO_TERMINAL", c.terminal);
        expect_mode(c.want, c.error);
    }
    // The environment belongs to the whole process, so the last row's clashing pair would
    // otherwise reach tests run later in it.
    unsetenv("INTRO_WINDOW_PATH");
    unsetenv("INTRO_TERMINAL");
}

// Brightness in whole numbers: the Rec. 709 weights times 10000. They add up to 10000, so a grey
// of value v gives 10000 * v, at most 2550000, well within an int.
int luma(const Rgb& c) {
    return 2126 * c.r + 7152 * c.g + 722 * c.b;
}

TEST(Colour256, NearestKeepsGreysAndTheirBrightnessOrder) {
    using host::terminal::colour_of_256;
    using host::terminal::nearest_256;
    // Black is 16, the first entry of the 6 x 6 x 6 colour cube, not 0: the first 16 entries are
    // colours users can redefine. Full red is 16 + 36 * 5 = 196 and white 16 + 36 * 5 + 6 * 5 + 5
    // = 231; the grey ramp starts at 232.
    EXPECT_EQ(nearest_256({0, 0, 0}), 16);
    EXPECT_EQ(nearest_256({255, 255, 255}), 231);
    EXPECT_EQ(nearest_256({255, 0, 0}), 196);
    EXPECT_EQ(colour_of_256(232), (Rgb{8, 8, 8}));
    // Every entry is its own nearest.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(nearest_256(colour_of_256(uint8_t(i))), i);
    // Every grey of the DAC (the stars' colours) stays a grey, never darker than a darker one.
    int last = -1;
    for (int v = 0; v < 64; ++v) {
        // Widens 6 bits to 8 by repeating the top two bits at the bottom, so the range is filled:
        // 63 becomes 252 + 3 = 255, where the shift alone would stop at 252, and 32 becomes 130.
        auto c8 = uint8_t((v << 2) | (v >> 4));
        Rgb shown = colour_of_256(nearest_256({c8, c8, c8}));
        EXPECT_TRUE(shown.r == shown.g && shown.g == shown.b) << v;
        // Equal is allowed: 64 levels share the palette's 30 greys above entry 15, so neighbours
        // must fall together. Levels 2 and 3, for instance, are 8 and 12, both nearest to grey 8.
        // `last` starts at -1 so that black, at 0, passes.
        EXPECT_GE(luma(shown), last) << v;
        last = luma(shown);
    }
    // The text's reds stay red.
    Rgb red = colour_of_256(nearest_256({170, 0, 0}));
    // Any red will do, but green and blue must be exactly 0: a tint would make it another hue.
    EXPECT_GT(red.r, 0);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
}

}  // namespace
