// kitty's graphics protocol (kitty, WezTerm, Ghostty, Konsole): each frame is sent whole as one
// picture, a PNG of the colours it shows (indexed_png.h), under the same image and placement
// number each time, so that it replaces the last without flicker and no pictures pile up in
// the terminal.
//
// The terminal enlarges the picture to fill the cells it is placed on (kitty without blending
// pixels). The frame is sent at its own size with a black margin around it such that the cells
// are whole multiples of that picture in pixels: the terminal then enlarges it by whole factors,
// and sending the enlarged picture itself, which costs seven times the bytes and the CPU, is
// not needed.
//
// Where the terminal is smaller than 320 x 200 pixels, the picture covers the whole cells the
// largest 4:3 area takes, shrunk to their size in pixels as the half blocks are (each pixel the
// brightest of those it covers, so that stars and strokes of the text survive).
//
// Where the terminal runs on the same machine and reads POSIX shared memory (kitty does), each
// frame goes there instead, uncompressed in 24-bit colour, and only the object's name through
// the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "indexed_png.h"
#include "picture_encoder.h"
#include "pixel_fit.h"
#include "shared_pictures.h"

namespace host::terminal {

// zlib's level for the pictures. As PNG of the frame's colours, at 160 x 50 cells (the encoder
// alone): level 4 sends 125 kB/s for 0.19 ms a frame, 6 118 kB/s for 0.23 ms, 9 101 kB/s for 2 ms.
// (In 24-bit colour, before: level 1 sent 258 kB/s for 6 % of a core, 4 150 kB/s for 12 %, 6
// 136 kB/s for 12 %, 9 122 kB/s for 34 %.)
inline constexpr int kitty_compression_level = 6;

// Where the picture goes: the cells it covers, and the frame's place in the picture sent.
struct KittyLayout {
    PixelFit fit;                  // the frame as it shows, in the terminal's pixels; shrunk:
                                   // the cells covered
    int column = 0, row = 0;       // the first cell, from 0
    int columns = 0, rows = 0;     // the cells covered
    int width = 0, height = 0;     // the picture sent, margin included
    int frame_x = 0, frame_y = 0;  // the frame's top left corner in it
    bool shrunk = false;           // the frame shrunk to the picture sent, which has no margin
    bool operator==(const KittyLayout&) const = default;
};

KittyLayout lay_out_kitty(const TerminalGeometry& terminal);

class KittyEncoder final : public PictureEncoder {
  public:
    // With `shared_memory`, the pictures go through shared memory (the terminal said it reads
    // it: it runs on the same machine).
    explicit KittyEncoder(bool shared_memory = false)
        : shared_(shared_memory ? std::make_unique<SharedPictures>() : nullptr) {}
    void place(const TerminalGeometry& terminal) override;
    void encode(const virtual_pc::Frame& frame, std::string& out) override;

  private:
    KittyLayout layout_;
    const uint8_t* picture_source(const virtual_pc::Frame& frame);
    void fill_rgb(const virtual_pc::Frame& frame);
    bool fill_indices(const virtual_pc::Frame& frame);
    void append_payload(const std::string& keys, const std::vector<uint8_t>& data,
                        std::string& out);

    bool clear_ = true;
    std::vector<uint8_t> rgb_, rows_, png_, shrunk_;
    std::vector<Rgb> palette_;
    IndexedPngWriter png_writer_{kitty_compression_level};
    std::string text_;
    std::unique_ptr<SharedPictures> shared_;
};

// The picture's number in the terminal.
inline constexpr int kitty_image_id = 1;

}  // namespace host::terminal
