// Where two pictures of mode 13h differ, as a few rectangles: what a frame must send to the
// screen when only its stars and the scroller's band have moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_scaler.h"
#include "screen_changes.h"

namespace host::desktop {

// Rectangles of source pixels (320x200) that together cover every pixel that changed, at most
// `most` of them (most >= 1): changes close to each other share a rectangle, and the more
// changes there are, the farther apart those that share one may lie. Empty when nothing changed.
class ChangedAreas {
  public:
    // What the virtual PC noted as changed since the frame before (Frame::changes): every
    // noted pixel is covered; the whole picture where everything changed.
    const std::vector<Area>& of(const virtual_pc::ScreenChanges& changes, size_t most);
    // Every pixel where `now` and `before` differ, found by comparing the two, for frames that
    // come without their changes.
    const std::vector<Area>& find(const uint8_t* now, const uint8_t* before, size_t most);

    // The changed pixels of a row, columns [first, end).
    struct Span {
        int row, first, end;
    };
    // Around the changed pixels of a tile of 8 x 8 pixels, in row `tile_row` of the tiles.
    struct TileBox {
        Area box;
        int tile_row;
    };

  private:
    std::vector<Span> spans_;
    std::vector<TileBox> boxes_;
    std::vector<size_t> open_[2];  // while joining the tiles' boxes
    std::vector<Area> areas_;
};

// What of each frame a screen that keeps its picture must draw again: all of it where the
// screen does not show the last frame drawn or the palette changed; else what the virtual PC
// noted as changed, or, for a frame that comes without its changes, what differs from the last.
class PartsToDraw {
  public:
    // The screen no longer shows the last frame drawn (laid out anew, contents lost).
    void forget() { picture_valid_ = false; }
    // At most `most` rectangles of `frame` to draw; from then on the screen is taken to show it.
    const std::vector<Area>& of(const virtual_pc::Frame& frame, bool palette_changed, size_t most);

  private:
    ChangedAreas changes_;
    const std::vector<Area> all_{PictureScaler::whole};
    bool picture_valid_ = false;
    uint8_t shown_[virtual_pc::frame_pixels] =
        {};  // the last frame, kept for frames without their changes
    bool shown_valid_ = false;
};

}  // namespace host::desktop
