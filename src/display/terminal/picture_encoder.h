// The ways a frame can be shown in a terminal, behind one interface: half blocks or ASCII
// characters in 24-bit or 256 colours, kitty graphics, sixel graphics. Each turns a frame into the
// bytes that bring the terminal from the last frame it encoded to this one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "picture.h"
#include "terminal_geometry.h"
#include "video_out.h"

namespace host::terminal {

class PictureEncoder {
  public:
    virtual ~PictureEncoder() = default;
    // The terminal's size. The next frame clears the screen and is drawn whole.
    virtual void place(const TerminalGeometry& terminal) = 0;
    // Appends to `out` what shows `frame`.
    virtual void encode(const virtual_pc::Frame& frame, std::string& out) = 0;
};

enum class PictureMode : uint8_t { kitty, sixel, blocks, blocks_256, ascii, ascii_256 };

struct SixelLimits {
    int colour_registers = 256;
    int max_width = 0, max_height = 0;  // 0: no limit said
};

// `kitty_shared_memory`: the terminal reads kitty's pictures from shared memory.
// `terminal_name`: as the terminal gave it, for what it does with sixel pictures.
std::unique_ptr<PictureEncoder> make_encoder(PictureMode mode, const SixelLimits& sixel,
                                             bool kitty_shared_memory = false,
                                             std::string_view terminal_name = {});

}  // namespace host::terminal
