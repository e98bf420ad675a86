// Where two pictures of mode 13h differ, as a few rectangles: what a frame must send to the
// screen when only its stars and the scroller's band have moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_scaler.h"

namespace host::sdl {

// Rectangles of source pixels (320x200) that together cover every pixel where `now` and
// `before` differ, at most `most` of them (most >= 1): changes close to each other share a
// rectangle, and the more changes there are, the farther apart those that share one may lie.
// Empty when the pictures are equal.
class ChangedAreas {
  public:
    const std::vector<Area>& find(const uint8_t* now, const uint8_t* before, size_t most);

    // The changed pixels of a row, columns [first, end).
    struct Span {
        int row, first, end;
    };

  private:
    std::vector<Span> spans_;
    std::vector<Area> areas_;
};

}  // namespace host::sdl
