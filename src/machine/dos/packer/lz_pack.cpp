// The packer's compressor and its reference decoder; the format is described in lz_pack.h.
#include "lz_pack.h"

#include <algorithm>
#include <limits>

namespace packer {

namespace {

constexpr size_t min_match = 2;
constexpr size_t max_offset = 256 * 255;  // h - 1 must fit the stub's 8-bit CH
// Of a match longer than this, only the whole length and the lengths up to this one are weighed:
// a long run costs the time of its length, not of its length squared.
constexpr size_t long_match = 64;

size_t gamma_bits(size_t v) {
    size_t bits = 1;
    while (v > 1) {
        bits += 2;
        v >>= 1;
    }
    return bits;
}

size_t match_bits(size_t offset, size_t length) {
    return 1 + gamma_bits((offset - 1) / 256 + 1) + 8 + gamma_bits(length - 1);
}

struct Step {
    size_t bits = std::numeric_limits<size_t>::max();  // from here to the end
    size_t offset = 0;                                 // 0: a literal
    size_t length = 1;
};

size_t common_length(const std::vector<uint8_t>& data, size_t a, size_t b) {
    size_t n = 0;
    while (b + n < data.size() && data[a + n] == data[b + n])
        ++n;
    return n;
}

// The positions before each one that start with the same two bytes, nearest first: earlier[i] is
// the nearest, earlier[earlier[i]] the next, none where it is `none`.
constexpr size_t none = std::numeric_limits<size_t>::max();

std::vector<size_t> same_pairs(const std::vector<uint8_t>& data) {
    std::vector<size_t> earlier(data.size(), none);
    std::vector<size_t> last(65536, none);
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        const size_t pair = size_t{data[i]} << 8 | data[i + 1];
        earlier[i] = last[pair];
        last[pair] = i;
    }
    return earlier;
}

// From the end backwards: the cheapest way from each position to the end. For each length the
// nearest offset that reaches it is the cheapest, so each offset only adds the lengths that no
// nearer one reached.
std::vector<Step> optimal_parse(const std::vector<uint8_t>& data) {
    const std::vector<size_t> earlier = same_pairs(data);
    std::vector<Step> steps(data.size() + 1);
    steps[data.size()].bits = 0;
    for (size_t i = data.size(); i-- > 0;) {
        Step& step = steps[i];
        step = {9 + steps[i + 1].bits, 0, 1};
        size_t reached = min_match - 1;
        for (size_t j = earlier[i]; j != none && i - j <= max_offset; j = earlier[j]) {
            if (i + reached == data.size()) break;  // no match can be longer
            // Only a match longer than the nearer ones adds anything.
            if (data[j + reached] != data[i + reached]) continue;
            const size_t offset = i - j;
            const size_t length = common_length(data, j, i);
            for (size_t n = reached + 1; n <= length; ++n) {
                if (n > long_match && n < length) n = length;  // past it, only the whole one
                const size_t bits = match_bits(offset, n) + steps[i + n].bits;
                if (bits < step.bits) step = {bits, offset, n};
            }
            reached = std::max(reached, length);
        }
    }
    return steps;
}

class BitWriter {
  public:
    void bit(bool value) {
        if (used_ == 8) {
            control_ = out_.size();
            out_.push_back(0);
            used_ = 0;
        }
        if (value) out_[control_] = static_cast<uint8_t>(out_[control_] | (0x80 >> used_));
        ++used_;
    }
    void byte(uint8_t value) { out_.push_back(value); }
    void gamma(size_t v) {
        size_t top = 1;
        while (top * 2 <= v)
            top *= 2;
        for (top >>= 1; top > 0; top >>= 1) {
            bit(true);
            bit((v & top) != 0);
        }
        bit(false);
    }
    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
    size_t control_ = 0;
    int used_ = 8;
};

class BitReader {
  public:
    explicit BitReader(const std::vector<uint8_t>& in) : in_(in) {}
    bool ok() const { return ok_; }
    uint8_t byte() {
        if (pos_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return in_[pos_++];
    }
    bool bit() {
        if (used_ == 8) {
            control_ = byte();
            used_ = 0;
        }
        return (control_ & (0x80 >> used_++)) != 0;
    }
    size_t gamma() {
        size_t v = 1;
        while (ok_ && bit()) {
            if (v > max_offset) ok_ = false;  // longer than any stream this packer writes
            v = v * 2 + (bit() ? 1 : 0);
        }
        return v;
    }

  private:
    const std::vector<uint8_t>& in_;
    size_t pos_ = 0;
    uint8_t control_ = 0;
    int used_ = 8;
    bool ok_ = true;
};

}  // namespace

std::vector<uint8_t> lz_pack(const std::vector<uint8_t>& data) {
    const std::vector<Step> steps = optimal_parse(data);
    BitWriter out;
    for (size_t i = 0; i < data.size(); i += steps[i].length) {
        const Step& step = steps[i];
        if (step.offset == 0) {
            out.bit(false);
            out.byte(data[i]);
            continue;
        }
        out.bit(true);
        out.gamma((step.offset - 1) / 256 + 1);
        out.byte(static_cast<uint8_t>((step.offset - 1) % 256));
        out.gamma(step.length - 1);
    }
    return out.take();
}

std::optional<std::vector<uint8_t>> lz_unpack(const std::vector<uint8_t>& stream, size_t size) {
    BitReader in(stream);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        if (!in.bit()) {
            out.push_back(in.byte());
        } else {
            const size_t high = in.gamma() - 1;
            const size_t offset = high * 256 + in.byte() + 1;
            const size_t length = in.gamma() + 1;
            if (!in.ok() || offset > out.size()) return std::nullopt;
            for (size_t n = 0; n < length; ++n)
                out.push_back(out[out.size() - offset]);
        }
        if (!in.ok()) return std::nullopt;
    }
    if (out.size() != size) return std::nullopt;  // the last match ran past the end
    return out;
}

}  // namespace packer
