#include "output_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "quoted.h"
#include "stop_signals.h"

namespace capture {

OutputFile::OutputFile(std::string path, bool dash_is_stdout) : path_(std::move(path)) {
    if (dash_is_stdout && path_ == "-") {
        path_ = "standard output";
        fd_ = STDOUT_FILENO;
        owns_fd_ = false;
        return;
    }
    PathKind kind = kind_of(path_);
    if (kind == PathKind::directory) {
        errno = EISDIR;
        fail("cannot write");
    }
    if (kind == PathKind::other) {
        // A FIFO's open waits for a reader, until a stop signal comes.
        while ((fd_ = open_for_writing(path_)) < 0 && errno == EINTR)
            stop_if_signalled();
        if (fd_ < 0) fail("cannot open");
        return;
    }
    fd_ = create_beside(path_, temp_path_);
    if (fd_ < 0) fail("cannot create");
}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && owns_fd_) close(fd_);
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
}

void OutputFile::write(const void* data, size_t size) {
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Windows' write() takes an unsigned int: a gigabyte at a time.
        auto chunk = static_cast<unsigned>(std::min<size_t>(size, size_t{1} << 30));
        auto n = ::write(fd_, bytes, chunk);
        if (n < 0) {
            if (errno != EINTR) fail("cannot write");
        } else {
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        // Between two writes to a slow disk too.
        stop_if_signalled();
    }
}

void OutputFile::commit() {
    int fd = fd_;
    fd_ = -1;
    if (!owns_fd_) return;
    if (close(fd) != 0) fail("cannot write");
    if (temp_path_.empty()) return;
    if (!rename_over(temp_path_, path_)) fail("cannot create");
    temp_path_.clear();
}

void OutputFile::fail(const char* what) {
    const std::string shown = owns_fd_ ? host::quoted(path_) : path_;
    throw OutputError(std::string(what) + " " + shown + ": " + std::strerror(errno));
}

}  // namespace capture
