#include "presenter.h"

#include <SDL_error.h>
#include <time.h>

#include <stdexcept>

namespace host::sdl {

std::string sdl_reason() {
    const char* reason = SDL_GetError();
    return reason && reason[0] ? reason : "SDL gives no reason";
}

void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sdl_reason());
}

uint64_t cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace host::sdl
