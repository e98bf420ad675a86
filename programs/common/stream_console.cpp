/*
 * Flushes right after writing so that failures surface here, keeps errno, then clears the stream's
 * error state.
 */
#include "stream_console.h"

#include <cerrno>

namespace host {

void StreamConsole::write(const char* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, stream_) != count || std::fflush(stream_) != 0) {
        error = errno;
        std::clearerr(stream_);
    }
}

}  // namespace host
