// The formats intro-capture records frames in.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "video_out.h"

namespace capture {

class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    virtual void write(const virtual_pc::Frame& frame) = 0;
    // Puts the finished output in place; what is not finished is removed.
    virtual void finish() = 0;
};

// One indexed PNG a frame: DIR/frame-000001.png, ..., the palette the DAC expanded to 8 bits,
// enlarged by `scale`.
std::unique_ptr<FrameWriter> make_png_writer(const std::string& dir, Scale scale = {});

// A raw stream: per frame the 768 DAC bytes, then the 64000 Screen bytes. `path` "-" writes
// to standard output.
std::unique_ptr<FrameWriter> make_dump_writer(const std::string& path);

// A YUV4MPEG2 video at 70.086 frames a second: 4:4:4, BT.601 limited range, enlarged by
// `scale`, the pixel aspect marked (5:6 unscaled). `path` "-" writes to standard output.
std::unique_ptr<FrameWriter> make_y4m_writer(const std::string& path, Scale scale = {});

}  // namespace capture
