// The intro on terminals that make things hard: one that stops reading, one that never
// answers, one that cannot move its cursor, and the terminal reached with stdin elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "eventually.h"
#include "pty_program.h"
#include "run_program.h"

namespace {

using testing_pc::describe;
using testing_pc::eventually;
using testing_pc::PtyOptions;
using testing_pc::PtyProgram;
using testing_pc::same_settings;

const std::string program = INTRO_PROGRAM;
const std::string credit = "Code by Quillbarrow.";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The alternate screen, and frames drawn in it.
bool showing(const std::string& output) {
    size_t at = output.find("\x1b[?1049h");
    return at != std::string::npos && output.size() - at > 20000;
}

void expect_settings_as_before(const termios& before, const PtyProgram& intro) {
    EXPECT_TRUE(same_settings(intro.settings(), before))
        << "before: " << describe(before) << "\nafter:  " << describe(intro.settings());
}

// However the terminal has stopped reading, every way out ends the program within its limit
// (the fade takes 0.9 s) and gives the terminal back as it was.
struct StalledWayOut {
    const char* name;
    std::string keys;
    int signal_number;  // 0 for none
    bool again;         // sent again every 0.1 s until the program ends
    int status;
};

void PrintTo(const StalledWayOut& way, std::ostream* os) {
    *os << way.name;
}

class StalledTerminal : public ::testing::TestWithParam<StalledWayOut> {};

TEST_P(StalledTerminal, EveryWayOutEndsTheProgram) {
    const StalledWayOut& way = GetParam();
    PtyProgram intro(program);
    termios before = intro.settings_at_start();
    ASSERT_TRUE(intro.read_until(20, showing)) << intro.output().size() << " bytes";
    // From now on the terminal reads nothing, until it takes nothing more.
    ASSERT_TRUE(eventually(20, [&] { return intro.full(); }));

    intro.type(way.keys);
    if (way.signal_number) intro.send(way.signal_number);
    std::optional<int> status;
    // The second SIGTERM ends the program once the fade has begun.
    for (int tries = 0; way.again && tries < 100 && !status; ++tries) {
        status = intro.wait_for_exit(0.1);
        intro.send(way.signal_number);
    }
    if (!status) status = intro.wait_for_exit(5);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, way.status);
    expect_settings_as_before(before, intro);
    // What the terminal had not read of the frames was dropped: the way back out and the
    // credit line come at once when it reads again.
    EXPECT_TRUE(intro.read_until(5, [](const std::string& out) { return has(out, credit); }));
    EXPECT_TRUE(has(intro.output(), "\x1b[?1049l"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StalledTerminal,
    ::testing::Values(StalledWayOut{"Esc", "\x1b", 0, false, 0},
                      StalledWayOut{"Sighup", "", SIGHUP, false, 128 + SIGHUP},
                      StalledWayOut{"SigtermTwice", "", SIGTERM, true, 128 + SIGTERM},
                      StalledWayOut{"Sigquit", "", SIGQUIT, false, 128 + SIGQUIT}),
    [](const auto& way) { return std::string(way.param.name); });

// With stdin elsewhere the keys come from the terminal itself, raw, Esc and Ctrl+C as ever.
struct KeyFromTerminal {
    const char* name;
    std::string keys;
    int status;
};

void PrintTo(const KeyFromTerminal& key, std::ostream* os) {
    *os << key.name;
}

class StdinElsewhere : public ::testing::TestWithParam<KeyFromTerminal> {};

TEST_P(StdinElsewhere, KeysComeFromTheTerminal) {
    PtyOptions options;
    options.stdin_is_terminal = false;
    PtyProgram intro(program, options);
    termios before = intro.settings_at_start();
    ASSERT_TRUE(intro.read_until(20, showing));
    EXPECT_FALSE(intro.settings().c_lflag & (ICANON | ECHO | ISIG)) << "not raw";
    intro.type(GetParam().keys);
    EXPECT_TRUE(intro.read_until(10, [](const std::string& out) { return has(out, credit); }));
    EXPECT_EQ(intro.wait_for_exit(10), GetParam().status);
    expect_settings_as_before(before, intro);
}

INSTANTIATE_TEST_SUITE_P(Keys, StdinElsewhere,
                         ::testing::Values(KeyFromTerminal{"Esc", "\x1b", 0},
                                           KeyFromTerminal{"CtrlC", "\x03", 0},
                                           KeyFromTerminal{"CtrlBackslash", "\x1c", 128 + SIGQUIT}),
                         [](const auto& key) { return std::string(key.param.name); });

// A terminal that only shows the picture, with nothing to read keys from (not the program's
// controlling terminal, stdin elsewhere): its keys keep their signals and their line mode.
TEST(OddTerminal, WithNoTerminalToReadOnlyTheOutputIsSet) {
    PtyOptions options;
    options.controlling = false;
    options.stdin_is_terminal = false;
    PtyProgram intro(program, options);
    termios before = intro.settings_at_start();
    ASSERT_TRUE(intro.read_until(20, showing));
    termios during = intro.settings();
    EXPECT_EQ(during.c_lflag, before.c_lflag);
    EXPECT_EQ(during.c_iflag, before.c_iflag);
    EXPECT_FALSE(during.c_oflag & OPOST) << "line feeds would become CR LF";
    intro.send(SIGTERM);
    EXPECT_TRUE(intro.read_until(10, [](const std::string& out) { return has(out, credit); }));
    EXPECT_EQ(intro.wait_for_exit(10), 0);
    expect_settings_as_before(before, intro);
}

// A terminal that never answers what it can show: an Esc typed while the intro waits for the
// answers ends the show, whether answers come after it or not.
struct Typed {
    const char* name;
    std::string bytes;
};

void PrintTo(const Typed& typed, std::ostream* os) {
    *os << typed.name;
}

class EarlyEsc : public ::testing::TestWithParam<Typed> {};

TEST_P(EarlyEsc, EndsTheShow) {
    PtyProgram intro(program);
    ASSERT_TRUE(intro.read_until(20, [](const std::string& out) { return has(out, "\x1b[c"); }))
        << "no questions";
    intro.type(GetParam().bytes);
    EXPECT_TRUE(intro.read_until(10, [](const std::string& out) { return has(out, credit); }));
    EXPECT_EQ(intro.wait_for_exit(10), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EarlyEsc,
    ::testing::Values(Typed{"EscAlone", "\x1b"}, Typed{"EscThenAnswers", "\x1b\x1b[?62c"},
                      Typed{"KeysAmongAnswers", "a\x1b\x1b[6;20;10t\x1b[?1;2c"}),
    [](const auto& typed) { return std::string(typed.param.name); });

// A terminal slow to answer, continued from elsewhere while a frame's answer is still to come
// (which the program takes as a hint that the shell may have changed the terminal): a stop
// after that still waits for the answer to every frame on its way before it gives the
// terminal back, so that none reaches the shell as typed input. (On a terminal of the test's
// own, the stop itself is dropped by the kernel, and the show goes on.)
TEST(OddTerminal, SlowToAnswerAStopWaitsForEveryAnswerEvenAfterAContinueFromElsewhere) {
    const std::string question = "\x1b[c", answer = "\x1b[?62;22c";
    const std::string enter = "\x1b[?1049h", leave = "\x1b[?1049l";
    auto count = [](const std::string& out, const std::string& part) {
        size_t n = 0;
        for (size_t at = 0; (at = out.find(part, at)) != std::string::npos; at += part.size())
            ++n;
        return n;
    };
    PtyProgram intro(program);
    // The start-up questions end with the first; the next is the first frame's, held.
    ASSERT_TRUE(intro.read_until(20, [&](const std::string& out) { return has(out, question); }));
    intro.type(answer);
    ASSERT_TRUE(
        intro.read_until(20, [&](const std::string& out) { return count(out, question) >= 2; }));
    const size_t entered = count(intro.output(), enter);

    intro.send(SIGCONT);
    ASSERT_TRUE(intro.read_until(20, [&](const std::string& out) {
        return count(out, enter) > entered;
    })) << "the terminal not taken over again";
    // Time for a frame more, where one goes while the first's answer is held.
    intro.read_until(0.5, [&](const std::string& out) { return count(out, question) >= 3; });
    const size_t on_the_way = count(intro.output(), question) - 1;

    intro.send(SIGTSTP);
    bool given_back_early = false;
    for (size_t left = on_the_way; left > 0; --left) {
        // Given time to give the terminal back too soon, then the next answer.
        given_back_early |=
            intro.read_until(0.05, [&](const std::string& out) { return has(out, leave); });
        intro.type(answer);
    }
    EXPECT_FALSE(given_back_early) << on_the_way << " frames on their way";
    EXPECT_TRUE(intro.read_until(10, [&](const std::string& out) { return has(out, leave); }));
}

// Terminals that cannot move their cursor get one line on stderr and nothing at all.
TEST(OddTerminal, WithoutCursorAddressingSaysSoAndExits1) {
    std::string dir = testing::TempDir() + "/intro-terminfo-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    {
        std::ofstream source(dir + "/glass.src");
        source << "glass|a glass terminal that cannot move its cursor,\n\tam, cols#80, lines#24,"
                  " bel=^G, cr=\\r,\n";
    }
    auto tic = testing_pc::run_program("/usr/bin/tic", {"-x", "-o", dir, dir + "/glass.src"});
    ASSERT_EQ(tic.exit_code, 0) << tic.err;

    for (const char* term : {"dumb", "glass"}) {
        SCOPED_TRACE(term);
        PtyOptions options;
        options.environment = {std::string("TERM=") + term, "TERMINFO=" + dir};
        PtyProgram intro(program, options);
        termios before = intro.settings_at_start();
        ASSERT_EQ(intro.wait_for_exit(20), 1);
        std::string err = intro.err();
        EXPECT_TRUE(has(err, "TERM='" + std::string(term) + "'")) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        intro.read_until(0.2, [](const std::string&) { return false; });
        EXPECT_EQ(intro.output(), "");
        expect_settings_as_before(before, intro);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
