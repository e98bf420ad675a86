// The presenters of SDL's window: the first of those asked for that can draw into it.
#include "sdl_presenters.h"
#include "sdl_x11.h"
#include "shared_image_presenter.h"

namespace host::sdl {

std::unique_ptr<desktop::Presenter> x11_render_presenter(SDL_Window* window, std::string& error) {
    ::Display* display = x_display(window);
    if (!display) return nullptr;  // not on X11: not a presenter for this window
    return x11::server_scaled_presenter(display, x_window(window), error);
}

std::unique_ptr<desktop::Presenter> x11_shared_presenter(SDL_Window* window, std::string& error) {
    ::Display* display = x_display(window);
    if (!display) return nullptr;
    return x11::shared_image_presenter(display, x_window(window), error);
}

std::unique_ptr<desktop::Presenter> first_presenter(SDL_Window* window,
                                                    std::span<const PresenterFactory> factories,
                                                    std::string& error) {
    std::string whys;
    for (PresenterFactory factory : factories) {
        std::string why;
        if (auto presenter = factory(window, why)) return presenter;
        if (!why.empty()) whys += (whys.empty() ? "" : "; ") + why;
    }
    error = "cannot draw into the window: " + (whys.empty() ? "no way of drawing asked for" : whys);
    return nullptr;
}

}  // namespace host::sdl
