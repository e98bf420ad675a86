// A file that appears under its name only once it is complete.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace capture {

// An output that cannot be written; the message names the path.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes go to a temporary file beside the final one, renamed into place by commit(). A file
// dropped before commit() is removed. Devices and pipes (/dev/null, /dev/stdout, a FIFO) are
// written directly, and so is standard output where `dash_is_stdout` lets "-" name it.
class OutputFile {
  public:
    explicit OutputFile(std::string path, bool dash_is_stdout = false);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    void write(const void* data, size_t size);
    void commit();
    const std::string& path() const { return path_; }

  private:
    [[noreturn]] void fail(const char* what);

    std::string path_;
    std::string temp_path_;  // empty when writing the path itself
    int fd_ = -1;
    bool owns_fd_ = true;  // not standard output
};

}  // namespace capture
