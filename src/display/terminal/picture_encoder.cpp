#include "picture_encoder.h"

#include "block_encoder.h"
#include "kitty_encoder.h"
#include "sixel_encoder.h"

namespace host::terminal {

std::unique_ptr<PictureEncoder> make_encoder(PictureMode mode, const SixelLimits& sixel,
                                             bool kitty_shared_memory,
                                             std::string_view terminal_name) {
    switch (mode) {
        case PictureMode::kitty:
            return std::make_unique<KittyEncoder>(kitty_shared_memory);
        case PictureMode::sixel:
            return std::make_unique<SixelEncoder>(sixel, terminal_quirks(terminal_name));
        case PictureMode::blocks_256:
            return std::make_unique<BlockEncoder>(ColourCodes::palette_256);
        case PictureMode::ascii:
            return std::make_unique<BlockEncoder>(ColourCodes::rgb, Glyphs::ascii);
        case PictureMode::ascii_256:
            return std::make_unique<BlockEncoder>(ColourCodes::palette_256, Glyphs::ascii);
        case PictureMode::blocks:
            break;
    }
    return std::make_unique<BlockEncoder>(ColourCodes::rgb);
}

}  // namespace host::terminal
