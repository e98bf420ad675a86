// The FAT12 image of the boot disk (fat12_image.h).
#include "fat12_image.h"

#include <algorithm>
#include <cstring>

namespace boot_disk {

namespace {

// Low byte first, as the disk stores its words: 00h 02h reads as 512. The caller keeps `at + 1`
// inside the vector.
uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Only the low 16 bits of `value` are stored; a 32-bit field takes two calls, low half first.
void put_word(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// "INTRO.COM" as the 11 characters of a directory entry, "INTRO   COM".
std::string entry_name(const std::string& name) {
    // Without a dot, `npos` makes substr take the whole name, and the extension becomes three
    // spaces.
    const size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // resize pads a short part but also cuts a long one, so the name must already be 8.3.
    base.resize(8, ' ');
    extension.resize(3, ' ');
    return base + extension;
}

// Fills one 32-byte folder entry. `name11` must hold 11 characters; bytes 12 to 21 are not written
// and keep the image's zeros.
void put_entry(std::vector<uint8_t>& image, size_t at, const std::string& name11,
               uint8_t attributes, uint16_t date, uint16_t time, uint16_t cluster, uint32_t size) {
    std::memcpy(&image[at], name11.data(), 11);
    image[at + 11] = attributes;
    put_word(image, at + 22, time);
    put_word(image, at + 24, date);
    put_word(image, at + 26, cluster);
    put_word(image, at + 28, size & 0xFFFF);
    put_word(image, at + 30, size >> 16);
}

// FAT12: two entries in three bytes, the even one in the low 12 bits.
void put_fat_entry(std::vector<uint8_t>& image, size_t fat, uint16_t cluster, uint16_t value) {
    // One and a half bytes per entry, rounded down: cluster 2 starts at byte 3 and cluster 3 at
    // byte 4, so they share byte 4.
    const size_t at = fat + cluster + cluster / 2;
    uint16_t pair = word_at(image, at);
    if (cluster % 2 == 0) {
        // The mask keeps the four bits of the neighbouring entry. `value` must fit in 12 bits:
        // 003h for cluster 2, then FFFh for cluster 3, give the bytes 03 F0 FF.
        pair = static_cast<uint16_t>((pair & 0xF000) | value);
    } else {
        pair = static_cast<uint16_t>((pair & 0x000F) | value << 4);
    }
    put_word(image, at, pair);
}

}  // namespace

// Fields are stored before they are checked, so `layout` is meaningful only when the returned
// message is empty.
std::string read_layout(const std::vector<uint8_t>& boot_code, Layout& layout) {
    if (boot_code.size() < 512) return "the boot code is shorter than one sector";
    if (boot_code[510] != 0x55 || boot_code[511] != 0xAA) {
        return "the boot sector does not end with the signature 55h AAh";
    }
    layout.bytes_per_sector = word_at(boot_code, 11);
    layout.sectors_per_cluster = boot_code[13];
    layout.reserved_sectors = word_at(boot_code, 14);
    layout.fat_count = boot_code[16];
    layout.root_entries = word_at(boot_code, 17);
    layout.total_sectors = word_at(boot_code, 19);
    layout.media = boot_code[21];
    layout.sectors_per_fat = word_at(boot_code, 22);
    layout.volume_label.assign(reinterpret_cast<const char*>(&boot_code[43]), 11);
    // Zero sizes must be refused before the divisions below. Sixteen entries of 32 bytes fill a
    // sector, so a multiple of 16 makes the root folder end on a sector boundary.
    if (layout.bytes_per_sector != 512 || layout.sectors_per_cluster == 0 ||
        layout.fat_count == 0 || layout.root_entries % 16 != 0 || layout.sectors_per_fat == 0) {
        return "the boot sector's parameter block is not one of a FAT12 disk of 512-byte sectors";
    }
    // make_image copies the boot code to the start of the disk; anything beyond the reserved
    // sectors would run into the first FAT.
    if (boot_code.size() > size_t{layout.reserved_sectors} * 512) {
        return "the boot code is larger than the sectors reserved for it";
    }
    // The unsigned subtraction wraps when the data area would start past the end of the disk; the
    // first test below rejects that case.
    const size_t clusters =
        (layout.total_sectors - layout.data_sector()) / layout.sectors_per_cluster;
    // The FAT also holds two entries that belong to no cluster: 2847 clusters make 2849 entries,
    // 4273 bytes by this formula, which fit in nine sectors.
    if (layout.data_sector() >= layout.total_sectors || clusters >= 0xFF5 ||
        (clusters + 2) * 3 / 2 > size_t{layout.sectors_per_fat} * 512) {
        return "the boot sector's parameter block leaves no room for FAT12 clusters";
    }
    return "";
}

// Needs a layout that read_layout accepted with this same boot code, as it divides and copies
// without checking again.
std::vector<uint8_t> make_image(const std::vector<uint8_t>& boot_code, const Layout& layout,
                                const std::string& name, const std::vector<uint8_t>& file,
                                uint16_t dos_date, uint16_t dos_time, std::string& error) {
    const size_t cluster_bytes = size_t{layout.sectors_per_cluster} * 512;
    // Rounded up: with clusters of 512 bytes, 513 bytes take two clusters and an empty file none.
    const size_t clusters = (file.size() + cluster_bytes - 1) / cluster_bytes;
    const size_t free_clusters =
        (layout.total_sectors - layout.data_sector()) / layout.sectors_per_cluster;
    if (clusters > free_clusters) {
        error = name + " does not fit on the disk";
        return {};
    }
    // The zeros already mark free clusters and unused folder entries, and pad the file's last
    // cluster.
    std::vector<uint8_t> image(size_t{layout.total_sectors} * 512, 0);
    std::copy(boot_code.begin(), boot_code.end(), image.begin());
    for (size_t copy = 0; copy < layout.fat_count; ++copy) {
        const size_t fat = (layout.reserved_sectors + copy * layout.sectors_per_fat) * 512;
        // Entry 0 repeats the media byte below four set bits: F0h becomes FF0h.
        put_fat_entry(image, fat, 0, static_cast<uint16_t>(0xF00 | layout.media));
        put_fat_entry(image, fat, 1, 0xFFF);
        for (size_t n = 0; n < clusters; ++n) {
            const bool last = n + 1 == clusters;
            // Each entry names the next cluster and the last holds the end mark: three clusters
            // give 2 to 3, 3 to 4, 4 to FFFh.
            put_fat_entry(image, fat, static_cast<uint16_t>(2 + n),
                          last ? 0xFFF : static_cast<uint16_t>(3 + n));
        }
    }
    const size_t root = layout.root_sector() * 512;
    put_entry(image, root, layout.volume_label, 0x08, dos_date, dos_time, 0, 0);
    // An empty file owns no cluster, so its entry must start at 0 and not at 2.
    put_entry(image, root + 32, entry_name(name), 0x20, dos_date, dos_time, clusters == 0 ? 0 : 2,
              static_cast<uint32_t>(file.size()));
    std::copy(file.begin(), file.end(),
              image.begin() + static_cast<long>(layout.data_sector() * 512));
    return image;
}

}  // namespace boot_disk
