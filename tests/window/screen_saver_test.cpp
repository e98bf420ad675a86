// The intro as a screen saver: drawing into a window that another program owns (one of the
// test's own, or XScreenSaver's), fitted to it as it changes, until it is stopped or the window
// goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop.h"
#include "own_window.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "show_checks.h"

namespace {

using namespace testing_pc;

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

TEST(IntroScreenSaver, DrawsIntoTheWindowItIsGivenFittedToEachSizeAndEndsWithIt) {
    std::string dump = capture_frames(1400);
    XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const int left = 40, top = 30;
    OwnWindow window(x.display(), {left, top, 200, 150});
    ASSERT_NE(window.id(), 0u);
    BackgroundProgram intro(INTRO, {"-window-id", std::to_string(window.id())}, x.display());

    // As the settings dialog's small preview, then larger, then wider than 4:3.
    for (auto [width, height] : {std::pair{200, 150}, {640, 480}, {300, 100}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        window.resize(width, height);
        EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(width, height), 20,
                                     Area{left, top, width, height}),
                  0u)
            << intro.err();
    }
    ASSERT_TRUE(intro.running());

    window.destroy();
    ASSERT_TRUE(intro.wait(10)) << "the intro went on without its window";
    EXPECT_EQ(intro.exit_code(), 0);
    EXPECT_EQ(intro.out(), "");
    EXPECT_EQ(intro.err(), "");
}

// XScreenSaver gives its window in XSCREENSAVER_WINDOW; without it, the root window. SIGTERM
// ends the show at once: no fade on a window about to vanish, no credit line.
TEST(IntroScreenSaver, RootDrawsIntoTheSaversWindowOrTheRootWindowAndSigtermEndsItAtOnce) {
    std::string dump = capture_frames(1400);
    const int left = 100, top = 50, width = 400, height = 300;
    for (bool saver_window : {true, false}) {
        SCOPED_TRACE(saver_window ? "XSCREENSAVER_WINDOW" : "the root window");
        XServer x(800, 600);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        OwnWindow window(x.display(), {left, top, width, height});
        Environment env;
        if (saver_window) env.emplace_back("XSCREENSAVER_WINDOW", hex(window.id()));
        BackgroundProgram intro(INTRO, {"--root"}, x.display(), env);
        if (saver_window) {
            EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(width, height), 20,
                                         Area{left, top, width, height}),
                      0u);
        } else {
            window.destroy();  // the root window is all there is to see
            EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(800, 600), 20), 0u);
        }
        ASSERT_TRUE(intro.running()) << intro.err();
        intro.send(SIGTERM);
        // No credit line: the intro never faded out and ended; how soon it ends, with no
        // sanitizer's leak check in the way, XScreenSaver's test below measures.
        ASSERT_TRUE(intro.wait(10)) << "SIGTERM did not end the show";
        EXPECT_EQ(intro.exit_code(), 0);
        EXPECT_EQ(intro.out(), "");
        EXPECT_EQ(intro.err(), "");
    }
}

TEST(IntroScreenSaver, AWindowOrDisplayThatIsNotThereIsSaidInOneLine) {
    XServer x(320, 200);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    struct Case {
        std::vector<std::string> args;
        Environment env;
        std::string err;
        bool display = true;
    };
    const Case cases[] = {
        {{"-window-id", "0x3fffffff"},
         {},
         "intro: there is no window 0x3fffffff on the X display\n"},
        {{"-root"},
         {{"XSCREENSAVER_WINDOW", "screen"}},
         "intro: XSCREENSAVER_WINDOW is 'screen', not a window id\n"},
        {{"-root"}, {}, "intro: no X display to draw on: DISPLAY is not set\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        BackgroundProgram intro(INTRO, c.args, c.display ? x.display() : "", c.env);
        ASSERT_TRUE(intro.wait(20));
        EXPECT_EQ(intro.exit_code(), 1);
        EXPECT_EQ(intro.out(), "");
        EXPECT_EQ(intro.err(), c.err);
    }
}

// Whether a process is running a program from `dir`.
bool runs_program_from(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code unreadable;
        auto exe = std::filesystem::read_symlink(entry.path() / "exe", unreadable);
        if (!unreadable && exe.string().starts_with(dir + "/")) return true;
    }
    return false;
}

// XScreenSaver starts no programs as root: as root, it runs as nobody, with a home of its own
// that lists the intro as its only program. The intro and exit-recorder are copied there, so
// that nobody can run them wherever the build is.
TEST(IntroScreenSaver, XScreenSaverShowsItWhenActivatedAndDeactivatingEndsIt) {
    std::string dump = capture_frames(1400);
    XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ScratchDir home;
    namespace fs = std::filesystem;
    const std::string intro = home.path("intro"), recorder = home.path("exit-recorder"),
                      status = home.path("status");
    fs::copy_file(INTRO, intro);
    fs::copy_file(EXIT_RECORDER, recorder);
    std::ofstream(home.path(".xscreensaver"))
        << "mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\n"
           "unfade: False\nsplash: False\ndpmsEnabled: False\n"
        << "programs: \"intro\" " << recorder << " " << status << " " << intro << " --root \\n\n";
    fs::permissions(home.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    std::vector<std::string> args{"-no-splash"};
    std::string saver = "/usr/bin/xscreensaver";
    if (geteuid() == 0) {
        // Where the system's root is closed to other users (a chroot made in a private folder),
        // nobody cannot start any program, XScreenSaver included.
        if (run_program("/usr/bin/setpriv",
                        {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/true"})
                .exit_code != 0) {
            GTEST_SKIP() << "nobody cannot run programs here: is / open to other users?";
        }
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", saver});
        saver = "/usr/bin/setpriv";
    }
    // Leaks are checked where the intro runs as the tests' own child; here a sanitizer's leak
    // check would have to trace the threads of another user's process.
    BackgroundProgram xscreensaver(saver, args, x.display(),
                                   {{"HOME", home.path()}, {"LSAN_OPTIONS", "detect_leaks=0"}});
    setenv("DISPLAY", x.display().c_str(), 1);
    auto command = [](const std::string& what) {
        return run_program("/usr/bin/xscreensaver-command", {what});
    };
    ASSERT_TRUE(wait_for(30, [&] {
        return !xscreensaver.running() || command("-version").exit_code == 0;
    })) << "XScreenSaver did not start";
    ASSERT_TRUE(xscreensaver.running()) << xscreensaver.err();

    EXPECT_EQ(command("-activate").exit_code, 0);
    auto shot = shot_with_text(x.display(), 20);
    ASSERT_TRUE(shot) << "no text on the screen: " << xscreensaver.err();
    EXPECT_GT(frame_shown_within(x.display(), dump, picture_area(800, 600), 10), 0u)
        << "the screen shows none of the stepped virtual PC's frames";
    ASSERT_TRUE(runs_program_from(home.path()));
    // The pointer is the screen saver's, which hides it; the intro leaves it so.
    EXPECT_EQ(run_program(X11_PROBE, {"cursor", "-"}).out, "hidden\n");

    // The show ends at its next frame: held to no time here, since a busy machine may hold
    // XScreenSaver or the intro back for seconds.
    EXPECT_EQ(command("-deactivate").exit_code, 0);
    ASSERT_TRUE(wait_for(10, [&] { return fs::exists(status); })) << xscreensaver.err();
    EXPECT_EQ(read_file(status), "exit 0");
    EXPECT_TRUE(wait_for(1, [&] { return !runs_program_from(home.path()); }));
    xscreensaver.stop();
}

TEST(IntroCommandLine, HelpAndVersionAnswerOnStdoutAndOtherArgumentsAreRefused) {
    auto help = run_program(INTRO, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: intro [options]\n")) << help.out;
    EXPECT_NE(help.out.find("-window-id ID"), std::string::npos);
    EXPECT_EQ(help.err, "");
    auto version = run_program(INTRO, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "intro 1.0.0\n");

    const std::vector<std::vector<std::string>> refused = {
        {"x"},           {"--frames", "1"},    {"-window-id"},         {"-window-id", "0"},
        {"--root", "-"}, {"-window-id", "0x"}, {"-window-id", "12ab"}, {"--window-id=5"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.back());
        auto r = run_program(INTRO, args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("intro: ")) << r.err;
        EXPECT_NE(r.err.find("\nusage: intro [options]\n"), std::string::npos) << r.err;
    }
}

}  // namespace
