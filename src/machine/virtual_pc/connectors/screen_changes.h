// Which bytes of video memory the guest changed since the last frame, noted as it writes them:
// what a display must draw again, known without comparing whole pictures. A byte poked is noted
// whatever it held; a move notes only the bytes whose value it changed. A byte changed and
// changed back within a frame stays noted.
#pragma once

#include <cstdint>

namespace virtual_pc {

class ScreenChanges {
  public:
    // Bit k set where bits 8k to 8k + 7 of `value` are not all clear: of the eight bytes of
    // video memory (or pixels) a word of these stands for, eight at a time, which changed.
    static constexpr uint8_t nonzero_bytes(uint64_t value) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
        uint64_t high = (((value & low7) + low7) | value) & ~low7;  // each byte's top bit
        return static_cast<uint8_t>((high >> 7) * 0x0102040810204080 >> 56);
    }

    static constexpr uint32_t bytes = 0x10000;  // all of video memory, the Screen first
    static constexpr uint32_t words = bytes / 64;

    void mark(uint16_t offset) { changed_[offset >> 6] |= uint64_t{1} << (offset & 63); }
    // The bytes [first, first + count) where `before` and `after` differ (count bytes each,
    // first + count <= bytes).
    void mark_differences(uint16_t first, const uint8_t* before, const uint8_t* after,
                          uint32_t count);
    // Everything: a new mode, a new palette, a picture before that is not known.
    void mark_all() { all_ = true; }
    // Nothing changed since: the frame as it is now has been shown.
    void clear();
    // What `other` changed as well, for a display that shows fewer frames than it is given.
    void add(const ScreenChanges& other);

    bool all() const { return all_; }
    bool changed(uint32_t offset) const {
        return all_ || (changed_[offset >> 6] >> (offset & 63) & 1) != 0;
    }
    // Bit b of word w: byte 64 * w + b changed. A row of the Screen (320 bytes) is five
    // words, and row r begins at word 5 * r.
    const uint64_t* changed_words() const { return changed_; }
    // For the service that writes video memory without a call (pc_services.h).
    uint64_t* changed_words() { return changed_; }

  private:
    uint64_t changed_[words] = {};
    bool all_ = true;
};

}  // namespace virtual_pc
