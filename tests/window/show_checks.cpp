#include "show_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "run_program.h"

namespace testing_pc {

namespace {

using namespace std::chrono_literals;

}  // namespace

std::string capture_frames(int frames) {
    char pattern[] = "/tmp/intro-window-frames-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string path = dir + "/dump";
    auto result = run_program(INTRO_CAPTURE, {"--frames", std::to_string(frames), "--dump", path});
    std::ifstream in(path, std::ios::binary);
    std::string dump{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove_all(dir);
    EXPECT_EQ(dump.size(), static_cast<size_t>(frames) * dumped_frame_bytes) << result.err;
    return dump;
}

size_t frame_shown_within(const std::string& display, const std::string& dump, Area area,
                          double seconds, std::optional<Area> part, bool torn) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        auto shot = screenshot(display);
        if (shot && part) shot = cut(*shot, *part);
        size_t frame = !shot  ? 0
                       : torn ? frame_shown_or_torn(*shot, dump, area)
                              : frame_shown(*shot, dump, area);
        if (frame > 0) return frame;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

size_t later_frame_shown_within(const std::string& display, const std::string& dump, Area area,
                                size_t after, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < end) {
        auto shot = screenshot(display);
        size_t frame = shot ? frame_shown(*shot, dump, area, after + 1) : 0;
        if (frame > after) return frame;
        if (frame > 0) seen = frame;
        std::this_thread::sleep_for(10ms);
    }
    return seen;
}

int brightest_red(const Picture& shot) {
    int red = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) {
        if (shot.rgb[i] > shot.rgb[i + 1]) red = std::max<int>(red, shot.rgb[i]);
    }
    return red;
}

std::optional<Picture> shot_with_text(const std::string& display, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        auto shot = screenshot(display);
        if (shot && brightest_red(*shot) > 0) return shot;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

void tap(const std::string& display, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        xdotool(display, {"keydown", key});
        std::this_thread::sleep_for(60ms);
        xdotool(display, {"keyup", key});
    }
}

Area window_geometry(const std::string& display, const std::string& window) {
    std::string text = xdotool(display, {"getwindowgeometry", "--shell", window});
    Area g{-1, -1, -1, -1};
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

void expect_ended_as_after_esc(BackgroundProgram& intro, const std::string& display) {
    EXPECT_FALSE(intro.running());
    EXPECT_EQ(intro.exit_code(), 0);
    EXPECT_EQ(intro.out(), credit);
    EXPECT_EQ(intro.err(), "");
    if (!display.empty()) {
        EXPECT_EQ(intro_window(display, 0), "");
    }
}

Picture cut(const Picture& shot, Area area) {
    Picture inside{area.width, area.height, {}};
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint8_t* row = shot.at(area.x, y);
        inside.rgb.insert(inside.rgb.end(), row, row + 3 * area.width);
    }
    return inside;
}

}  // namespace testing_pc
