// How every desktop window that keeps its picture draws a frame: the DAC's colours as the
// screen's pixel values, the parts of the picture the screen lacks (what the virtual PC noted
// as changed, or all of it), those parts scaled into the 4:3 area, and the rectangles of the
// screen they cover, which are what the window system is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "changed_areas.h"
#include "picture_scaler.h"
#include "pixel_palette.h"
#include "stopwatch.h"
#include "video_out.h"
#include "window.h"

namespace host::desktop {

// Each rectangle is a request to the window system. The show changes about 140 small ones a
// frame, which cost a window system far less than the pixels they spare; a picture changing
// all over is sent in fewer, larger ones.
inline constexpr size_t usual_most_rectangles = 256;

class FrameDrawer {
  public:
    explicit FrameDrawer(size_t most_rectangles = usual_most_rectangles) : most_(most_rectangles) {}

    // A screen of `width` x `height` pixels of `layout`: the picture fills its 4:3 area, and
    // the next frame is drawn whole.
    void lay_out(int width, int height, PixelLayout layout = {});
    // The 4:3 area, in the screen's pixels; where it holds no pixel, nothing is drawn.
    Area area() const { return area_; }
    bool fits() const { return area_.width > 0 && area_.height > 0; }
    // The screen no longer shows the last frame drawn (its contents lost, or a frame not drawn):
    // the next frame is drawn whole.
    void forget() { picture_valid_ = false; }

    // The whole frame's way: `frame`'s parts that the screen lacks, scaled into `pixels` (the
    // area's top-left pixel, `pitch` bytes from row to row). Returns the rectangles of the
    // screen drawn, counted in `times` (the palette's and the scaling's time too): empty where
    // the screen shows the frame already.
    const std::vector<Area>& draw(const virtual_pc::Frame& frame, uint8_t* pixels, int pitch,
                                  DrawTimes& times, Stopwatch& watch);

    // The same in steps, for a screen that must wait before it is written, or scales the
    // picture itself. The parts of `frame` the screen lacks, at most the drawer's number of
    // rectangles, with the colours brought up to date (timed as the palette's); from then on
    // the screen is taken to show the frame.
    const std::vector<Area>& parts_of(const virtual_pc::Frame& frame, DrawTimes& times,
                                      Stopwatch& watch);
    // Those parts scaled into `pixels`, as draw() does; returns the rectangles of the screen
    // drawn (not counted).
    const std::vector<Area>& scale(const uint8_t* screen, const std::vector<Area>& parts,
                                   uint8_t* pixels, int pitch);

    // For a screen that keeps several pictures (a window's buffers, each behind by frames of
    // its own): the colours of `dac` as pixel values, true where they changed since the last
    // frame; then the parts that `changes` (or, where `everything`, the whole picture) cover,
    // and the rectangles of the screen that show them.
    bool update_palette(const uint8_t* dac) { return palette_.update(dac, layout_); }
    const std::vector<Area>& parts_of(const virtual_pc::ScreenChanges& changes, bool everything);
    const std::vector<Area>& on_screen(const std::vector<Area>& parts);

    const uint32_t* palette() const { return palette_.values(); }
    const PictureScaler& scaler() const { return scaler_; }

  private:
    size_t most_;
    PixelLayout layout_;
    Area area_{0, 0, 0, 0};
    PictureScaler scaler_;
    PixelPalette palette_;
    ChangedAreas changes_;
    const std::vector<Area> all_{PictureScaler::whole};
    bool picture_valid_ = false;
    std::vector<Area> rectangles_;
};

// What the rectangles `sent` cost the window system, added to `times`.
void count_sent(const std::vector<Area>& sent, DrawTimes& times);

}  // namespace host::desktop
