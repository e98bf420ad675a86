#include "changed_areas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "video_out.h"

namespace host::desktop {

namespace {

using Span = ChangedAreas::Span;
using TileBox = ChangedAreas::TileBox;

constexpr int tile = 8;
constexpr int tile_rows = virtual_pc::frame_height / tile;

// The changed pixels of each row, found 8 at a time.
void find_spans(const uint8_t* now, const uint8_t* before, std::vector<Span>& spans) {
    spans.clear();
    constexpr int word = 8;
    for (int r = 0; r < virtual_pc::frame_height; ++r) {
        const uint8_t* a = now + r * virtual_pc::frame_width;
        const uint8_t* b = before + r * virtual_pc::frame_width;
        for (int c = 0; c < virtual_pc::frame_width; c += word) {
            uint64_t x = 0, y = 0;
            std::memcpy(&x, a + c, word);
            std::memcpy(&y, b + c, word);
            uint64_t diff = x ^ y;
            if (diff == 0) continue;
            // The lowest and highest changed byte of the value, and the pixels they are.
            int low = std::countr_zero(diff) / 8;
            int high = word - 1 - std::countl_zero(diff) / 8;
            bool little = std::endian::native == std::endian::little;
            int first = c + (little ? low : word - 1 - high);
            int end = c + 1 + (little ? high : word - 1 - low);
            if (!spans.empty() && spans.back().row == r && spans.back().end == c) {
                spans.back().end = end;  // runs on from the word before
            } else {
                spans.push_back(Span{r, first, end});
            }
        }
    }
}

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

// Joins the spans into rectangles: a span joins a rectangle when the two as one cover at most
// `waste` pixels that neither covers; a rectangle that grew is tried against the others again.
void join(const std::vector<Span>& spans, int waste, std::vector<Area>& out) {
    out.clear();
    auto worth = [waste](const Area& a, const Area& b) {
        return size(united(a, b)) - size(a) - size(b) <= waste;
    };
    size_t open = 0;  // rectangles before this one end too far up to take more spans
    for (size_t next = 0; next < spans.size();) {
        // Spans of a row with at most `waste` pixels between them, as one piece.
        const Span& span = spans[next];
        int end = span.end;
        while (++next < spans.size() && spans[next].row == span.row &&
               spans[next].first - end <= waste)
            end = spans[next].end;
        Area piece{span.first, span.row, end - span.first, 1};
        // A rectangle ending more than `waste` rows above would waste a column that long.
        while (open < out.size() && out[open].y + out[open].height + waste < span.row)
            ++open;
        size_t joined = out.size();
        for (size_t i = open; i < out.size(); ++i) {
            if (!worth(out[i], joined == out.size() ? piece : out[joined])) continue;
            if (joined == out.size()) {
                out[i] = united(out[i], piece);
                joined = i;
            } else {  // the grown rectangle takes in another
                out[joined] = united(out[joined], out[i]);
                out.erase(out.begin() + static_cast<ptrdiff_t>(i));
                --i;
            }
        }
        if (joined == out.size()) out.push_back(piece);
        // Kept in order of their bottom edge, so that those done with lie at the front.
        std::sort(out.begin() + static_cast<ptrdiff_t>(open), out.end(),
                  [](const Area& a, const Area& b) { return a.y + a.height < b.y + b.height; });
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

const std::vector<Area>& ChangedAreas::find(const uint8_t* now, const uint8_t* before,
                                            size_t most) {
    find_spans(now, before, spans_);
    join_to_at_most(most, areas_, [&](int waste) { join(spans_, waste, areas_); });
    return areas_;
}

const std::vector<Area>& PartsToDraw::of(const virtual_pc::Frame& frame, bool palette_changed,
                                         size_t most) {
    bool everything = palette_changed || !picture_valid_ || (!frame.changes && !shown_valid_);
    const auto& parts = everything      ? all_
                        : frame.changes ? changes_.of(*frame.changes, most)
                                        : changes_.find(frame.screen, shown_, most);
    shown_valid_ = !frame.changes;
    if (shown_valid_) std::memcpy(shown_, frame.screen, sizeof shown_);
    picture_valid_ = true;
    return parts;
}

}  // namespace host::desktop
