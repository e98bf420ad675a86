// Which terminals can show a picture at all: those that can move their cursor.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cursor_addressing.h"
#include "run_program.h"

namespace {

TEST(CursorAddressing, FromTheTerminfoEntry) {
    // Entries of the test's own, beside the system's.
    std::string dir = testing::TempDir() + "/terminfo-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    {
        std::ofstream source(dir + "/entries.src");
        source << "glass|a glass terminal that cannot move its cursor,\n"
                  "\tam, cols#80, lines#24, bel=^G, cr=\\r,\n"
                  "paper|a terminal that prints on paper,\n"
                  "\thc, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n";
    }
    auto tic = testing_pc::run_program("/usr/bin/tic", {"-o", dir, dir + "/entries.src"});
    ASSERT_EQ(tic.exit_code, 0) << tic.err;
    setenv("TERMINFO", dir.c_str(), 1);

    const std::pair<const char*, bool> cases[] = {
        {"xterm-256color", true},
        {"linux", true},
        {"screen", true},
        {"vt52", true},
        {nullptr, true},
        {"", true},
        {"no-such-terminal", true},  // unknown: taken
                                     // to be like xterm
        {"dumb", false},
        {"glass", false},
        {"paper", false},
    };
    for (auto [term, addresses] : cases) {
        EXPECT_EQ(host::terminal::addresses_cursor(term), addresses) << (term ? term : "unset");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
