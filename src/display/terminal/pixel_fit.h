// The picture in real pixels, for terminals that show graphics: enlarged by whole factors
// across and down, so that every pixel of the frame becomes a block of the same size, as tall
// as fits in the largest 4:3 area, and as near 4:3 itself (a pixel 1.2 times as tall as wide)
// as whole factors allow. Where even 320 x 200 does not fit, the frame is shrunk to the largest
// 4:3 area, each pixel the brightest of those it covers (as in the half blocks).
#pragma once

#include "video_out.h"

namespace host::terminal {

struct PixelFit {
    int scale_x = 1, scale_y = 1;  // whole factors; 1 when shrunk
    int width = virtual_pc::frame_width,
        height = virtual_pc::frame_height;  // scale_x * 320 x scale_y * 200, or less
    int left = 0, top = 0;                  // from the area's top-left corner, in pixels
    bool shrunk() const {
        return width < virtual_pc::frame_width || height < virtual_pc::frame_height;
    }
    bool operator==(const PixelFit&) const = default;
};

// Fitted into `width` x `height` pixels, centred; 0 x 0 where not a pixel fits.
PixelFit fit_pixels(int width, int height);

}  // namespace host::terminal
