#include "changed_areas.h"

#include <algorithm>
#include <bit>

#include "video_out.h"

namespace host::desktop {

namespace {

using TileBox = ChangedAreas::TileBox;

constexpr int tile = 8;
constexpr int tile_rows = virtual_pc::frame_height / tile;

Area united(const Area& a, const Area& b) {
    int x = std::min(a.x, b.x);
    int y = std::min(a.y, b.y);
    return Area{x, y, std::max(a.x + a.width, b.x + b.width) - x,
                std::max(a.y + a.height, b.y + b.height) - y};
}

int size(const Area& a) {
    return a.width * a.height;
}

// The 8 x 8 bits of `bits` (bit c of byte r) mirrored about the diagonal (bit r of byte c).
constexpr uint64_t transposed(uint64_t bits) {
    uint64_t t = (bits ^ (bits >> 7)) & 0x00AA00AA00AA00AA;
    bits ^= t ^ (t << 7);
    t = (bits ^ (bits >> 14)) & 0x0000CCCC0000CCCC;
    bits ^= t ^ (t << 14);
    t = (bits ^ (bits >> 28)) & 0x00000000F0F0F0F0;
    return bits ^ t ^ (t << 28);
}

// The box around the changed pixels of each tile of 8 x 8 pixels where any changed, row of
// tiles after row of tiles, left to right. Eight tiles at a time: the eight rows' words of
// their columns, ORed, give each tile's columns; which tiles changed on each row, mirrored,
// give each tile's rows.
void changed_boxes(const virtual_pc::ScreenChanges& changes, std::vector<TileBox>& boxes) {
    constexpr int bits = 64;
    constexpr int words_per_row = virtual_pc::frame_width / bits;
    static_assert(virtual_pc::frame_width % bits == 0 && bits == tile * tile,
                  "a word is a row of 8 tiles");
    boxes.clear();
    for (int tr = 0; tr < tile_rows; ++tr) {
        const uint64_t* band = changes.changed_words() + tr * tile * words_per_row;
        for (int i = 0; i < words_per_row; ++i) {
            uint64_t columns = 0;  // byte t: the columns of tile t that changed
            uint64_t rows = 0;     // byte r: the tiles that changed on row r, then mirrored
            for (int r = 0; r < tile; ++r) {
                uint64_t word = band[r * words_per_row + i];
                columns |= word;
                rows |= uint64_t{virtual_pc::ScreenChanges::nonzero_bytes(word)} << (tile * r);
            }
            if (columns == 0) continue;
            rows = transposed(rows);
            for (unsigned tiles = virtual_pc::ScreenChanges::nonzero_bytes(columns); tiles != 0;
                 tiles &= tiles - 1) {
                int t = std::countr_zero(tiles);
                auto across = static_cast<uint8_t>(columns >> (tile * t));
                auto down = static_cast<uint8_t>(rows >> (tile * t));
                int left = std::countr_zero(across), top = std::countr_zero(down);
                boxes.push_back(TileBox{Area{i * bits + tile * t + left, tr * tile + top,
                                             tile - std::countl_zero(across) - left,
                                             tile - std::countl_zero(down) - top},
                                        tr});
            }
        }
    }
}

// The tiles' boxes as rectangles: along each row of tiles, a box joins the rectangle before it
// when the two as one cover at most `waste` pixels that neither covers; a rectangle joins the
// one just above it when they have the same columns and touch. `open` and `still_open` are
// room for the rectangles that reach the bottom of a row of tiles.
void join_boxes(const std::vector<TileBox>& boxes, int waste, std::vector<Area>& out,
                std::vector<size_t>& open, std::vector<size_t>& still_open) {
    out.clear();
    open.clear();       // those of the row of tiles above, left to right
    int open_row = -1;  // the row of tiles they reach the bottom of
    for (size_t next = 0; next < boxes.size();) {
        int tr = boxes[next].tile_row;
        if (open_row != tr - 1) open.clear();
        size_t row_first = out.size();
        for (; next < boxes.size() && boxes[next].tile_row == tr; ++next) {
            const Area& box = boxes[next].box;
            if (out.size() > row_first) {
                Area& last = out.back();
                if (size(united(last, box)) - size(last) - size(box) <= waste) {
                    last = united(last, box);
                    continue;
                }
            }
            out.push_back(box);
        }
        // Each rectangle of this row that continues one above, exactly, becomes part of it.
        still_open.clear();
        size_t above = 0, kept = row_first;
        for (size_t i = row_first; i < out.size(); ++i) {
            Area a = out[i];
            while (above < open.size() && out[open[above]].x < a.x)
                ++above;
            size_t joined = SIZE_MAX;
            if (above < open.size()) {
                Area& b = out[open[above]];
                if (b.x == a.x && b.width == a.width && b.y + b.height == a.y) {
                    b.height += a.height;
                    joined = open[above];
                }
            }
            if (joined == SIZE_MAX) {
                out[kept] = a;
                joined = kept++;
            }
            if (a.y + a.height == (tr + 1) * tile) still_open.push_back(joined);
        }
        out.resize(kept);
        open.swap(still_open);
        open_row = tr;
    }
}

// Joined with more and more waste allowed until at most `most` rectangles are left in
// `areas`; in the end, one around all.
template <class Join>
void join_to_at_most(size_t most, std::vector<Area>& areas, Join join) {
    for (int waste : {16, 64, 256, 1024}) {
        join(waste);
        if (areas.size() <= most) return;
    }
    Area all = areas.front();
    for (const Area& a : areas)
        all = united(all, a);
    areas.assign(1, all);
}

}  // namespace

const std::vector<Area>& ChangedAreas::of(const virtual_pc::ScreenChanges& changes, size_t most) {
    if (changes.all()) {
        areas_.assign(1, PictureScaler::whole);
        return areas_;
    }
    changed_boxes(changes, boxes_);
    join_to_at_most(most, areas_,
                    [&](int waste) { join_boxes(boxes_, waste, areas_, open_[0], open_[1]); });
    return areas_;
}

}  // namespace host::desktop
