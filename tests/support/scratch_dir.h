// A temporary folder for a test's files, removed with all it holds when the test is done.
#pragma once

#include <string>

namespace testing_pc {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace testing_pc
