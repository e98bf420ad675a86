#include "changed_areas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "display.h"

namespace host::sdl {

namespace {

using Span = ChangedAreas::Span;
using TileBox = ChangedAreas::TileBox;

constexpr int tile = 8;
constexpr int tile_columns = frame_width / tile;
constexpr int tile_rows = frame_height / tile;

// The changed pixels of each row, found 8 at a time.
void find_spans(const uint8_t* now, const uint8_t* before, std::vector<Span>& spans) {
    spans.clear();
    constexpr int word = 8;
    for (int r = 0; r < frame_height; ++r) {
        const uint8_t* a = now + r * frame_width;
        const uint8_t* b = before + r * frame_width;
        for (int c = 0; c < frame_width; c += word) {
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

// The box around the changed pixels of each tile of 8 x 8 pixels where any changed, row of
// tiles after row of tiles, left to right.
void changed_boxes(const ScreenChanges& changes, std::vector<TileBox>& boxes) {
    constexpr int bits = 64;
    constexpr int words_per_row = frame_width / bits;
    static_assert(frame_width % bits == 0 && bits % tile == 0, "rows and tiles begin at a word");
    boxes.clear();
    const uint64_t* words = changes.changed_words();
    Area row_boxes[tile_columns];
    for (int tr = 0; tr < tile_rows; ++tr) {
        uint64_t any = 0;
        for (int i = tr * tile * words_per_row; i < (tr + 1) * tile * words_per_row; ++i)
            any |= words[i];
        if (any == 0) continue;
        std::fill(std::begin(row_boxes), std::end(row_boxes), Area{0, 0, 0, 0});
        for (int r = tr * tile; r < (tr + 1) * tile; ++r) {
            for (int i = 0; i < words_per_row; ++i) {
                uint64_t w = words[r * words_per_row + i];
                while (w != 0) {
                    int t = std::countr_zero(w) / tile;  // the tile's eight bits in the word
                    auto bits_of_tile = static_cast<uint8_t>(w >> (tile * t));
                    w &= ~(uint64_t{0xFF} << (tile * t));
                    int base = i * bits + tile * t;
                    int first = base + std::countr_zero(bits_of_tile);
                    int end = base + tile - std::countl_zero(bits_of_tile);
                    Area& box = row_boxes[base / tile];
                    if (box.width == 0) {
                        box = Area{first, r, end - first, 1};
                    } else {
                        int x = std::min(box.x, first);
                        box.width = std::max(box.x + box.width, end) - x;
                        box.x = x;
                        box.height = r + 1 - box.y;
                    }
                }
            }
        }
        for (const Area& box : row_boxes) {
            if (box.width != 0) boxes.push_back(TileBox{box, tr});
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

}  // namespace

const std::vector<Area>& ChangedAreas::of(const ScreenChanges& changes, size_t most) {
    if (changes.all()) {
        areas_.assign(1, PictureScaler::whole);
        return areas_;
    }
    changed_boxes(changes, boxes_);
    // More and more waste allowed until few enough rectangles are left; in the end, one
    // around all.
    for (int waste : {16, 64, 256, 1024}) {
        join_boxes(boxes_, waste, areas_, open_[0], open_[1]);
        if (areas_.size() <= most) return areas_;
    }
    Area all = areas_.front();
    for (const Area& a : areas_)
        all = united(all, a);
    areas_.assign(1, all);
    return areas_;
}

const std::vector<Area>& ChangedAreas::find(const uint8_t* now, const uint8_t* before,
                                            size_t most) {
    find_spans(now, before, spans_);
    return join_spans(most);
}

const std::vector<Area>& ChangedAreas::join_spans(size_t most) {
    if (spans_.empty()) {
        areas_.clear();
        return areas_;
    }
    // More and more waste allowed until few enough rectangles are left; in the end, one
    // around all.
    for (int waste : {16, 64, 256, 1024}) {
        join(spans_, waste, areas_);
        if (areas_.size() <= most) return areas_;
    }
    Area all = areas_.front();
    for (const Area& a : areas_)
        all = united(all, a);
    areas_.assign(1, all);
    return areas_;
}

const std::vector<Area>& PartsToDraw::of(const Frame& frame, bool palette_changed, size_t most) {
    bool everything = palette_changed || !picture_valid_ || (!frame.changes && !shown_valid_);
    const auto& parts = everything      ? all_
                        : frame.changes ? changes_.of(*frame.changes, most)
                                        : changes_.find(frame.screen, shown_, most);
    shown_valid_ = !frame.changes;
    if (shown_valid_) std::memcpy(shown_, frame.screen, sizeof shown_);
    picture_valid_ = true;
    return parts;
}

}  // namespace host::sdl
