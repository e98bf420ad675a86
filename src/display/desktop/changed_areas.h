// What the virtual PC noted as changed in a picture of mode 13h, as a few rectangles: what a
// frame must send to the screen when only its stars and the scroller's band have moved.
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

    // Around the changed pixels of a tile of 8 x 8 pixels, in row `tile_row` of the tiles.
    struct TileBox {
        Area box;
        int tile_row;
    };

  private:
    std::vector<TileBox> boxes_;
    std::vector<size_t> open_[2];  // while joining the tiles' boxes
    std::vector<Area> areas_;
};

}  // namespace host::desktop
