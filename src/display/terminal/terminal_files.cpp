#include "terminal_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::terminal {

namespace {

// The device behind a terminal's descriptor; for /dev/tty, the terminal it stands for.
bool device_of(int fd, unsigned long& device) {
    unsigned int number = 0;
    if (ioctl(fd, TIOCGDEV, &number) == 0) {
        device = number;
        return true;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    device = st.st_rdev;
    return true;
}

bool same_terminal(int a, int b) {
    unsigned long da = 0, db = 0;
    return device_of(a, da) && device_of(b, db) && da == db;
}

// The terminal behind `fd` opened again: a file description of its own, so that making it
// non-blocking changes nothing for the shell and the other programs on the terminal.
int open_non_blocking(int fd) {
    char path[PATH_MAX];
    if (ttyname_r(fd, path, sizeof path) != 0) return -1;
    int opened = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened >= 0 && !same_terminal(opened, fd)) {
        close(opened);
        return -1;
    }
    return opened;
}

}  // namespace

TerminalFiles::TerminalFiles(int in_fd, int out_fd) : output_(out_fd) {
    if (isatty(in_fd)) {
        keys_ = in_fd;
    } else {
        keys_ = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        own_keys_ = keys_ >= 0;
    }
    keys_from_output_ = keys_ >= 0 && same_terminal(keys_, out_fd);
    writer_ = open_non_blocking(out_fd);
    own_writer_ = writer_ >= 0;
    if (!own_writer_) writer_ = out_fd;
}

TerminalFiles::~TerminalFiles() {
    if (own_keys_) close(keys_);
    if (own_writer_) close(writer_);
}

}  // namespace host::terminal
