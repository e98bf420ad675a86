// intro --list-ways, the program run: every way in the order tried, what this machine has for
// each, and the one it would take: the X server's own scaling on an X display, the intro's own
// Wayland client under a compositor, nothing where there is no display (and no terminal).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop.h"
#include "show_checks.h"

namespace {

using namespace testing_pc;

const std::vector<std::string> every_way = {"wayland",     "x11-render",   "x11-shared",
                                            "sdl-surface", "sdl-renderer", "kitty",
                                            "sixel",       "blocks",       "ascii"};

struct Listing {
    std::vector<std::string> names;  // each line's first word, the last line's left out
    std::vector<std::string> lines;
    std::string chosen;  // the last line
};

// Run where `display` names the X display (empty: none), with `env`; no compositor and no SSH
// session unless `env` says so.
Listing list_ways(const std::string& display, const Environment& env) {
    Environment all{{"XDG_RUNTIME_DIR", ""}, {"SSH_CONNECTION", ""}, {"SSH_TTY", ""}};
    all.push_back(no_leak_checks);
    all.insert(all.end(), env.begin(), env.end());
    BackgroundProgram intro(INTRO, {"--list-ways"}, display, all);
    EXPECT_TRUE(intro.wait(30));
    EXPECT_EQ(intro.exit_code(), 0);
    EXPECT_EQ(intro.err(), "");
    Listing listing;
    std::istringstream out(intro.out());
    for (std::string line; std::getline(out, line);)
        listing.lines.push_back(line);
    if (listing.lines.empty()) return listing;
    listing.chosen = listing.lines.back();
    listing.lines.pop_back();
    for (const std::string& line : listing.lines)
        listing.names.push_back(line.substr(0, line.find(' ')));
    return listing;
}

// The line of `name`, after its name.
std::string said_of(const Listing& listing, const std::string& name) {
    for (const std::string& line : listing.lines) {
        if (line.starts_with(name + " "))
            return line.substr(line.find_first_not_of(' ', name.size()));
    }
    return "";
}

TEST(ListWays, OnAnXDisplayTheServerScalesWithoutOneNoWayOpens) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";

    Listing on_x = list_ways(x.display(), {});
    EXPECT_EQ(on_x.names, every_way);
    EXPECT_EQ(said_of(on_x, "wayland"),
              "not tried: DISPLAY names an X display, and WAYLAND_DISPLAY no compositor");
    for (const char* way : {"x11-render", "x11-shared", "sdl-surface", "sdl-renderer"})
        EXPECT_TRUE(said_of(on_x, way).starts_with("tried: ")) << way << ": " << said_of(on_x, way);
    for (const char* way : {"kitty", "sixel", "blocks", "ascii"})
        EXPECT_EQ(said_of(on_x, way), "not tried: stdout is not a terminal") << way;
    EXPECT_TRUE(on_x.chosen.starts_with("chosen: x11-render, ")) << on_x.chosen;

    // The intro told to scale: the server's scaling is not tried.
    Listing intro_scales = list_ways(x.display(), {{"INTRO_X11_SCALING", "intro"}});
    EXPECT_EQ(intro_scales.names, every_way);
    EXPECT_EQ(said_of(intro_scales, "x11-render"),
              "not tried: INTRO_X11_SCALING is 'intro': the intro scales the picture");
    EXPECT_TRUE(intro_scales.chosen.starts_with("chosen: x11-shared, ")) << intro_scales.chosen;

    // An X display that does not answer: tried, and why it fails.
    Listing gone = list_ways(":999", {});
    EXPECT_EQ(said_of(gone, "x11-render"),
              "tried, but fails here: cannot connect to the X display ':999' (DISPLAY): "
              "Connection refused");

    Listing nowhere = list_ways("", {});
    EXPECT_EQ(nowhere.names, every_way);
    EXPECT_EQ(said_of(nowhere, "wayland"),
              "not tried: no compositor: WAYLAND_DISPLAY and XDG_RUNTIME_DIR unset");
    for (const char* way : {"x11-render", "x11-shared"})
        EXPECT_EQ(said_of(nowhere, way), "not tried: no X display: DISPLAY unset") << way;
    EXPECT_TRUE(said_of(nowhere, "sdl-renderer").starts_with("tried, but fails here: no X display"))
        << said_of(nowhere, "sdl-renderer");
    EXPECT_EQ(nowhere.chosen, "chosen: none: no way can show the intro here");

    // Over SSH with no display named, the terminal's ways come first.
    Listing over_ssh = list_ways("", {{"SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22"}});
    std::vector<std::string> terminal_first(every_way.begin() + 5, every_way.end());
    terminal_first.insert(terminal_first.end(), every_way.begin(), every_way.begin() + 5);
    EXPECT_EQ(over_ssh.names, terminal_first);
}

// Each way's name is a value of INTRO_WINDOW_PATH: the others are not tried, the terminal's
// ways still after a window's.
TEST(ListWays, AWayNamedIsTheOnlyOneOfItsKindTried) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Listing shared = list_ways(x.display(), {{"INTRO_WINDOW_PATH", "x11-shared"}});
    EXPECT_EQ(said_of(shared, "x11-render"), "not tried: INTRO_WINDOW_PATH is 'x11-shared'");
    EXPECT_EQ(said_of(shared, "sdl-renderer"), "not tried: INTRO_WINDOW_PATH is 'x11-shared'");
    EXPECT_EQ(said_of(shared, "blocks"), "not tried: stdout is not a terminal");
    EXPECT_TRUE(shared.chosen.starts_with("chosen: x11-shared, ")) << shared.chosen;

    Listing renderer = list_ways(x.display(), {{"INTRO_WINDOW_PATH", "renderer"}});
    EXPECT_EQ(said_of(renderer, "sdl-surface"), "not tried: INTRO_WINDOW_PATH is 'renderer'");
    EXPECT_TRUE(renderer.chosen.starts_with("chosen: sdl-renderer, ")) << renderer.chosen;
}

TEST(ListWays, UnderACompositorItsOwnClientIsChosen) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Weston weston(x.display(), 640, 480, {.pixman = true});
    ASSERT_TRUE(weston.ready()) << "Weston did not start: " << weston.log();
    Listing listing = list_ways("", weston.client_environment());
    EXPECT_EQ(listing.names, every_way);
    EXPECT_TRUE(said_of(listing, "wayland").starts_with("tried: ")) << said_of(listing, "wayland");
    EXPECT_TRUE(listing.chosen.starts_with("chosen: wayland, ")) << listing.chosen;
}

}  // namespace
