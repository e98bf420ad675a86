#include "screen_frames.h"

#include <algorithm>
#include <cstring>

#include "dac_colour.h"

namespace testing_pc {

Area picture_area(int width, int height) {
    if (width * 3 > height * 4)
        return Area{(width - height * 4 / 3) / 2, 0, height * 4 / 3, height};
    return Area{0, (height - width * 3 / 4) / 2, width, width * 3 / 4};
}

namespace {

// Whether `shot` shows the frame scaled into `area`, every screen pixel showing the frame pixel
// under its centre, and black all around; `or_before`, a pixel may show the frame before it.
bool shows_frame(const Picture& shot, const std::string& dump, size_t frame, Area area,
                 bool or_before = false) {
    const auto* dac =
        reinterpret_cast<const uint8_t*>(dump.data()) + (frame - 1) * dumped_frame_bytes;
    const uint8_t* screen = dac + 768;
    const uint8_t* dac_before = or_before && frame > 1 ? dac - dumped_frame_bytes : nullptr;
    auto shows = [](const uint8_t* p, const uint8_t* rgb) {
        for (int c = 0; c < 3; ++c) {
            if (p[c] != virtual_pc::expand_component(rgb[c])) return false;
        }
        return true;
    };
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
            int at = row * 320 + column;
            if (shows(p, dac + 3 * screen[at])) continue;
            if (!dac_before || !shows(p, dac_before + 3 * dac_before[768 + at])) return false;
        }
    }
    return true;
}

}  // namespace

size_t frame_shown(const Picture& shot, const std::string& dump, Area area, size_t near) {
    const size_t frames = dump.size() / dumped_frame_bytes;
    near = std::clamp<size_t>(near, 1, frames + 1);
    for (size_t frame = near; frame <= frames; ++frame) {
        if (shows_frame(shot, dump, frame, area)) return frame;
    }
    for (size_t frame = 1; frame < near; ++frame) {
        if (shows_frame(shot, dump, frame, area)) return frame;
    }
    return 0;
}

size_t frame_shown_or_torn(const Picture& shot, const std::string& dump, Area area) {
    const size_t frames = dump.size() / dumped_frame_bytes;
    for (size_t frame = 1; frame <= frames; ++frame) {
        if (shows_frame(shot, dump, frame, area, true)) return frame;
    }
    return 0;
}

std::map<int, int> frames_per_repaint(const std::string& records, const std::string& dump,
                                      int width, int height) {
    const size_t image_bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
    std::map<int, int> histogram;
    size_t previous = 0;
    for (size_t at = 0; at + 4 + image_bytes <= records.size(); at += 4 + image_bytes) {
        uint32_t repaints = 0;
        std::memcpy(&repaints, records.data() + at, 4);
        Picture shot{width, height, {}};
        shot.rgb.assign(records.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        records.begin() + static_cast<std::ptrdiff_t>(at + 4 + image_bytes));
        size_t frame = frame_shown(shot, dump, {0, 0, width, height}, previous);
        if (repaints == 1 && previous > 0 && frame > 0) {
            ++histogram[static_cast<int>(frame) - static_cast<int>(previous)];
        }
        previous = frame;
    }
    return histogram;
}

std::string describe(const std::map<int, int>& histogram) {
    std::string text;
    for (auto [frames, count] : histogram)
        text += " " + std::to_string(frames) + ":" + std::to_string(count);
    return text;
}

}  // namespace testing_pc
