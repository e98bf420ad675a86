// How the picture reaches SDL's window, each presenter made by a factory of its own, named for
// what it returns. The window is given the factories to try, in order (ways_to_watch.cpp holds
// that order), and takes the first that gives one (first_presenter).
#pragma once

#include <SDL_video.h>

#include <memory>
#include <span>
#include <string>

#include "presenter.h"

namespace host::sdl {

// Each factory: the presenter, or empty with `error` saying why (empty too where the window
// is not of the kind it draws into, such as X11's presenters on Wayland).
using PresenterFactory = std::unique_ptr<desktop::Presenter> (*)(SDL_Window* window,
                                                                 std::string& error);

// On X11, the picture in memory shared with the X server, which scales it (Render) where it
// can do so exactly at the window's size, and the intro where it cannot
// (x11/shared_image_presenter.h). Empty where the server has no Render 0.6, or shares no memory.
std::unique_ptr<desktop::Presenter> x11_render_presenter(SDL_Window* window, std::string& error);

// On X11, the picture scaled by the intro into an image in memory shared with the X server.
// Empty where the server shares no memory with the intro (a remote display, no MIT-SHM).
std::unique_ptr<desktop::Presenter> x11_shared_presenter(SDL_Window* window, std::string& error);

// Scaled in memory and sent to the window system through SDL's window surface, only the parts
// that changed: the least work where there is no GPU. Empty, with `error` saying why, where SDL
// gives the window no surface (on Wayland).
std::unique_ptr<desktop::Presenter> surface_presenter(SDL_Window* window, std::string& error);

// Through SDL's renderer (OpenGL or OpenGL ES where they work, else SDL's own software
// renderer), scaled with nearest sampling; paced by the display where its presents wait for
// the display's refresh. Empty, with `error` saying why, where SDL has no renderer for the
// window.
std::unique_ptr<desktop::Presenter> renderer_presenter(SDL_Window* window, std::string& error);

// The first presenter that one of `factories` gives, tried in order; empty, with `error`
// saying why each of them gave none ("cannot draw into the window: ..."), where none does.
std::unique_ptr<desktop::Presenter> first_presenter(SDL_Window* window,
                                                    std::span<const PresenterFactory> factories,
                                                    std::string& error);

// Where the renderer draws without a GPU, on Mesa's llvmpipe, the number of threads it draws
// on suits the screen, unless LP_NUM_THREADS says otherwise. Before the window is created.
void share_software_drawing();

}  // namespace host::sdl
