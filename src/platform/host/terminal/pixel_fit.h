// The picture in real pixels, for terminals that show graphics: enlarged by whole factors
// across and down, so that every pixel of the frame becomes a block of the same size, as tall
// as fits in the largest 4:3 area, and as near 4:3 itself (a pixel 1.2 times as tall as wide)
// as whole factors allow.
#pragma once

#include "display.h"

namespace host::terminal {

struct PixelFit {
    int scale_x = 1, scale_y = 1;
    int width = frame_width, height = frame_height;  // scale_x * 320 x scale_y * 200
    int left = 0, top = 0;                           // from the area's top-left corner, in pixels
    bool operator==(const PixelFit&) const = default;
};

// Fitted into `width` x `height` pixels, centred. Where even 320 x 200 does not fit, it is
// 320 x 200 at the top left.
PixelFit fit_pixels(int width, int height);

}  // namespace host::terminal
