// A suspend as the terminal display notes it: SIGTSTP asks for a stop, SIGCONT before the stop
// is made takes it back (whatever stopped the program meanwhile was that stop), and a SIGTSTP
// after a SIGCONT stands. Signals raised on the thread that takes them come before raise
// returns, so each step is seen at once.
#include <gtest/gtest.h>

#include <csignal>

#include "terminal_signals.h"

namespace {

using namespace host::terminal;

TEST(TerminalSignals, SigcontTakesBackAStopNotYetMadeAndAStopAfterItStands) {
    struct sigaction tstp {};
    sigaction(SIGTSTP, nullptr, &tstp);
    if (tstp.sa_handler != SIG_DFL) GTEST_SKIP() << "SIGTSTP is not at its default here";
    take_signals(nullptr);
    take_suspend_here();

    EXPECT_FALSE(suspend_pending());
    raise(SIGTSTP);
    EXPECT_TRUE(suspend_pending()) << "SIGTSTP asked for no stop";
    raise(SIGCONT);
    EXPECT_FALSE(suspend_pending()) << "SIGCONT left the stop it came after still to be made";
    EXPECT_FALSE(take_suspend());
    EXPECT_TRUE(take_continued());
    EXPECT_FALSE(take_continued());

    raise(SIGCONT);
    raise(SIGTSTP);
    EXPECT_TRUE(suspend_pending()) << "a stop after SIGCONT was taken back";
    EXPECT_TRUE(take_suspend());
    EXPECT_FALSE(suspend_pending());
    EXPECT_TRUE(take_continued());

    // None pending, so that giving the signals back does not stop this test.
    take_suspend();
    release_signals();
}

}  // namespace
