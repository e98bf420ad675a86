// The packer's compressor: every stream unpacks to its input, through the reference decoder
// that follows the unpacking stub's reading step for step; and the stream is as short as the
// format allows where that is plain to count.
#include "lz_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

// Far repeats: a random block, then its first half again after `gap` random bytes.
std::vector<uint8_t> far_repeat(size_t gap) {
    std::vector<uint8_t> data = random_bytes(600, 7);
    const std::vector<uint8_t> filler = random_bytes(gap, 8);
    data.insert(data.end(), filler.begin(), filler.end());
    data.insert(data.end(), data.begin(), data.begin() + 300);
    return data;
}

struct Case {
    const char* name;
    std::vector<uint8_t> data;
};

std::vector<Case> cases() {
    std::vector<Case> all = {
        {"one byte", {0x42}},
        {"two equal bytes", {7, 7}},
        {"a run of zeros", std::vector<uint8_t>(40000, 0)},
        {"an overlapping pattern", bytes_of(std::string(5000, 'a') + "ab" + "ababababababab")},
        {"random bytes", random_bytes(5000, 1)},
        {"text", bytes_of("Stars fly out of the dark, and a red line of text crawls through "
                          "the middle; stars fly out of the dark, and a red line of text.")},
        {"offsets just past 256", far_repeat(0)},
        {"offsets past 256", far_repeat(700)},
        {"offsets past 4096", far_repeat(9000)},
        {"offsets past 32768", far_repeat(40000)},
    };
    std::vector<uint8_t> every_byte;
    for (int i = 0; i < 256 * 3; ++i)
        every_byte.push_back(static_cast<uint8_t>(i * 37));
    all.push_back({"every byte value", every_byte});
    return all;
}

TEST(LzPack, EveryStreamUnpacksToItsInput) {
    for (const Case& c : cases()) {
        const std::vector<uint8_t> stream = packer::lz_pack(c.data);
        EXPECT_EQ(packer::lz_unpack(stream, c.data.size()), c.data) << c.name;
    }
}

TEST(LzPack, StreamsAreAsShortAsTheFormatAllows) {
    // Literals cost 9 bits: incompressible data grows by an eighth, plus a control byte.
    const std::vector<uint8_t> noise = random_bytes(4000, 2);
    EXPECT_LE(packer::lz_pack(noise).size(), 4000 + 4000 / 8 + 1);
    // A run is one literal and one long match: a few bytes whatever its length.
    EXPECT_LE(packer::lz_pack(std::vector<uint8_t>(40000, 0)).size(), 8u);
    // A repeat far back still costs a few bytes, not its length.
    const std::vector<uint8_t> repeat = far_repeat(9000);
    EXPECT_LE(packer::lz_pack(repeat).size(), (600 + 9000) * 9 / 8 + 8);
}

TEST(LzPack, DamagedStreamsAreRefused) {
    const std::vector<uint8_t> data = bytes_of(std::string(300, 'x') + "the end of the program");
    std::vector<uint8_t> stream = packer::lz_pack(data);
    const std::vector<uint8_t> cut(stream.begin(), stream.end() - 3);
    EXPECT_FALSE(packer::lz_unpack(cut, data.size())) << "a stream cut short";
    // A first token that is a match reaches before the start: control byte 80h, then h = 1,
    // low byte 0 (offset 1) with nothing unpacked yet.
    EXPECT_FALSE(packer::lz_unpack({0x80, 0x00}, 4)) << "a match before the start";
    EXPECT_EQ(packer::lz_unpack({}, 0), std::vector<uint8_t>{}) << "nothing to unpack";
}

}  // namespace
