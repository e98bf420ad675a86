/*
 * Keeps the scaled picture in a memory bitmap and copies from it to the window. place() must come
 * before draw(): it fixes the area and makes the bitmap, without which draw() and paint() do
 * nothing. draw() scales and copies just what changed; paint() copies the whole bitmap again and
 * needs no frame.
 */
#include "gdi_picture.h"

#include <cstring>

namespace host::windows {

using desktop::Area;

void GdiPicture::release() {
    // The DC goes first: GDI does not delete a bitmap still selected into one. pixels_ points into
    // the bitmap's memory and ends with it.
    if (memory_dc_) DeleteDC(memory_dc_);
    if (bitmap_) DeleteObject(bitmap_);
    memory_dc_ = nullptr;
    bitmap_ = nullptr;
    pixels_ = nullptr;
}

void GdiPicture::place(HDC dc, RECT part) {
    origin_ = POINT{part.left, part.top};
    drawer_.lay_out(part.right - part.left, part.bottom - part.top);
    Area area = drawer_.area();
    area.x += part.left;
    area.y += part.top;
    bool same_size = area.width == area_.width && area.height == area_.height;
    area_ = area;
    if (same_size && bitmap_) return;
    release();
    if (!drawer_.fits()) return;  // stays black
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    memory_dc_ = bitmap_ ? CreateCompatibleDC(dc) : nullptr;
    if (!memory_dc_) {
        release();
        // With an empty area, the window's paint_all() fills this part black too; it spares only
        // areas that have a size.
        area_ = Area{0, 0, 0, 0};
        return;
    }
    SelectObject(memory_dc_, bitmap_);
    pixels_ = static_cast<uint8_t*>(bits);
    std::memset(pixels_, 0, static_cast<size_t>(area.width) * 4 * static_cast<size_t>(area.height));
}

void GdiPicture::draw(HDC dc, const virtual_pc::Frame& frame, desktop::DrawTimes& times,
                      desktop::Stopwatch& watch) {
    if (!pixels_) return;
    const auto& parts = drawer_.parts_of(frame, times, watch);
    if (parts.empty()) return;  // the same picture is on the screen already
    // GDI may still hold batched copies out of this bitmap; pixels written before they are done
    // could show up in them.
    GdiFlush();                 // the bitmap's pixels are ours again
    const auto& drawn = drawer_.scale(frame.screen, parts, pixels_, area_.width * 4);
    times.scale_ns += watch.lap();
    // `drawn` is in the part's pixels, the bitmap in the area's.
    const int to_bitmap_x = area_.x - origin_.x, to_bitmap_y = area_.y - origin_.y;
    // With a part starting at x 1920 and its area at 2160, to_bitmap_x is 240: a rectangle at 250
    // in the part goes to 2170 in the window, from column 10 of the bitmap.
    for (const Area& out : drawn) {
        BitBlt(dc, origin_.x + out.x, origin_.y + out.y, out.width, out.height, memory_dc_,
               out.x - to_bitmap_x, out.y - to_bitmap_y, SRCCOPY);
    }
    GdiFlush();
    desktop::count_sent(drawn, times);
    times.upload_ns += watch.lap();
}

void GdiPicture::paint(HDC dc) const {
    if (memory_dc_) {
        BitBlt(dc, area_.x, area_.y, area_.width, area_.height, memory_dc_, 0, 0, SRCCOPY);
    }
}

}  // namespace host::windows
