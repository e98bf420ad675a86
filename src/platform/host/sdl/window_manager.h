// Whether a window manager runs, to make windows full screen when asked.
#pragma once

#include <SDL_video.h>

namespace host::sdl {

// False only on an X server where no window manager has said it runs (EWMH's
// _NET_SUPPORTING_WM_CHECK); there a window covering the display is full screen already, and
// SDL would wait in vain for one to answer a request for full screen.
bool window_manager_runs(SDL_Window* window);

}  // namespace host::sdl
