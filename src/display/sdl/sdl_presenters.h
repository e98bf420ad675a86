// How the picture reaches SDL's window. Two ways, chosen as the window opens: our own scaled
// pixels through SDL's window surface, or the 320x200 picture as a texture that SDL's renderer
// scales (on the GPU, where there is one). On X11 the surface's place is taken by a shared
// image of our own where the server has one (x11/shared_image_presenter.h).
#pragma once

#include <SDL_video.h>

#include <memory>
#include <string>

#include "presenter.h"

namespace host::sdl {

// Scaled in memory and sent to the window system (on X11 through shared memory), only the
// parts that changed: the least work where there is no GPU. Empty, with `error` saying why,
// where SDL gives the window no surface (on Wayland).
std::unique_ptr<desktop::Presenter> surface_presenter(SDL_Window* window, std::string& error);

// Through SDL's renderer (OpenGL or OpenGL ES where they work, else SDL's own software
// renderer), scaled with nearest sampling; paced by the display where its presents wait for
// the display's refresh. Empty, with `error` saying why, where SDL has no renderer for the
// window.
std::unique_ptr<desktop::Presenter> renderer_presenter(SDL_Window* window, std::string& error);

// Where the renderer draws without a GPU, on Mesa's llvmpipe, the number of threads it draws
// on suits the screen, unless LP_NUM_THREADS says otherwise. Before the window is created.
void share_software_drawing();

}  // namespace host::sdl
