#include "frame_painter.h"

#include <cstring>

#include "stopwatch.h"

namespace host::wayland {

void FramePainter::set_size(Size size) {
    size_ = size;
    drawer_.lay_out(size.width, size.height);
    shown_valid_ = false;
}

const std::vector<Area>& FramePainter::paint(const virtual_pc::Frame& frame, uint8_t* pixels,
                                             int stride, HeldPicture& held,
                                             desktop::DrawTimes& times) {
    desktop::Stopwatch watch(times.timed);
    drawer_.update_palette(frame.dac);
    times.palette_ns += watch.lap();

    // What the buffer lacks of the frame: all of it in a buffer new or laid out anew.
    if (!held.valid) {
        std::memset(pixels, 0, static_cast<size_t>(stride) * static_cast<size_t>(size_.height));
    }
    const Area area = drawer_.area();
    drawer_.scale(frame.screen, drawer_.parts_of(held.since, !held.valid),
                  pixels + area.y * stride + area.x * 4, stride);
    held.valid = true;
    held.since.clear();

    // What differs from the frame shown before.
    damage_.clear();
    if (!shown_valid_) {
        damage_.push_back(Area{0, 0, size_.width, size_.height});
    } else {
        damage_ = drawer_.on_screen(to_show_.of(unshown_, most_damage_rectangles));
    }
    shown_valid_ = true;
    unshown_.clear();
    desktop::count_sent(damage_, times);
    times.scale_ns += watch.lap();
    return damage_;
}

}  // namespace host::wayland
