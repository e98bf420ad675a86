#include "gdi_picture.h"

#include <cstring>

namespace host::windows {

using desktop::Area;

void GdiPicture::release() {
    if (memory_dc_) DeleteDC(memory_dc_);
    if (bitmap_) DeleteObject(bitmap_);
    memory_dc_ = nullptr;
    bitmap_ = nullptr;
    pixels_ = nullptr;
}

void GdiPicture::place(HDC dc, Area area) {
    bool same_size = area.width == area_.width && area.height == area_.height;
    area_ = area;
    if (same_size && bitmap_) return;
    release();
    if (area.width <= 0 || area.height <= 0) return;  // stays black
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
        area_ = Area{0, 0, 0, 0};
        return;
    }
    SelectObject(memory_dc_, bitmap_);
    pixels_ = static_cast<uint8_t*>(bits);
    std::memset(pixels_, 0, static_cast<size_t>(area.width) * 4 * static_cast<size_t>(area.height));
    scaler_.set_size(area.width, area.height);
}

void GdiPicture::scale(const uint8_t* screen, const uint32_t* colours,
                       const std::vector<Area>& parts) {
    if (!pixels_) return;
    for (const Area& part : parts)
        scaler_.draw(screen, colours, pixels_, area_.width * 4, part);
}

// A BitBlt for each part. (One BitBlt clipped to a region of them all costs more under Wine,
// which makes the region by joining one rectangle at a time.)
uint64_t GdiPicture::copy(HDC dc, const std::vector<Area>& parts) {
    if (!memory_dc_) return 0;
    uint64_t pixels = 0;
    for (const Area& part : parts) {
        Area out = scaler_.output_of(part);
        BitBlt(dc, area_.x + out.x, area_.y + out.y, out.width, out.height, memory_dc_, out.x,
               out.y, SRCCOPY);
        pixels += static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
    }
    return pixels;
}

void GdiPicture::paint(HDC dc) const {
    if (memory_dc_) {
        BitBlt(dc, area_.x, area_.y, area_.width, area_.height, memory_dc_, 0, 0, SRCCOPY);
    }
}

}  // namespace host::windows
