#include "picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "dac_colour.h"

namespace host::terminal {

PictureFit fit_picture(int columns, int rows) {
    PictureFit fit;
    if (columns <= 0 || rows <= 0) return fit;
    // As tall as the terminal allows, unless the width then runs out.
    fit.height = 2 * rows;
    fit.width = fit.height * 4 / 3;
    if (fit.width > columns) {
        fit.height = columns * 3 / 4 / 2 * 2;
        fit.width = fit.height * 4 / 3;
    }
    if (fit.width <= 0 || fit.height <= 0) return PictureFit{};
    fit.left = (columns - fit.width) / 2;
    fit.top = (rows - fit.cell_rows()) / 2;
    return fit;
}

namespace {

// The source pixels [first, last) that output pixel i of n covers, out of `size`; at least one.
struct Span {
    int first, last;
};
Span span_of(int i, int n, int size) {
    int first = i * size / n;
    int last = std::max(first + 1, (i + 1) * size / n);
    return {first, last};
}

}  // namespace

Rgb dac_colour(const virtual_pc::Frame& frame, int index) {
    const uint8_t* c = frame.dac + 3 * index;
    return {virtual_pc::expand_component(c[0]), virtual_pc::expand_component(c[1]),
            virtual_pc::expand_component(c[2])};
}

void shrink_frame(const virtual_pc::Frame& frame, int width, int height,
                  std::vector<uint8_t>& indices, const std::vector<uint8_t>* only) {
    indices.resize(static_cast<size_t>(std::max(width, 0)) *
                   static_cast<size_t>(std::max(height, 0)));
    if (indices.empty()) return;

    // Brightness of each palette entry as the eye sees it (Rec. 709 luma of the 8-bit colour).
    uint32_t luma[256];
    for (int i = 0; i < 256; ++i) {
        Rgb c = dac_colour(frame, i);
        luma[i] = 2126u * c.r + 7152u * c.g + 722u * c.b;
    }

    std::vector<Span> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] = span_of(x, width, virtual_pc::frame_width);

    uint8_t* out = indices.data();
    const uint8_t* wanted = only ? only->data() : nullptr;
    for (int y = 0; y < height; ++y) {
        Span rows = span_of(y, height, virtual_pc::frame_height);
        for (const Span& cols : columns) {
            if (wanted && !*wanted++) {
                ++out;
                continue;
            }
            uint8_t best = frame.screen[rows.first * virtual_pc::frame_width + cols.first];
            for (int r = rows.first; r < rows.last; ++r) {
                const uint8_t* row = frame.screen + r * virtual_pc::frame_width;
                for (int c = cols.first; c < cols.last; ++c) {
                    if (luma[row[c]] > luma[best]) best = row[c];
                }
            }
            *out++ = best;
        }
    }
}

void scale_frame(const virtual_pc::Frame& frame, const PictureFit& fit, std::vector<Rgb>& pixels,
                 const std::array<Rgb, 256>* shown, const std::vector<uint8_t>* only) {
    std::vector<uint8_t> indices;
    shrink_frame(frame, fit.width, fit.height, indices, only);
    Rgb colour[256];
    for (int i = 0; i < 256; ++i)
        colour[i] = shown ? (*shown)[static_cast<size_t>(i)] : dac_colour(frame, i);
    pixels.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        if (!only || (*only)[i]) pixels[i] = colour[indices[i]];
    }
}

void flag_changed_pixels(const virtual_pc::ScreenChanges& changes, const PictureFit& fit,
                         std::vector<uint8_t>& flags) {
    flags.assign(static_cast<size_t>(fit.width) * static_cast<size_t>(fit.height), 0);
    if (flags.empty()) return;
    // The fitted pixels [first, last) that cover each source column and row.
    auto covering = [](int n, int size) {
        std::vector<Span> out(static_cast<size_t>(size), Span{n, 0});
        for (int i = 0; i < n; ++i) {
            Span s = span_of(i, n, size);
            for (int source = s.first; source < s.last; ++source) {
                Span& c = out[static_cast<size_t>(source)];
                c.first = std::min(c.first, i);
                c.last = std::max(c.last, i + 1);
            }
        }
        return out;
    };
    std::vector<Span> by_column = covering(fit.width, virtual_pc::frame_width);
    std::vector<Span> by_row = covering(fit.height, virtual_pc::frame_height);
    constexpr int bits = 64;
    const uint64_t* words = changes.changed_words();
    for (int w = 0; w < virtual_pc::frame_pixels / bits; ++w) {
        for (uint64_t word = changes.all() ? ~uint64_t{0} : words[w]; word != 0; word &= word - 1) {
            int at = w * bits + std::countr_zero(word);
            Span xs = by_column[static_cast<size_t>(at % virtual_pc::frame_width)];
            Span ys = by_row[static_cast<size_t>(at / virtual_pc::frame_width)];
            for (int y = ys.first; y < ys.last; ++y) {
                std::fill_n(flags.begin() + static_cast<std::ptrdiff_t>(y * fit.width + xs.first),
                            std::max(0, xs.last - xs.first), 1);
            }
        }
    }
}

}  // namespace host::terminal
