#include "screen_changes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace host {

namespace {

// Bits [first, end) of a word, 0 <= first < end <= 64.
uint64_t bits(uint32_t first, uint32_t end) {
    uint64_t upto_end = end == 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
    return upto_end & ~((uint64_t{1} << first) - 1);
}

}  // namespace

void ScreenChanges::mark(uint16_t first, uint32_t count) {
    if (count >= bytes) {
        std::fill(std::begin(written_), std::end(written_), ~uint64_t{0});
        return;
    }
    uint32_t at = first;
    while (count > 0) {
        uint32_t run = std::min(count, bytes - at);  // up to the end of the segment
        uint32_t end = at + run;
        uint32_t w = at / 64, last = (end - 1) / 64;
        if (w == last) {
            written_[w] |= bits(at % 64, end - 64 * w);
        } else {
            written_[w] |= bits(at % 64, 64);
            std::fill(written_ + w + 1, written_ + last, ~uint64_t{0});
            written_[last] |= bits(0, end - 64 * last);
        }
        count -= run;
        at = 0;
    }
}

void ScreenChanges::clear() {
    std::memset(written_, 0, sizeof written_);
    all_ = false;
}

void ScreenChanges::add(const ScreenChanges& other) {
    all_ = all_ || other.all_;
    for (uint32_t w = 0; w < words; ++w)
        written_[w] |= other.written_[w];
}

}  // namespace host
