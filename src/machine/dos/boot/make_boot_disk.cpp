// make-boot-disk: the boot disk image, a FAT12 floppy laid out from its boot code's parameter
// block, holding one program. Written whole or not at all. Every entry is dated 1 January 1980,
// the first day DOS knows, so the image depends on its two inputs alone.
// Usage: make-boot-disk BOOT-CODE PROGRAM IMAGE
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fat12_image.h"
#include "whole_file.h"

namespace {

using dos_build::read_file;
using dos_build::write_file;

constexpr uint16_t first_dos_date = (0 << 9) | (1 << 5) | 1;  // 1980-01-01

// "INTRO.COM" from build/dos/INTRO.COM, or nothing where the name is not a DOS one.
std::string dos_name(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    const size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || extension > 3) return "";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || (c == '.' && i == dot);
        if (!allowed) return "";
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-boot-disk BOOT-CODE PROGRAM IMAGE\n");
        return 2;
    }
    std::vector<uint8_t> boot_code, program;
    if (!read_file(argv[1], boot_code) || !read_file(argv[2], program)) {
        std::fprintf(stderr, "make-boot-disk: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const std::string name = dos_name(argv[2]);
    if (name.empty()) {
        std::fprintf(stderr, "make-boot-disk: %s has no DOS file name (8.3, upper case)\n",
                     argv[2]);
        return 1;
    }
    boot_disk::Layout layout;
    std::string error = boot_disk::read_layout(boot_code, layout);
    std::vector<uint8_t> image;
    if (error.empty()) {
        image = boot_disk::make_image(boot_code, layout, name, program, first_dos_date, 0, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "make-boot-disk: %s\n", error.c_str());
        return 1;
    }
    if (!write_file(argv[3], image)) {
        std::fprintf(stderr, "make-boot-disk: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
