// The intro on terminals that say what no screen can be, or cut an answer short, or never
// finish one: each show ends as a person expects, with exit 0, the terminal's settings as they
// were, and no sanitizer's report.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"

namespace {

using testing_pc::describe;
using testing_pc::PtyOptions;
using testing_pc::PtyProgram;
using testing_pc::same_settings;

// Runs the program in a pseudo-terminal and plays the terminal's side: it waits for the questions
// or the alternate screen, types a row's answers, lets the show run, types a key to leave, then
// checks what is left behind. A Hostile row holds a whole scenario, so a new case needs a row and
// no new code. The Answers rows mislead by what they type, the Sizes rows by the window they
// claim.
const std::string program = INTRO_PROGRAM;
const std::string credit = "Code by Quillbarrow.";
const std::string questions_end = "\x1b[c";  // device attributes, the last question
const std::string sixel_picture = "\x1bP0;1;0q";
const std::string kitty_picture = "\x1b_Ga=T";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Hostile {
    // Also the end of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as googletest demands.
    const char* name;
    std::string mode;  // INTRO_TERMINAL
    int columns, rows, width, height;
    std::string answers;           // typed once the questions have come
    bool flood = false;            // then a string without end, bytes that keep coming
    std::string way_out = "\x1b";  // typed while the show runs
    // Only the start of the picture's sequence; when it is empty, the test does not check how the
    // picture is sent.
    std::string shown;             // what the picture is sent as, where it is known
};

void PrintTo(const Hostile& hostile, std::ostream* os) {
    *os << hostile.name;
}

class HostileTerminal : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileTerminal, TheShowEndsAsEverAndTheTerminalIsGivenBack) {
    const Hostile& h = GetParam();
    PtyOptions options;
    options.environment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                           "INTRO_TERMINAL=" + h.mode};
    options.columns = h.columns;
    options.rows = h.rows;
    options.width = h.width;
    options.height = h.height;
    PtyProgram intro(program, options);
    termios before = intro.settings_at_start();
    // Raw, on the alternate screen; and the questions asked, where they are.
    const std::string& awaited = h.answers.empty() ? "\x1b[?1049h" : questions_end;
    // Device attributes are asked last, so once they appear the other questions are out too. A row
    // without answers waits for the switch to the alternate screen.
    ASSERT_TRUE(intro.read_until(30, [&](const std::string& out) { return has(out, awaited); }))
        << intro.output().size() << " bytes";
    intro.type(h.answers);

    std::atomic<bool> flooding = h.flood;
    std::thread flood;
    if (h.flood) {
        flood = std::thread([&] {
            // Opens a string that no ST closes; the way out typed below lands among its bytes.
            intro.type("\x1b_G");
            while (flooding) {
                intro.type(std::string(64, 'A'));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    if (!h.shown.empty()) {
        EXPECT_TRUE(intro.read_until(30, [&](const std::string& out) { return has(out, h.shown); }))
            << "not shown as " << testing::PrintToString(h.shown);
    } else {
        // Some frames written, as far as anything fits.
        intro.read_until(1, [](const std::string& out) { return out.size() > 100000; });
    }
    intro.type(h.way_out);
    EXPECT_TRUE(intro.read_until(30, [](const std::string& out) { return has(out, credit); }))
        << "no credit line";
    std::optional<int> status = intro.wait_for_exit(20);
    flooding = false;
    // Joined before the ASSERT below can return: the thread uses intro and flooding by reference,
    // and destroying a joinable std::thread would end the whole test run.
    if (flood.joinable()) flood.join();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(same_settings(intro.settings(), before))
        << "before: " << describe(before) << "\nafter:  " << describe(intro.settings());
    std::string err = intro.err();
    // Needed beside the exit status, since the undefined behaviour sanitizer by default prints its
    // runtime error and lets the program go on to exit 0.
    EXPECT_FALSE(has(err, "Sanitizer") || has(err, "runtime error")) << err;
}

const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";
const std::string sixel_attributes = "\x1b[?62;4c";

// 80 columns of 2000000000 pixels make 160000000000, far beyond a 32-bit int, and 99999999999 does
// not fit one even by itself. Where an answer is cut short, the ESC of the device attributes has
// to start a new sequence, or the 4 that stands for sixel is lost.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostileTerminal,
    ::testing::Values(
        Hostile{"KittyWithAHugeCell", "auto", 80, 25, 0, 0,
                kitty_ok + "\x1b[6;2000000000;2000000000t\x1b[?62;c", false, "\x1b", kitty_picture},
        Hostile{"SixelInAHugeTextArea", "auto", 80, 25, 0, 0,
                "\x1b[4;2147483647;2147483647t" + sixel_attributes, false, "\x1b", sixel_picture},
        Hostile{"SixelWithCellsOf3000Pixels", "auto", 80, 25, 0, 0,
                "\x1b[6;3000;3000t" + sixel_attributes, false, "\x1b", sixel_picture},
        Hostile{"SixelLimitsBeyondAnInt", "auto", 80, 25, 800, 500,
                "\x1b[?1;0;99999999999S\x1b[?2;0;2000000000;2000000000S" + sixel_attributes, false,
                "\x1b", sixel_picture},
        Hostile{"NumbersBelowZero", "auto", 80, 25, 0, 0,
                "\x1b[6;-20;-10t\x1b[4;-1;-1t\x1b[?1;0;-5S" + sixel_attributes, false, "\x1b", ""},
        Hostile{"ACsiCutShortBeforeTheAttributes", "auto", 80, 25, 800, 500,
                "\x1b[12" + sixel_attributes, false, "\x1b", sixel_picture},
        Hostile{"KittysAnswerCutShortBeforeTheAttributes", "auto", 80, 25, 800, 500,
                "\x1b_Gi=31" + sixel_attributes, false, "\x1b", sixel_picture},
        Hostile{"AStringWithoutEndThenEsc", "auto", 80, 25, 0, 0, "\x1b[?62c", true, "\x1b", ""},
        Hostile{"AStringWithoutEndThenCtrlC", "auto", 80, 25, 0, 0, "\x1b[?62c", true, "\x03", ""},
        Hostile{"AnAnswerCutShortThenCtrlC", "auto", 80, 25, 0, 0, "\x1b[?62c\x1b_Gi=31;", false,
                "\x03", ""}),
    [](const auto& hostile) { return std::string(hostile.param.name); });

// 65535 is the most that a 16-bit field of the window size can hold, and 65535 times 65535 is
// 4294836225, past a signed 32-bit int. 300 pixels over 300 columns leave a cell one pixel across,
// and the last row has no columns or rows to divide by.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HostileTerminal,
    ::testing::Values(Hostile{"BlocksIn65535x65535Cells", "blocks", 65535, 65535, 0, 0, "", false,
                              "\x1b", ""},
                      Hostile{"SixelIn65535x65535CellsOfAPixel", "sixel", 65535, 65535, 65535,
                              65535, "", false, "\x1b", sixel_picture},
                      Hostile{"KittyInOneCellOf65535Pixels", "kitty", 1, 1, 65535, 65535, "", false,
                              "\x1b", kitty_picture},
                      Hostile{"KittyIn2000x1000CellsOf32x65", "kitty", 2000, 1000, 64000, 65000, "",
                              false, "\x1b", kitty_picture},
                      Hostile{"SixelInCellsOfAPixelAcross", "sixel", 300, 50, 300, 1000, "", false,
                              "\x1b", sixel_picture},
                      Hostile{"BlocksInOneCell", "blocks", 1, 1, 0, 0, "", false, "\x1b", ""},
                      Hostile{"BlocksInNoCells", "blocks", 0, 0, 0, 0, "", false, "\x1b", ""}),
    [](const auto& hostile) { return std::string(hostile.param.name); });

}  // namespace
