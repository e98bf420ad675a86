/*
 * Turns a frame into scaled pixels in the caller's buffer and lists the screen rectangles they
 * cover. The colours are brought up to date first, since that decides whether the noted changes
 * are enough or the whole picture is needed. lay_out() must run before anything is drawn, as it
 * gives the scaler its size. The rectangles returned live in a member that the next call refills.
 */
#include "frame_drawer.h"

namespace host::desktop {

void FrameDrawer::lay_out(int width, int height, PixelLayout layout) {
    area_ = picture_area(width, height);
    scaler_.set_size(area_.width, area_.height);
    layout_ = layout;
    // The palette compares only the DAC, so without this an unchanged DAC would keep pixel values
    // made for the old layout.
    palette_.forget();
    picture_valid_ = false;
}

const std::vector<Area>& FrameDrawer::draw(const virtual_pc::Frame& frame, uint8_t* pixels,
                                           int pitch, DrawTimes& times, Stopwatch& watch) {
    const auto& parts = parts_of(frame, times, watch);
    const auto& drawn = scale(frame.screen, parts, pixels, pitch);
    count_sent(drawn, times);
    times.scale_ns += watch.lap();
    return drawn;
}

const std::vector<Area>& FrameDrawer::parts_of(const virtual_pc::Frame& frame, DrawTimes& times,
                                               Stopwatch& watch) {
    bool new_colours = update_palette(frame.dac);
    times.palette_ns += watch.lap();
    // New colours alter pixels whose indices stayed the same, which the noted changes do not tell.
    const auto& parts = parts_of(frame.changes, new_colours || !picture_valid_);
    picture_valid_ = true;
    return parts;
}

const std::vector<Area>& FrameDrawer::parts_of(const virtual_pc::ScreenChanges& changes,
                                               bool everything) {
    return everything ? all_ : changes_.of(changes, most_);
}

const std::vector<Area>& FrameDrawer::scale(const uint8_t* screen, const std::vector<Area>& parts,
                                            uint8_t* pixels, int pitch) {
    for (const Area& part : parts)
        scaler_.draw(screen, palette_.values(), pixels, pitch, part);
    return on_screen(parts);
}

const std::vector<Area>& FrameDrawer::on_screen(const std::vector<Area>& parts) {
    rectangles_.clear();
    for (const Area& part : parts) {
        Area out = scaler_.output_of(part);
        if (out.width <= 0 || out.height <= 0) continue;  // rows shown on no line
        // From the area's coordinates to the screen's: on 1000 x 600 the area is 800 x 600 at x =
        // 100, so source column 0 lands at 100.
        rectangles_.push_back(Area{area_.x + out.x, area_.y + out.y, out.width, out.height});
    }
    return rectangles_;
}

void count_sent(const std::vector<Area>& sent, DrawTimes& times) {
    times.rectangles += sent.size();
    for (const Area& a : sent)
        times.pixels += static_cast<uint64_t>(a.width) * static_cast<uint64_t>(a.height);
}

}  // namespace host::desktop
