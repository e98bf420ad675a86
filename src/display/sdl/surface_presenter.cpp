// The picture scaled in memory into SDL's window surface; only the rectangles around what
// changed are scaled and sent.
#include <SDL.h>

#include <cstring>
#include <optional>
#include <vector>

#include "frame_drawer.h"
#include "pixel_palette.h"
#include "sdl_presenters.h"
#include "sdl_reason.h"

namespace host::sdl {

using namespace desktop;

namespace {

// Where each component lies in the surface's pixels, where they are 32-bit with 8 bits a
// component; none for any other, which a surface of ours in XRGB8888 stands in for.
std::optional<PixelLayout> layout_of(const SDL_PixelFormat* format) {
    if (format->BytesPerPixel != 4 || format->Rloss || format->Gloss || format->Bloss) {
        return std::nullopt;
    }
    return PixelLayout{format->Rshift, format->Gshift, format->Bshift, format->Amask};
}

class SurfacePresenter final : public Presenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    ~SurfacePresenter() override {
        if (shadow_) SDL_FreeSurface(shadow_);
    }

    void prepare() override { surface(); }
    void redraw_all() override { surface_ = nullptr; }

    void draw(const virtual_pc::Frame& frame, DrawTimes& times) override {
        Stopwatch watch(times.timed);
        SDL_Surface* surface = this->surface();
        SDL_Surface* target = shadow_ ? shadow_ : surface;
        if (!drawer_.fits()) {
            drawer_.forget();  // this frame's changes are not on the screen
            return;
        }
        // Only what changed since the last frame is drawn and sent to the screen.
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) fail("cannot draw");
        const Area area = drawer_.area();
        auto* pixels = static_cast<uint8_t*>(target->pixels);
        if (!shadow_) pixels += area.y * target->pitch + area.x * 4;
        const auto& drawn = drawer_.draw(frame, pixels, target->pitch, times, watch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (drawn.empty()) return;  // the same picture is on the screen already
        rects_.clear();
        for (const Area& out : drawn) {
            SDL_Rect rect{out.x, out.y, out.width, out.height};
            if (shadow_) {
                SDL_Rect from{out.x - area.x, out.y - area.y, out.width, out.height};
                SDL_BlitSurface(shadow_, &from, surface, &rect);
            }
            rects_.push_back(rect);
        }
        times.scale_ns += watch.lap();

        if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) !=
            0) {
            fail("cannot show the picture");
        }
        times.upload_ns += watch.lap();
    }

  private:
    // A new surface (opening, resize, expose): black all over and shown so, then the picture
    // area.
    void lay_out(SDL_Surface* surface) {
        surface_ = surface;
        drawer_.lay_out(surface->w, surface->h, layout_of(surface->format).value_or(PixelLayout{}));
        const Area area = drawer_.area();
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        // Where the area holds no pixel, the window stays black.
        if (drawer_.fits() && !layout_of(surface->format)) {  // drawn at 32 bits, then converted
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, area.width, area.height, 32,
                                                     SDL_PIXELFORMAT_XRGB8888);
            if (!shadow_) fail("cannot draw the picture");
        }
        if (SDL_UpdateWindowSurface(window_) != 0) fail("cannot show the window");
    }

    // The window's surface, laid out again when it is new.
    SDL_Surface* surface() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) fail("cannot draw into the window");
        if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
            surface_w_ = surface->w;
            surface_h_ = surface->h;
            lay_out(surface);
        }
        return surface;
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's, as laid out for
    int surface_w_ = 0;
    int surface_h_ = 0;
    SDL_Surface* shadow_ = nullptr;  // for screens of other than 32 bits a pixel
    FrameDrawer drawer_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> surface_presenter(SDL_Window* window, std::string& error) {
    if (!SDL_GetWindowSurface(window)) {
        error = "SDL has no surface for the window: " + sdl_reason();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace host::sdl
