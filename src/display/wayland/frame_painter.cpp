#include "frame_painter.h"

#include <cstring>

#include "cpu_time.h"

namespace host::wayland {

namespace {

// As on SDL's window surface: changes close together share a rectangle, at most this many,
// each a rectangle of the buffer the compositor reads again.
constexpr size_t most_rectangles = 256;

}  // namespace

void FramePainter::note(const virtual_pc::Frame& frame) {
    if (frame.changes) {
        unshown_.add(*frame.changes);
    } else {
        unshown_known_ = false;
    }
}

void FramePainter::note(const virtual_pc::Frame& frame, HeldPicture& held) {
    if (frame.changes) {
        held.since.add(*frame.changes);
    } else {
        held.since_known = false;
    }
}

void FramePainter::set_size(Size size) {
    size_ = size;
    area_ = desktop::picture_area(size.width, size.height);
    scaler_.set_size(area_.width, area_.height);
    shown_valid_ = false;
}

const std::vector<Area>& FramePainter::paint(const virtual_pc::Frame& frame, uint8_t* pixels,
                                             int stride, HeldPicture& held,
                                             desktop::DrawTimes& times) {
    desktop::Stopwatch watch(times.timed);
    bool new_colours = palette_.update(frame.dac);
    times.palette_ns += watch.lap();

    // What the buffer lacks of the frame.
    static const std::vector<Area> all{desktop::PictureScaler::whole};
    if (!held.valid) {
        std::memset(pixels, 0, static_cast<size_t>(stride) * static_cast<size_t>(size_.height));
        parts_ = all;
    } else if (std::memcmp(held.dac, frame.dac, sizeof held.dac) != 0) {
        parts_ = all;
    } else if (held.since_known) {
        parts_ = to_draw_.of(held.since, most_rectangles);
    } else {
        parts_ = to_draw_.find(frame.screen, held.screen, most_rectangles);
    }
    uint8_t* corner = pixels + area_.y * stride + area_.x * 4;
    for (const Area& part : parts_)
        scaler_.draw(frame.screen, palette_.values(), corner, stride, part);
    std::memcpy(held.screen, frame.screen, sizeof held.screen);
    std::memcpy(held.dac, frame.dac, sizeof held.dac);
    held.valid = true;
    held.since.clear();
    held.since_known = true;

    // What differs from the frame shown before.
    damage_.clear();
    if (!shown_valid_) {
        damage_.push_back(Area{0, 0, size_.width, size_.height});
    } else {
        const auto& changed = new_colours ? all
                              : unshown_known_
                                  ? to_show_.of(unshown_, most_rectangles)
                                  : to_show_.find(frame.screen, shown_, most_rectangles);
        for (const Area& part : changed) {
            Area out = scaler_.output_of(part);
            damage_.push_back(Area{area_.x + out.x, area_.y + out.y, out.width, out.height});
            times.pixels += static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
        }
    }
    std::memcpy(shown_, frame.screen, sizeof shown_);
    shown_valid_ = true;
    unshown_.clear();
    unshown_known_ = true;
    times.rectangles += damage_.size();
    times.scale_ns += watch.lap();
    return damage_;
}

}  // namespace host::wayland
