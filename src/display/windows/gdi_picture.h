// The picture in one 4:3 area of a window, drawn with GDI: what changed is scaled (nearest
// sampling, picture_scaler.h) into a DIB section of the area's size, then copied to the
// window a rectangle at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "picture_scaler.h"

namespace host::windows {

class GdiPicture {
  public:
    GdiPicture() = default;
    GdiPicture(const GdiPicture&) = delete;
    GdiPicture& operator=(const GdiPicture&) = delete;
    ~GdiPicture() { release(); }

    // At `area` of the client area of the window whose DC is `dc`: a black bitmap of the
    // area's size (the one it has, where that size stays). Where none can be made, the area is
    // left empty and the window black there.
    void place(HDC dc, desktop::Area area);
    const desktop::Area& area() const { return area_; }

    // The source pixels of `parts` of `screen` scaled into the bitmap (a DIB's 32-bit pixels
    // are XRGB8888, as `colours` are). GdiFlush() first, where GDI may still read the bitmap.
    void scale(const uint8_t* screen, const uint32_t* colours,
               const std::vector<desktop::Area>& parts);
    // The same parts copied to the window; returns the window pixels sent.
    uint64_t copy(HDC dc, const std::vector<desktop::Area>& parts);
    // All of it, as last drawn.
    void paint(HDC dc) const;

  private:
    void release();

    desktop::Area area_{0, 0, 0, 0};
    HBITMAP bitmap_ = nullptr;
    HDC memory_dc_ = nullptr;
    uint8_t* pixels_ = nullptr;  // the bitmap's, the area's size, 32 bits a pixel
    desktop::PictureScaler scaler_;
};

}  // namespace host::windows
