// The formats intro-capture records frames in.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace capture {

class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    virtual void write(const host::Frame& frame) = 0;
    // Puts the finished output in place; what is not finished is removed.
    virtual void finish() = 0;
};

// One indexed PNG a frame: DIR/frame-000001.png, ..., the palette the DAC expanded to 8 bits.
std::unique_ptr<FrameWriter> make_png_writer(const std::string& dir);

// A raw stream: per frame the 768 DAC bytes, then the 64000 Screen bytes.
std::unique_ptr<FrameWriter> make_dump_writer(const std::string& path);

}  // namespace capture
