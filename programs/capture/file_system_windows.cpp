#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "file_system.h"

namespace capture {

PathKind kind_of(const std::string& path) {
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return PathKind::missing;
    if ((st.st_mode & _S_IFMT) == _S_IFREG) return PathKind::regular;
    return (st.st_mode & _S_IFMT) == _S_IFDIR ? PathKind::directory : PathKind::other;
}

int open_for_writing(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

int create_beside(const std::string& path, std::string& created) {
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto seed = static_cast<unsigned>(GetTickCount64() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + ".partial-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 1103515245u + 12345u;
            name += letters[(seed >> 16) % (sizeof letters - 1)];
        }
        int fd = _open(name.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT | _O_CREAT | _O_EXCL,
                       _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            created = name;
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    return -1;
}

// Windows' rename() does not replace a file that is there.
bool rename_over(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

}  // namespace capture
