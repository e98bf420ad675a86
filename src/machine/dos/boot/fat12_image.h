// A FAT12 disk image laid out from the BIOS parameter block of its own boot code, holding one
// file in consecutive clusters from cluster 2, as a DOS would write it on an empty disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boot_disk {

// The fields of the parameter block that lay out the disk.
struct Layout {
    uint16_t bytes_per_sector = 0;
    uint8_t sectors_per_cluster = 0;
    uint16_t reserved_sectors = 0;
    uint8_t fat_count = 0;
    uint16_t root_entries = 0;
    uint16_t total_sectors = 0;
    uint8_t media = 0;
    uint16_t sectors_per_fat = 0;
    std::string volume_label;  // 11 characters, from the extended block

    size_t root_sector() const { return reserved_sectors + size_t{fat_count} * sectors_per_fat; }
    size_t data_sector() const { return root_sector() + root_entries * 32u / bytes_per_sector; }
};

// The layout the boot code's first sector gives, or an error message (empty when it is sound).
std::string read_layout(const std::vector<uint8_t>& boot_code, Layout& layout);

// The whole image: the boot code, the FATs, the root folder with the volume label and `name`
// (8.3, upper case), the file's data. DOS date and time stamp every entry. Empty with `error`
// set when the file does not fit.
std::vector<uint8_t> make_image(const std::vector<uint8_t>& boot_code, const Layout& layout,
                                const std::string& name, const std::vector<uint8_t>& file,
                                uint16_t dos_date, uint16_t dos_time, std::string& error);

}  // namespace boot_disk
