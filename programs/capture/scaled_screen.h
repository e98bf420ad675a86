// The Screen enlarged by whole factors, every pixel a block of the same index.
#pragma once

#include <cstdint>
#include <vector>

#include "options.h"

namespace capture {

class ScaledScreen {
  public:
    explicit ScaledScreen(Scale scale);
    int width() const { return width_; }
    int height() const { return height_; }
    // `screen` (320 x 200 indices) enlarged, row after row; valid until the next call.
    const uint8_t* enlarge(const uint8_t* screen);

  private:
    Scale scale_;
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace capture
