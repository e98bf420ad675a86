#include "sdl_reason.h"

#include <SDL_error.h>

#include <stdexcept>

namespace host::sdl {

std::string sdl_reason() {
    const char* reason = SDL_GetError();
    return reason && reason[0] ? reason : "SDL gives no reason";
}

void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sdl_reason());
}

}  // namespace host::sdl
