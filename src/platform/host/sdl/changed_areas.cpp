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

const std::vector<Area>& ChangedAreas::find(const uint8_t* now, const uint8_t* before,
                                            size_t most) {
    find_spans(now, before, spans_);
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
