// Files read and written whole by the DOS program's build tools: a file written is there
// complete under its name, or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos_build {

bool read_file(const std::string& path, std::vector<uint8_t>& data);
// Written to PATH.partial, then renamed to `path`; false where either fails (nothing left).
bool write_file(const std::string& path, const void* bytes, size_t size);
inline bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
    return write_file(path, data.data(), data.size());
}

}  // namespace dos_build
