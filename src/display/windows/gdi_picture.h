// The picture in one part of a window (the whole client area, or one monitor's part of it),
// drawn with GDI through the desktop's one way of drawing a frame (frame_drawer.h): in the
// part's 4:3 area, what changed is scaled into a DIB section of the area's size, then copied
// to the window a rectangle at a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame_drawer.h"

namespace host::windows {

// Each rectangle is a BitBlt of its own. The show changes about 140 to 220 small ones a frame;
// joined into fewer, they hold more pixels, which cost more than the calls spared: under Wine
// at 1280x960, intro.exe takes 4.5% of a core with at most 64, 2.4% with 512 or 2048.
inline constexpr size_t most_rectangles = 512;

class GdiPicture {
  public:
    GdiPicture() = default;
    GdiPicture(const GdiPicture&) = delete;
    GdiPicture& operator=(const GdiPicture&) = delete;
    ~GdiPicture() { release(); }

    // Over `part` of the client area of the window whose DC is `dc`: the picture in its 4:3
    // area, a black bitmap of that area's size (the one it has, where the size stays), drawn
    // whole at the next frame. Where no bitmap can be made, the area is empty, the part black.
    void place(HDC dc, RECT part);
    // The 4:3 area, in the client area.
    const desktop::Area& area() const { return area_; }

    // What of `frame` the window lacks, scaled into the bitmap and copied to the window (DC
    // `dc`); counted and timed in `times`.
    void draw(HDC dc, const virtual_pc::Frame& frame, desktop::DrawTimes& times,
              desktop::Stopwatch& watch);
    // All of it, as last drawn.
    void paint(HDC dc) const;

  private:
    void release();

    desktop::FrameDrawer drawer_{most_rectangles};
    POINT origin_{0, 0};  // of the part, in the client area
    desktop::Area area_{0, 0, 0, 0};
    HBITMAP bitmap_ = nullptr;
    HDC memory_dc_ = nullptr;
    uint8_t* pixels_ = nullptr;  // the bitmap's, the area's size, 32 bits a pixel (XRGB8888)
};

}  // namespace host::windows
