#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace capture {

namespace {

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

PathKind kind_of(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return PathKind::missing;
    if (S_ISREG(st.st_mode)) return PathKind::regular;
    return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
}

int open_for_writing(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int create_beside(const std::string& path, std::string& created) {
    std::string pattern = path + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return fd;
    created = name.data();
    fchmod(fd, 0644 & ~current_umask());  // as an ordinary new file, not mkstemp's 0600
    return fd;
}

bool rename_over(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace capture
