// The intro's 320x200 picture fitted into a terminal: one character cell shows two pixels, one
// above the other, so a cell (about twice as tall as it is wide) holds two square pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "video_out.h"

namespace host::terminal {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// How colours reach the terminal: 24-bit colour codes, or entries of the 256-colour palette.
enum class ColourCodes : uint8_t { rgb, palette_256 };

// What a cell is drawn with: half blocks (UTF-8), two pixels to a cell; or, for terminals
// whose text is not UTF-8, plain ASCII, one pixel to a cell: a space where it is black, a
// '#' in its colour where it is not.
enum class Glyphs : uint8_t { blocks, ascii };

// Where the picture goes, in character cells, and how many pixels it has.
struct PictureFit {
    int width = 0;   // pixels across = cells across
    int height = 0;  // pixel rows, even: two to a cell row
    int left = 0;    // first cell column, from 0
    int top = 0;     // first cell row, from 0
    int cell_rows() const { return height / 2; }
    bool operator==(const PictureFit&) const = default;
};

// The largest 4:3 picture that fits in `columns` x `rows` cells, centred.
PictureFit fit_picture(int columns, int rows);

// Shrinks (or enlarges) the frame to fit.width x fit.height pixels, row after row. Each pixel
// takes the brightest source pixel of the area it covers, so a single-pixel star survives any
// shrink and thin strokes of text stay unbroken. With `shown`, each palette entry is shown in
// the colour it gives (chosen by brightness all the same).
// With `only` (fit.width x fit.height flags), just the pixels flagged are scaled anew; the
// others keep what `pixels` holds.
void scale_frame(const virtual_pc::Frame& frame, const PictureFit& fit, std::vector<Rgb>& pixels,
                 const std::array<Rgb, 256>* shown = nullptr,
                 const std::vector<uint8_t>* only = nullptr);

// Flags, in `flags` (fit.width x fit.height), the pixels of the fitted picture whose source
// pixels hold a change.
void flag_changed_pixels(const virtual_pc::ScreenChanges& changes, const PictureFit& fit,
                         std::vector<uint8_t>& flags);

// The same for any `width` x `height`, as the palette entries the pixels take (with `only`,
// just those flagged; the others keep what `indices` holds).
void shrink_frame(const virtual_pc::Frame& frame, int width, int height,
                  std::vector<uint8_t>& indices, const std::vector<uint8_t>* only = nullptr);

// Palette entry `index` of the frame's DAC as 8-bit colour.
Rgb dac_colour(const virtual_pc::Frame& frame, int index);

}  // namespace host::terminal
