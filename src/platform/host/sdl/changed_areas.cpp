#include "changed_areas.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "display.h"

namespace host::sdl {

namespace {

using Span = ChangedAreas::Span;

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

// The runs of written pixels of each row, from the bits the virtual PC set as they were written.
void written_spans(const ScreenChanges& changes, std::vector<Span>& spans) {
    spans.clear();
    constexpr int bits = 64;
    constexpr int words_per_row = frame_width / bits;
    static_assert(frame_width % bits == 0, "rows begin at a word");
    const uint64_t* words = changes.written_words();
    for (int r = 0; r < frame_height; ++r) {
        for (int i = 0; i < words_per_row; ++i) {
            uint64_t w = words[r * words_per_row + i];
            int c = i * bits;
            while (w != 0) {
                int first = std::countr_zero(w);
                int end = std::countr_one(w | ((uint64_t{1} << first) - 1));
                w = end == bits ? 0 : w & ~((uint64_t{1} << end) - 1);
                if (!spans.empty() && spans.back().row == r && spans.back().end == c + first) {
                    spans.back().end = c + end;  // runs on from the word before
                } else {
                    spans.push_back(Span{r, c + first, c + end});
                }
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
    written_spans(changes, spans_);
    return join_spans(most);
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

}  // namespace host::sdl
