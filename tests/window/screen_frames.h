// The stepped virtual PC's frames on the screen: a picture of it, the 4:3 area the intro's
// picture fills, which captured frame it shows, and how far the show moved on from one of a
// compositor's repaints to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_pc {

// 8-bit R, G, B a pixel, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[3 * static_cast<size_t>(y * width + x)]; }
};

struct Area {
    int x, y, width, height;
};

// The largest 4:3 area centred on a `width` x `height` screen, where the picture goes.
Area picture_area(int width, int height);

// Frames as intro-capture --dump writes them: the DAC (768 bytes), then the screen.
inline constexpr size_t dumped_frame_bytes = 768 + 64000;

// The number of the captured frame that the screenshot shows scaled into `area`, every screen
// pixel showing the frame pixel under its centre, black all around; or 0. Frames from `near`
// on are looked at first.
size_t frame_shown(const Picture& shot, const std::string& dump, Area area, size_t near = 1);

// The same, where the screen may have been caught part way through being drawn: every screen
// pixel shows the pixel under its centre of the frame returned or of the frame before it.
size_t frame_shown_or_torn(const Picture& shot, const std::string& dump, Area area);

// For each record of `x11-probe repaints` (`width` x `height` pictures whose whole is the
// intro's picture), the frames that the picture moved on since the record before, where that
// lay exactly one repaint back and both showed one of `dump`'s frames: how many times each
// count was seen.
std::map<int, int> frames_per_repaint(const std::string& records, const std::string& dump,
                                      int width, int height);

// " 1:140 2:3": each count of frames and how many times it was seen.
std::string describe(const std::map<int, int>& histogram);

}  // namespace testing_pc
