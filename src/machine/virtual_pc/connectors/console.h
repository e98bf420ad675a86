// Where the bytes the program prints through DOS go.
#pragma once

#include <cstddef>

namespace virtual_pc {

// Where the bytes printed through DOS go.
class Console {
  public:
    virtual ~Console() = default;
    virtual void write(const char* bytes, size_t count) = 0;
};

}  // namespace virtual_pc
