/*
 * Turns two runs of bytes into a bitmap of where they differ, which clear() empties between frames
 * and add() merges with another.
 */
#include "screen_changes.h"

#include <bit>
#include <cstring>

namespace virtual_pc {

void ScreenChanges::mark_differences(uint16_t first, const uint8_t* before, const uint8_t* after,
                                     uint32_t count) {
    constexpr uint32_t word = 8;
    uint32_t i = 0;
    for (; i + word <= count; i += word) {  // eight bytes at a time, most of them equal
        uint64_t x, y;
        std::memcpy(&x, before + i, word);
        std::memcpy(&y, after + i, word);
        if (x == y) continue;
        uint64_t diff = x ^ y;
        // nonzero_bytes() takes byte k from bits 8k to 8k + 7, the order a little-endian load
        // gives.
        if constexpr (std::endian::native == std::endian::big) diff = __builtin_bswap64(diff);
        uint64_t bits = nonzero_bytes(diff);  // bit k: byte i + k
        uint32_t at = first + i;
        uint32_t shift = at & 63;
        changed_[at >> 6] |= bits << shift;
        // A group starting past bit 56 straddles two words: at byte 60, bits 0 to 3 land in word 0
        // and 4 to 7 in word 1. The test also rules out an undefined shift by 64 when shift is 0.
        if (shift > 64 - word) changed_[(at >> 6) + 1] |= bits >> (64 - shift);
    }
    for (; i < count; ++i) {
        if (before[i] != after[i]) mark(static_cast<uint16_t>(first + i));
    }
}

void ScreenChanges::clear() {
    std::memset(changed_, 0, sizeof changed_);
    all_ = false;
}

void ScreenChanges::add(const ScreenChanges& other) {
    all_ = all_ || other.all_;
    for (uint32_t w = 0; w < words; ++w)
        changed_[w] |= other.changed_[w];
}

}  // namespace virtual_pc
