// The boot disk's image writer: the layout it reads from the boot code's parameter block, the
// boot code it refuses, and the FAT it writes, read back entry by entry.
#include "fat12_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A boot sector with the parameter block of a 1.44 MB floppy and room for `reserved` sectors.
std::vector<uint8_t> boot_code(uint16_t reserved = 4) {
    std::vector<uint8_t> code(size_t{reserved} * 512, 0);
    const uint8_t block[] = {
        0x00, 0x02, 1, static_cast<uint8_t>(reserved), 0, 2, 224, 0, 0x40, 0x0B,
        0xF0, 9,    0};  // from offset 11
    std::copy(std::begin(block), std::end(block), code.begin() + 11);
    const std::string label = "INTRO      ";
    std::copy(label.begin(), label.end(), code.begin() + 43);
    code[510] = 0x55;
    code[511] = 0xAA;
    return code;
}

uint16_t fat_entry(const std::vector<uint8_t>& image, size_t fat, uint16_t cluster) {
    const size_t at = fat + cluster + cluster / 2;
    const uint16_t pair = static_cast<uint16_t>(image[at] | image[at + 1] << 8);
    return cluster % 2 == 0 ? pair & 0x0FFF : pair >> 4;
}

TEST(Fat12Image, BootCodeThatCannotLayOutADiskIsRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> unsigned_code = boot_code();
    unsigned_code[511] = 0;
    cases.push_back({"no signature", unsigned_code});
    cases.push_back({"shorter than a sector", std::vector<uint8_t>(300, 0)});
    std::vector<uint8_t> large_sectors = boot_code();
    large_sectors[12] = 4;  // 1024 bytes a sector
    cases.push_back({"sectors of 1024 bytes", large_sectors});
    std::vector<uint8_t> too_long = boot_code();
    too_long.resize(5 * 512);
    cases.push_back({"longer than its reserved sectors", too_long});
    std::vector<uint8_t> tiny_disk = boot_code();
    tiny_disk[19] = 20;  // 20 sectors in all: nothing left after the root folder
    tiny_disk[20] = 0;
    cases.push_back({"no room for clusters", tiny_disk});
    for (const Case& c : cases) {
        boot_disk::Layout layout;
        EXPECT_NE(boot_disk::read_layout(c.code, layout), "") << c.name;
    }
}

TEST(Fat12Image, TheFileLiesInConsecutiveClustersChainedInBothFats) {
    const std::vector<uint8_t> code = boot_code();
    boot_disk::Layout layout;
    ASSERT_EQ(boot_disk::read_layout(code, layout), "");
    EXPECT_EQ(layout.root_sector(), 22u);
    EXPECT_EQ(layout.data_sector(), 36u);
    std::vector<uint8_t> file(5 * 512 + 1);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7);
    std::string error;
    const std::vector<uint8_t> image =
        boot_disk::make_image(code, layout, "INTRO.COM", file, 0x21, 0, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(image.size(), 1474560u);
    for (size_t copy = 0; copy < 2; ++copy) {
        const size_t fat = (4 + copy * 9) * 512;
        EXPECT_EQ(fat_entry(image, fat, 0), 0xFF0);
        EXPECT_EQ(fat_entry(image, fat, 1), 0xFFF);
        for (uint16_t cluster = 2; cluster < 7; ++cluster) {
            EXPECT_EQ(fat_entry(image, fat, cluster), cluster + 1) << "cluster " << cluster;
        }
        EXPECT_EQ(fat_entry(image, fat, 7), 0xFFF);
        EXPECT_EQ(fat_entry(image, fat, 8), 0);
    }
    const size_t entry = 22 * 512 + 32;  // after the volume label
    EXPECT_EQ(std::string(image.begin() + entry, image.begin() + entry + 11), "INTRO   COM");
    EXPECT_EQ(image[entry + 26], 2);
    EXPECT_EQ(image[entry + 28] | image[entry + 29] << 8, 5 * 512 + 1);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), image.begin() + 36 * 512));
}

TEST(Fat12Image, AFileLargerThanTheDiskIsRefused) {
    const std::vector<uint8_t> code = boot_code();
    boot_disk::Layout layout;
    ASSERT_EQ(boot_disk::read_layout(code, layout), "");
    std::string error;
    const std::vector<uint8_t> file((2880 - 36 + 1) * 512, 0);
    EXPECT_TRUE(boot_disk::make_image(code, layout, "INTRO.COM", file, 0x21, 0, error).empty());
    EXPECT_NE(error, "");
}

}  // namespace
