// The intro program end to end in a real window on an X server of its own, keys sent by
// xdotool, the picture read back from the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "colour.h"
#include "desktop.h"
#include "run_program.h"

namespace {

using namespace std::chrono_literals;
using testing_pc::BackgroundProgram;
using testing_pc::intro_window;
using testing_pc::Picture;
using testing_pc::screenshot;
using testing_pc::XServer;

const std::string credit = "\r\nCode by Quillbarrow.\r\n";
constexpr size_t frame_bytes = 768 + 64000;

struct Area {
    int x, y, width, height;
};

// The stepped virtual PC's frames 1 to `frames`, as intro-capture dumps them.
std::string capture_frames(int frames) {
    char pattern[] = "/tmp/intro-window-frames-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string path = dir + "/dump";
    auto result = testing_pc::run_program(INTRO_CAPTURE,
                                          {"--frames", std::to_string(frames), "--dump", path});
    std::ifstream in(path, std::ios::binary);
    std::string dump{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove_all(dir);
    EXPECT_EQ(dump.size(), static_cast<size_t>(frames) * frame_bytes) << result.err;
    return dump;
}

// Whether `shot` shows the frame scaled into `area`, every screen pixel showing the frame pixel
// under its centre, and black all around.
bool shows_frame(const Picture& shot, const std::string& dump, size_t frame, Area area) {
    const auto* dac = reinterpret_cast<const uint8_t*>(dump.data()) + (frame - 1) * frame_bytes;
    const uint8_t* screen = dac + 768;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.at(x, y);
            int ax = x - area.x;
            int ay = y - area.y;
            if (ax < 0 || ay < 0 || ax >= area.width || ay >= area.height) {
                if (p[0] || p[1] || p[2]) return false;
                continue;
            }
            int column = (2 * ax + 1) * 320 / (2 * area.width);
            int row = (2 * ay + 1) * 200 / (2 * area.height);
            const uint8_t* rgb = dac + 3 * screen[row * 320 + column];
            for (int c = 0; c < 3; ++c) {
                if (p[c] != host::expand_component(rgb[c])) return false;
            }
        }
    }
    return true;
}

// The number of the captured frame that the screenshot shows, or 0.
size_t frame_shown(const Picture& shot, const std::string& dump, Area area) {
    for (size_t frame = 1; frame <= dump.size() / frame_bytes; ++frame) {
        if (shows_frame(shot, dump, frame, area)) return frame;
    }
    return 0;
}

// The brightest red on the screen: the scroller's text is the only red there is.
int brightest_red(const Picture& shot) {
    int red = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) {
        if (shot.rgb[i] > shot.rgb[i + 1]) red = std::max<int>(red, shot.rgb[i]);
    }
    return red;
}

// A screenshot once the text has come in from the right, within `seconds`.
std::optional<Picture> shot_with_text(const std::string& display, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        auto shot = screenshot(display);
        if (shot && brightest_red(*shot) > 0) return shot;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// Presses and releases keys one after another as a person does. The intro looks at port 60h
// once a frame, and as on a PC a key let go within the same 14 ms is never seen down.
void tap(const std::string& display, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        testing_pc::xdotool(display, {"keydown", key});
        std::this_thread::sleep_for(60ms);
        testing_pc::xdotool(display, {"keyup", key});
    }
}

struct Geometry {
    int x, y, width, height;
};

Geometry window_geometry(const std::string& display, const std::string& window) {
    std::string text = testing_pc::xdotool(display, {"getwindowgeometry", "--shell", window});
    Geometry g{-1, -1, -1, -1};
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
        auto at = text.find(std::string("\n") + key);
        if (at == std::string::npos && text.starts_with(key)) at = 0;
        if (at == std::string::npos) continue;
        int value = std::atoi(text.c_str() + text.find('=', at) + 1);
        if (key[0] == 'X') g.x = value;
        if (key[0] == 'Y') g.y = value;
        if (key[0] == 'W') g.width = value;
        if (key[0] == 'H') g.height = value;
    }
    return g;
}

// The credit line exactly, return code 0, nothing else said, and the window gone.
void expect_ended_as_after_esc(BackgroundProgram& intro, const std::string& display) {
    EXPECT_FALSE(intro.running());
    EXPECT_EQ(intro.exit_code(), 0);
    EXPECT_EQ(intro.out(), credit);
    EXPECT_EQ(intro.err(), "");
    EXPECT_EQ(intro_window(display, 0), "");
}

TEST(IntroWindow, ShowsTheVirtualPcsFramesScaledAndOnlyEscEndsIt) {
    XServer x(800, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::string dump = capture_frames(1400);
    const Area area{80, 0, 640, 480};  // 4:3, letterboxed left and right

    // Arguments mean nothing to the intro.
    BackgroundProgram intro(INTRO, {"--frames", "1", "--esc-at", "2", "--help", "x"}, x.display());
    auto shot = shot_with_text(x.display(), 20);
    ASSERT_TRUE(shot) << "no text on the screen; stderr: " << intro.err();
    ASSERT_EQ(shot->width, 800);
    size_t first = frame_shown(*shot, dump, area);
    EXPECT_GT(first, 0u) << "the screen shows none of the stepped virtual PC's frames";
    const int full_red = brightest_red(*shot);

    // Other keys, pressed and held, change nothing: the show goes on as without them.
    tap(x.display(), {"a", "space", "Return", "F1", "shift+z", "Left", "KP_Enter", "ctrl+c",
                      "alt+F4", "Pause", "Print"});
    testing_pc::xdotool(x.display(), {"keydown", "q"});  // held long enough to repeat
    std::this_thread::sleep_for(800ms);
    testing_pc::xdotool(x.display(), {"keyup", "q"});
    auto later = screenshot(x.display());
    ASSERT_TRUE(later);
    EXPECT_GT(frame_shown(*later, dump, area), first);
    ASSERT_TRUE(intro.running());

    // Esc: the text fades, the program ends with the credit line and return code 0.
    tap(x.display(), {"Escape"});
    bool faded_part_way = false;
    while (intro.running()) {
        if (auto fading = screenshot(x.display())) {
            int red = brightest_red(*fading);
            faded_part_way |= red > 0 && red < full_red;
        }
    }
    EXPECT_TRUE(faded_part_way);
    expect_ended_as_after_esc(intro, x.display());
}

TEST(IntroWindow, AltEnterSwitchesToA960x720WindowAndBackThePointerHiddenFullScreen) {
    XServer x(1280, 960);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::string dump = capture_frames(1400);
    BackgroundProgram intro(INTRO, {}, x.display());
    std::string window = intro_window(x.display(), 20);
    ASSERT_NE(window, "");
    ASSERT_TRUE(shot_with_text(x.display(), 20));

    struct Step {
        Geometry geometry;
        Area picture;        // on the screen
        std::string cursor;  // the pointer, in the middle of the screen over the window
    };
    const Step steps[] = {
        {{0, 0, 1280, 960}, {0, 0, 1280, 960}, "hidden\n"},
        {{160, 120, 960, 720}, {160, 120, 960, 720}, "shown\n"},
        {{0, 0, 1280, 960}, {0, 0, 1280, 960}, "hidden\n"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (i > 0) tap(x.display(), {"alt+Return"});
        std::this_thread::sleep_for(300ms);
        Geometry g = window_geometry(x.display(), window);
        EXPECT_EQ(g.x, steps[i].geometry.x);
        EXPECT_EQ(g.y, steps[i].geometry.y);
        EXPECT_EQ(g.width, steps[i].geometry.width);
        EXPECT_EQ(g.height, steps[i].geometry.height);
        setenv("DISPLAY", x.display().c_str(), 1);
        EXPECT_EQ(testing_pc::run_program(X11_PROBE, {"cursor", "-"}).out, steps[i].cursor);
        // Around the window is the bare X screen, so compare the window's part only.
        auto shot = screenshot(x.display());
        ASSERT_TRUE(shot);
        Picture inside{g.width, g.height, {}};
        for (int y = g.y; y < g.y + g.height; ++y) {
            const uint8_t* row = shot->at(g.x, y);
            inside.rgb.insert(inside.rgb.end(), row, row + 3 * g.width);
        }
        Area picture = steps[i].picture;
        EXPECT_GT(frame_shown(inside, dump,
                              {picture.x - g.x, picture.y - g.y, picture.width, picture.height}),
                  0u);
    }
    EXPECT_TRUE(intro.running());
}

TEST(IntroWindow, ClosingTheWindowSigtermAndSigintActAsEsc) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // Twice at once, as `timeout` signals the program and then its process group: one request.
    for (std::string way : {"close", "SIGTERM", "SIGINT", "SIGINT twice at once"}) {
        SCOPED_TRACE(way);
        BackgroundProgram intro(INTRO, {}, x.display());
        std::string window = intro_window(x.display(), 20);
        ASSERT_NE(window, "");
        ASSERT_TRUE(shot_with_text(x.display(), 20));
        if (way == "close") {
            setenv("DISPLAY", x.display().c_str(), 1);
            EXPECT_EQ(testing_pc::run_program(X11_PROBE, {"close", window}).exit_code, 0);
        } else if (way == "SIGINT twice at once") {
            intro.send(SIGINT);
            std::this_thread::sleep_for(2ms);  // delivered one by one, not merged into one
            intro.send(SIGINT);
        } else {
            intro.send(way == "SIGTERM" ? SIGTERM : SIGINT);
        }
        ASSERT_TRUE(intro.wait(20));
        expect_ended_as_after_esc(intro, x.display());
    }
}

TEST(IntroWindow, ASecondSigintDuringTheFadeEndsItAtOnce) {
    XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    BackgroundProgram intro(INTRO, {}, x.display());
    ASSERT_TRUE(shot_with_text(x.display(), 20));
    intro.send(SIGINT);
    std::this_thread::sleep_for(200ms);  // the fade lasts 64 frames, 0.9 s
    ASSERT_TRUE(intro.running());
    intro.send(SIGINT);
    ASSERT_TRUE(intro.wait(5));
    EXPECT_EQ(intro.killed_by(), SIGINT);
    EXPECT_EQ(intro.out(), "");
    EXPECT_EQ(intro_window(x.display(), 0), "");
}

TEST(IntroWindow, WithoutADisplayItSaysSoInOneLineAndExits1) {
    BackgroundProgram intro(INTRO, {}, "");
    ASSERT_TRUE(intro.wait(20));
    EXPECT_EQ(intro.exit_code(), 1);
    EXPECT_EQ(intro.out(), "");
    std::string err = intro.err();
    EXPECT_TRUE(err.starts_with("intro: no display")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.ends_with("\n"));
}

}  // namespace
