#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

void keep_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as the ones below it are open.
        int opened = open("/dev/null", (fd == STDERR_FILENO ? O_WRONLY : O_RDONLY));
        if (opened != fd && opened >= 0) close(opened);
    }
}

}  // namespace host
