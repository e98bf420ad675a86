// pack-com: compresses a DOS .COM program for the unpacking stub. Writes the stream and an
// assembler include with the sizes the stub needs, each file whole or not at all.
// Usage: pack-com PROGRAM.COM STREAM.lz SIZES.inc
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lz_pack.h"
#include "whole_file.h"

namespace {

using dos_build::read_file;
using dos_build::write_file;

// A .COM program lives in one 64 KiB segment from offset 100h; the stub needs room above the
// program for the packed copy and below the stack.
constexpr size_t max_program = 0xA000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pack-com PROGRAM.COM STREAM.lz SIZES.inc\n");
        return 2;
    }
    std::vector<uint8_t> program;
    if (!read_file(argv[1], program)) {
        std::fprintf(stderr, "pack-com: cannot read %s\n", argv[1]);
        return 1;
    }
    if (program.empty() || program.size() > max_program) {
        std::fprintf(stderr, "pack-com: %s is %zu bytes; a program of 1 to %zu bytes is packed\n",
                     argv[1], program.size(), max_program);
        return 1;
    }
    const std::vector<uint8_t> stream = packer::lz_pack(program);
    if (packer::lz_unpack(stream, program.size()) != program) {
        std::fprintf(stderr, "pack-com: the packed stream of %s does not unpack to it\n", argv[1]);
        return 1;
    }
    const std::string sizes = "# Written by pack-com for " +
                              std::filesystem::path(argv[1]).filename().string() +
                              "\n.equ UNPACKED_SIZE, " + std::to_string(program.size()) +
                              "\n.equ PACKED_STREAM_SIZE, " + std::to_string(stream.size()) + "\n";
    if (!write_file(argv[2], stream.data(), stream.size()) ||
        !write_file(argv[3], sizes.data(), sizes.size())) {
        std::fprintf(stderr, "pack-com: cannot write %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    return 0;
}
