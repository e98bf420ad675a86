// Which bytes of video memory the guest wrote since the last frame, noted as it writes them:
// what a display must draw again, known without comparing whole pictures.
#pragma once

#include <cstdint>

namespace host {

class ScreenChanges {
  public:
    static constexpr uint32_t bytes = 0x10000;  // all of video memory, the Screen first
    static constexpr uint32_t words = bytes / 64;

    void mark(uint16_t offset) { written_[offset >> 6] |= uint64_t{1} << (offset & 63); }
    // Bytes [first, first + count), wrapping within the segment as the guest's addresses do.
    void mark(uint16_t first, uint32_t count);
    // Everything: a new mode, a new palette, a picture before that is not known.
    void mark_all() { all_ = true; }
    // Nothing written since; the frame that was shown is the one written.
    void clear();
    // What `other` changed as well, for a display that shows fewer frames than it is given.
    void add(const ScreenChanges& other);

    bool all() const { return all_; }
    bool written(uint32_t offset) const {
        return all_ || (written_[offset >> 6] >> (offset & 63) & 1) != 0;
    }
    // Bit b of word w: byte 64 * w + b was written. A row of the Screen (320 bytes) is five
    // words, and row r begins at word 5 * r.
    const uint64_t* written_words() const { return written_; }
    // For the services that write video memory without a call (pc_services.h).
    uint64_t* written_words() { return written_; }

  private:
    uint64_t written_[words] = {};
    bool all_ = true;
};

}  // namespace host
