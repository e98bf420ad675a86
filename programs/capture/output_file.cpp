#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quoted.h"
#include "stop_signals.h"
namespace capture {

namespace {

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

OutputFile::OutputFile(std::string path, bool dash_is_stdout) : path_(std::move(path)) {
    if (dash_is_stdout && path_ == "-") {
        path_ = "standard output";
        fd_ = STDOUT_FILENO;
        owns_fd_ = false;
        return;
    }
    struct stat st {};
    if (stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            fail("cannot write");
        }
        // A FIFO's open waits for a reader, until a stop signal comes.
        while ((fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC)) < 0 && errno == EINTR)
            stop_if_signalled();
        if (fd_ < 0) fail("cannot open");
        return;
    }
    std::string pattern = path_ + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkstemp(name.data());
    if (fd_ < 0) fail("cannot create");
    temp_path_ = name.data();
    fchmod(fd_, 0644 & ~current_umask());  // as an ordinary new file, not mkstemp's 0600
}

OutputFile::~OutputFile() {
    if (fd_ >= 0 && owns_fd_) close(fd_);
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
}

void OutputFile::write(const void* data, size_t size) {
    auto bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, bytes, size);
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
    if (rename(temp_path_.c_str(), path_.c_str()) != 0) fail("cannot create");
    temp_path_.clear();
}

void OutputFile::fail(const char* what) {
    const std::string shown = owns_fd_ ? host::quoted(path_) : path_;
    throw OutputError(std::string(what) + " " + shown + ": " + std::strerror(errno));
}

}  // namespace capture
