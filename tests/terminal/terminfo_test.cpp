// What a terminal's terminfo entry tells: whether it can show a picture at all (it can move its
// cursor), and whether it has 24-bit colour.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "run_program.h"
#include "terminfo.h"

namespace {

TEST(Terminfo, CursorAddressingAndRgbFromTheEntry) {
    // Entries of the test's own, beside the system's.
    std::string dir = testing::TempDir() + "/terminfo-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    {
        std::ofstream source(dir + "/entries.src");
        source << "glass|a glass terminal that cannot move its cursor,\n"
                  "\tam, cols#80, lines#24, bel=^G, cr=\\r,\n"
                  "paper|a terminal that prints on paper,\n"
                  "\thc, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n"
                  "direct|a terminal that takes colours as 24-bit values,\n"
                  "\tRGB, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n";
    }
    auto tic = testing_pc::run_program("/usr/bin/tic", {"-x", "-o", dir, dir + "/entries.src"});
    ASSERT_EQ(tic.exit_code, 0) << tic.err;
    setenv("TERMINFO", dir.c_str(), 1);

    struct Case {
        const char* term;
        bool moves_cursor, rgb;
    };
    const Case cases[] = {
        {"xterm-256color", true, false},
        {"linux", true, false},
        {"screen", true, false},
        {"vt52", true, false},
        {nullptr, true, false},
        {"", true, false},
        {"no-such-terminal", true, false},  // unknown: taken to be like xterm
        {"dumb", false, false},
        {"glass", false, false},
        {"paper", false, false},
        {"direct", true, true},
    };
    for (const Case& c : cases) {
        const host::terminal::TerminfoEntry entry = host::terminal::read_terminfo(c.term);
        EXPECT_EQ(entry.moves_cursor, c.moves_cursor) << (c.term ? c.term : "unset");
        EXPECT_EQ(entry.rgb, c.rgb) << (c.term ? c.term : "unset");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
