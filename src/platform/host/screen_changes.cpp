#include "screen_changes.h"

#include <cstring>

namespace host {

void ScreenChanges::mark_differences(uint16_t first, const uint8_t* before, const uint8_t* after,
                                     uint32_t count) {
    constexpr uint32_t word = 8;
    uint32_t i = 0;
    for (; i + word <= count; i += word) {  // eight bytes at a time, most of them equal
        uint64_t x, y;
        std::memcpy(&x, before + i, word);
        std::memcpy(&y, after + i, word);
        if (x == y) continue;
        for (uint32_t k = i; k < i + word; ++k) {
            if (before[k] != after[k]) mark(static_cast<uint16_t>(first + k));
        }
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

}  // namespace host
