// The intro in a terminal, end to end: a tmux pane with no graphical display.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "eventually.h"
#include "run_program.h"
#include "tmux_pane.h"

namespace {

using testing_pc::eventually;
using testing_pc::PanePicture;
using testing_pc::PanePixel;
using testing_pc::process_state;
using testing_pc::read_pane_picture;
using testing_pc::TmuxPane;

const std::string program = INTRO_PROGRAM;
const std::string credit = "Code by Quillbarrow.";

bool is_star(const PanePixel& p) {
    return p.r > 0 && p.r == p.g && p.g == p.b;
}
bool is_text(const PanePixel& p) {
    return p.r > 0 && p.g == 0 && p.b == 0;
}

struct Census {
    int stars = 0, text = 0;
    int text_top = 1 << 30, text_bottom = -1;  // pixel rows
    int left = 1 << 30, right = -1;            // columns with anything lit
};
Census count(const PanePicture& picture) {
    Census c;
    for (int y = 0; y < picture.rows * 2; ++y) {
        for (int x = 0; x < picture.columns; ++x) {
            const PanePixel& p = picture.at(x, y);
            if (is_star(p)) ++c.stars;
            if (is_text(p)) {
                ++c.text;
                c.text_top = std::min(c.text_top, y);
                c.text_bottom = std::max(c.text_bottom, y);
            }
            if (is_star(p) || is_text(p)) {
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
            }
        }
    }
    return c;
}

// Waits until the pane shows stars and a good stretch of the text.
Census wait_for_show(const TmuxPane& pane, int columns, int rows, int min_text) {
    Census census;
    eventually(15, [&] {
        census = count(read_pane_picture(pane.capture(true), columns, rows));
        return census.stars >= 10 && census.text >= min_text;
    });
    return census;
}

// The way out has been taken: the credit line on the main screen, the terminal as it was.
void expect_terminal_given_back(const TmuxPane& pane, bool with_credit = true) {
    std::string text = pane.capture();
    EXPECT_EQ(text.find(credit) != std::string::npos, with_credit) << text;
    EXPECT_EQ(text.find("\xE2\x96"), std::string::npos) << "picture left on the screen";
    EXPECT_FALSE(pane.settings_before().empty());
    EXPECT_EQ(pane.settings_after(), pane.settings_before());
    EXPECT_EQ(pane.state(), "alternate_on=0 cursor_flag=1");
}

TEST(TerminalIntro, ShowsStarsAndTextFittedToTheTerminal) {
    TmuxPane pane(program, 200, 60);
    // 4:3 in 200 x 60 cells: 160 x 120 pixels from column 20. The text band, rows 90 to 98 of
    // 200, is pixel rows 54 to 59.
    Census census = wait_for_show(pane, 200, 60, 300);
    EXPECT_GE(census.stars, 10);
    EXPECT_GE(census.text, 300);
    EXPECT_GE(census.text_top, 54);
    EXPECT_LE(census.text_bottom, 59);
    EXPECT_GE(census.left, 20);
    EXPECT_LE(census.right, 179);
    EXPECT_EQ(pane.state(), "alternate_on=1 cursor_flag=0");

    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(10), 0);
    expect_terminal_given_back(pane);
}

// Without the word that it has 24-bit colour (tmux's TERM, screen, has no RGB flag), the
// terminal gets the 256-colour palette only.
TEST(TerminalIntro, WithoutTwentyFourBitColourOnly256ColourCodes) {
    TmuxPane pane(program, 160, 50, {});
    std::string shown;
    EXPECT_TRUE(eventually(15, [&] {
        shown = pane.capture(true);
        return shown.find("38;5;") != std::string::npos &&
               shown.find("\xE2\x96") != std::string::npos;
    })) << shown;
    EXPECT_EQ(shown.find(";2;"), std::string::npos) << "a 24-bit colour code";
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(10), 0);
    expect_terminal_given_back(pane);
}

// Text that is not UTF-8: no half blocks, but an ASCII picture in colour, and at the end a line
// on why.
TEST(TerminalIntro, WithoutUtf8AnAsciiPictureAndAWordOnWhy) {
    TmuxPane pane(program, 160, 50, {"COLORTERM=truecolor", "LC_ALL=C"});
    // 4:3 in 160 x 50 cells: 133 x 50 cells from column 13, a pixel to a cell, the text band
    // (rows 90 to 98 of 200) in cell rows 22 to 24, each seen as two pixel rows.
    Census census = wait_for_show(pane, 160, 50, 150);
    EXPECT_GE(census.stars, 10);
    EXPECT_GE(census.text_top, 44);
    EXPECT_LE(census.text_bottom, 49);
    EXPECT_GE(census.left, 13);
    EXPECT_LE(census.right, 146);
    std::string shown = pane.capture();
    EXPECT_NE(shown.find('#'), std::string::npos);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << "not ASCII";

    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(10), 0);
    expect_terminal_given_back(pane);
    std::string text = pane.capture();
    const std::string why = "intro: the picture was drawn in ASCII";
    size_t at = text.find(why);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(why, at + why.size()), std::string::npos) << "said more than once";
    EXPECT_NE(text.find("ANSI_X3.4-1968, not UTF-8"), std::string::npos) << text;
}

TEST(TerminalIntro, ArrowsAndOtherKeysChangeNothing) {
    TmuxPane pane(program, 80, 25);
    ASSERT_GE(wait_for_show(pane, 80, 25, 20).stars, 10);
    pane.send_keys({"Up", "Down", "Left", "Right", "Home", "End", "PageUp", "DEL", "F1", "F5",
                    "F12", "M-x", "a", "Z", "Enter", "Space", "Tab", "BSpace", "C-z"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(pane.program_pid().has_value()) << "the show ended";
    EXPECT_GE(count(read_pane_picture(pane.capture(true), 80, 25)).stars, 10);

    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(10), 0);
    expect_terminal_given_back(pane);
}

TEST(TerminalIntro, FollowsAResize) {
    TmuxPane pane(program, 80, 25);
    Census small = wait_for_show(pane, 80, 25, 20);
    EXPECT_LE(small.right, 72);  // 66 wide from column 7
    pane.resize(200, 60);
    Census big;
    EXPECT_TRUE(eventually(10,
                           [&] {
                               big = count(read_pane_picture(pane.capture(true), 200, 60));
                               return big.text_top >= 54 && big.text_bottom <= 59 &&
                                      big.right > 100;
                           }))
        << big.text_top << " " << big.text_bottom << " " << big.right;
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(10), 0);
}

// Every way out gives the terminal back as it was and prints the credit line.
struct WayOut {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> signals;
    int status;  // as the shell reports it; -1: any but 0
    bool credit = true;
};

void PrintTo(const WayOut& way, std::ostream* os) {
    *os << way.name;
}

class TerminalIntroWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalIntroWayOut, GivesTheTerminalBack) {
    const WayOut& way = GetParam();
    TmuxPane pane(program, 80, 25);
    ASSERT_GE(wait_for_show(pane, 80, 25, 1).stars, 10);
    // One at a time, the second during the fade.
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    for (const std::string& key : way.keys) {
        pane.send_keys({key});
        pause();
    }
    if (auto pid = pane.program_pid()) {
        for (int s : way.signals) {
            kill(*pid, s);
            pause();
        }
    }
    std::optional<int> status = pane.wait_for_exit(10);
    ASSERT_TRUE(status.has_value());
    if (way.status >= 0) {
        EXPECT_EQ(*status, way.status);
    } else {
        EXPECT_NE(*status, 0);
    }
    expect_terminal_given_back(pane, way.credit);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TerminalIntroWayOut,
    ::testing::Values(WayOut{"Esc", {"Escape"}, {}, 0}, WayOut{"CtrlC", {"C-c"}, {}, 0},
                      WayOut{"CtrlCTwice", {"C-c", "C-c"}, {}, 128 + SIGINT},
                      WayOut{"Sigterm", {}, {SIGTERM}, 0},
                      WayOut{"SigtermTwice", {}, {SIGTERM, SIGTERM}, 128 + SIGTERM},
                      WayOut{"Sighup", {}, {SIGHUP}, 128 + SIGHUP},
                      WayOut{"Sigquit", {}, {SIGQUIT}, 128 + SIGQUIT},
                      // A crash: the terminal given back, then the crash's own course.
                      WayOut{"Crash", {}, {SIGSEGV}, -1, false}),
    [](const auto& way) { return std::string(way.param.name); });

// A terminal has no refresh to follow: asked for the display's pace, the show keeps the VGA's,
// and says so once the terminal is given back, where it can be read, before the credit line.
TEST(TerminalIntro, AskedForTheDisplaysPaceItKeepsTheVgasAndSaysSoOnTheMainScreen) {
    TmuxPane pane(program, 160, 30,
                  {"COLORTERM=truecolor", "INTRO_PACE=display"});  // the note on one line
    ASSERT_GE(wait_for_show(pane, 160, 30, 1).stars, 10);
    pane.send_keys({"Escape"});
    std::optional<int> status = pane.wait_for_exit(10);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    expect_terminal_given_back(pane);
    std::string text = pane.capture();
    auto note = text.find(
        "intro: INTRO_PACE is 'display', but the display does not say when it refreshes; paced "
        "by the VGA's 70.086 Hz");
    ASSERT_NE(note, std::string::npos) << text;
    EXPECT_LT(note, text.find(credit)) << text;
}

// The show started from the pane's shell, as a job of its own: its process once it shows.
std::optional<pid_t> start_show_in_shell(const TmuxPane& pane) {
    pane.start_in_shell(program);
    if (wait_for_show(pane, 80, 25, 20).stars < 10) return std::nullopt;
    return pane.program_pid();
}

// Ctrl+Z, or SIGTSTP from elsewhere, as in less or vim: the terminal is given back exactly
// as it was found before the program stops; `fg` brings back the picture, whole, and the show
// goes on, Esc and all.
struct Suspend {
    const char* name;
    std::string key;  // or else SIGTSTP sent
};

void PrintTo(const Suspend& suspend, std::ostream* os) {
    *os << suspend.name;
}

class TerminalIntroSuspend : public ::testing::TestWithParam<Suspend> {};

TEST_P(TerminalIntroSuspend, GivesTheTerminalBackAndTakesItAgainOnFg) {
    TmuxPane pane(TmuxPane::Shell{}, 80, 25);
    std::optional<pid_t> pid = start_show_in_shell(pane);
    ASSERT_TRUE(pid.has_value());

    if (GetParam().key.empty()) {
        kill(*pid, SIGTSTP);
    } else {
        pane.send_keys({GetParam().key});
    }
    EXPECT_TRUE(eventually(10, [&] { return process_state(*pid) == 'T'; }))
        << "not stopped: " << process_state(*pid);
    EXPECT_TRUE(eventually(10, [&] { return pane.state() == "alternate_on=0 cursor_flag=1"; }))
        << pane.state();
    EXPECT_EQ(pane.capture().find("\xE2\x96"), std::string::npos) << "picture on the main screen";
    pane.type_line("stty -a > '" + pane.path("during.part") + "'; mv '" + pane.path("during.part") +
                   "' '" + pane.path("during") + "'");
    std::string during;
    EXPECT_TRUE(eventually(10, [&] { return !(during = pane.read("during")).empty(); }));
    EXPECT_EQ(during, pane.settings_before());

    pane.type_line("fg; " + pane.finish_in_shell_line());
    EXPECT_TRUE(eventually(10, [&] { return pane.state() == "alternate_on=1 cursor_flag=0"; }))
        << pane.state();
    // Drawn whole on the screen taken over again: stars and the text band.
    Census census = wait_for_show(pane, 80, 25, 20);
    EXPECT_GE(census.stars, 10);
    EXPECT_GE(census.text, 20);
    EXPECT_NE(process_state(*pid), 'T');

    pane.send_keys({"Escape"});  // raw again: the lone byte is Esc
    EXPECT_EQ(pane.wait_for_exit(10), 0);
    expect_terminal_given_back(pane);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalIntroSuspend,
                         ::testing::Values(Suspend{"CtrlZ", "C-z"}, Suspend{"Sigtstp", ""}),
                         [](const auto& suspend) { return std::string(suspend.param.name); });

// The terminal's settings as `stty -a` shows them, read from outside the pane.
std::string settings_of(const TmuxPane& pane) {
    return testing_pc::run_program("/usr/bin/env", {"stty", "-a", "-F", pane.tty()}).out;
}

// Once stopped: the terminal as the shell found it, whatever the stop came from.
void expect_stopped_as_found(const TmuxPane& pane, pid_t pid, const std::string& when) {
    EXPECT_TRUE(eventually(10, [&] { return process_state(pid) == 'T'; }))
        << when << ": not stopped: " << process_state(pid);
    EXPECT_EQ(settings_of(pane), pane.settings_before()) << when;
    EXPECT_TRUE(eventually(10, [&] { return pane.state() == "alternate_on=0 cursor_flag=1"; }))
        << when << ": " << pane.state();
}

// Then `fg`, Esc, and the program ends as ever.
void expect_ends_after_fg(TmuxPane& pane, pid_t pid) {
    pane.type_line("fg; " + pane.finish_in_shell_line());
    EXPECT_TRUE(eventually(10, [&] { return process_state(pid) != 'T'; }));
    wait_for_show(pane, 80, 25, 20);
    pane.send_keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(20), 0);
    expect_terminal_given_back(pane);
}

// As fast as a person can press Ctrl+Z and type fg: every stop leaves the terminal as the
// shell found it, the settings (dash keeps the stopped job's) and the main screen.
TEST(TerminalIntro, CtrlZFiftyTimesInARowEachStopLeavesTheTerminalAsFound) {
    TmuxPane pane(TmuxPane::Shell{}, 80, 25);
    std::optional<pid_t> pid = start_show_in_shell(pane);
    ASSERT_TRUE(pid.has_value());
    for (int stop = 1; stop <= 50 && !HasFailure(); ++stop) {
        pane.send_keys({"C-z"});
        expect_stopped_as_found(pane, *pid, "stop " + std::to_string(stop));
        pane.type_line("fg");
        EXPECT_TRUE(eventually(10, [&] { return process_state(*pid) != 'T'; }));
    }
    pane.send_keys({"C-z"});
    expect_stopped_as_found(pane, *pid, "last stop");
    expect_ends_after_fg(pane, *pid);
}

// The answers to the last frames' questions come before the terminal is given back: none
// reaches the shell as typed input ("^[[?1;2c" before the command typed next).
TEST(TerminalIntro, NoAnswerReachesTheShellAfterTheShowEnds) {
    TmuxPane pane(TmuxPane::Shell{}, 80, 25);
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        pane.type_line(program);
        wait_for_show(pane, 80, 25, 20);
        pane.send_keys({"Escape"});
        EXPECT_TRUE(eventually(20, [&] { return pane.state() == "alternate_on=0 cursor_flag=1"; }));
        const std::string typed = "typed-" + std::to_string(run);
        pane.type_line("echo " + typed);
        EXPECT_TRUE(eventually(10, [&] {
            return pane.capture().find("\n" + typed + "\n") != std::string::npos;
        })) << pane.capture();
        EXPECT_EQ(pane.capture().find("not found"), std::string::npos) << pane.capture();
    }
}

// Signals from outside in storms: stops and continues from elsewhere (continued behind the
// shell's back, the program stops again as it reaches for the terminal), and continues alone.
// Then one more stop, fg and Esc.
struct Storm {
    const char* name;
    std::vector<int> signals;  // sent in turn, again and again
};

void PrintTo(const Storm& storm, std::ostream* os) {
    *os << storm.name;
}

class TerminalIntroStorm : public ::testing::TestWithParam<Storm> {};

TEST_P(TerminalIntroStorm, EachStopLeavesTheTerminalAsFoundAndTheShowEndsAsEver) {
    TmuxPane pane(TmuxPane::Shell{}, 80, 25);
    std::optional<pid_t> pid = start_show_in_shell(pane);
    ASSERT_TRUE(pid.has_value());
    for (int round = 0; round < 200; ++round) {
        for (int signal_number : GetParam().signals)
            kill(*pid, signal_number);
    }
    kill(*pid, SIGTSTP);
    expect_stopped_as_found(pane, *pid, "after the storm");
    expect_ends_after_fg(pane, *pid);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalIntroStorm,
                         ::testing::Values(Storm{"StopAndContinue", {SIGTSTP, SIGCONT}},
                                           Storm{"Continue", {SIGCONT}}, Storm{"Stop", {SIGTSTP}},
                                           Storm{"StopContinueAndResize",
                                                 {SIGTSTP, SIGCONT, SIGWINCH}}),
                         [](const auto& storm) { return std::string(storm.param.name); });

TEST(TerminalIntro, WithoutDisplayOrTerminalSaysSoAndExits1) {
    // Under a time limit: a program that found somewhere to show the intro would run on.
    auto result = testing_pc::run_program(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "timeout", "20", program});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

}  // namespace
