// The intro's text on a stream of the process, written at once: the credit line on stdout, or
// on stderr where stdout carries a video.
#pragma once

#include <cstddef>
#include <cstdio>

#include "console.h"

namespace host {

class StreamConsole final : public virtual_pc::Console {
  public:
    explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
    void write(const char* bytes, size_t count) override;
    int error = 0;  // errno of the write that failed, 0 while none has

  private:
    std::FILE* stream_;
};

}  // namespace host
