// The picture scaled in memory into SDL's window surface; only the rectangles around what
// changed are scaled and sent.
#include <SDL.h>

#include <cstring>
#include <optional>
#include <vector>

#include "changed_areas.h"
#include "cpu_time.h"
#include "picture_scaler.h"
#include "pixel_palette.h"
#include "sdl_presenters.h"
#include "sdl_reason.h"
#include "sdl_x11.h"
#include "shared_image_presenter.h"

namespace host::sdl {

using namespace desktop;

namespace {

// Each rectangle is a request to the window system. The show sends about 140 a frame (the
// stars' spots, the text band), which costs the X server far less than the pixels they spare;
// a picture changing all over is sent in fewer, larger ones.
constexpr size_t most_rectangles = 256;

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
        if (area_.width <= 0 || area_.height <= 0) {
            parts_.forget();  // this frame's changes are not on the screen
            return;
        }

        bool palette_changed =
            palette_.update(frame.dac, layout_of(target->format).value_or(PixelLayout{}));
        times.palette_ns += watch.lap();

        // Only what changed since the last frame is drawn and sent to the screen.
        const auto& parts = parts_.of(frame, palette_changed, most_rectangles);
        if (parts.empty()) {
            times.scale_ns += watch.lap();
            return;  // the same picture is on the screen already
        }
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) fail("cannot draw");
        auto* pixels = static_cast<uint8_t*>(target->pixels);
        if (!shadow_) pixels += area_.y * target->pitch + area_.x * 4;
        rects_.clear();
        for (const Area& part : parts) {
            scaler_.draw(frame.screen, palette_.values(), pixels, target->pitch, part);
            Area out = scaler_.output_of(part);
            rects_.push_back(SDL_Rect{area_.x + out.x, area_.y + out.y, out.width, out.height});
            times.pixels += static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (shadow_) {
            for (SDL_Rect& rect : rects_) {
                SDL_Rect from{rect.x - area_.x, rect.y - area_.y, rect.w, rect.h};
                SDL_BlitSurface(shadow_, &from, surface, &rect);
            }
        }
        times.rectangles += rects_.size();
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
        area_ = picture_area(surface->w, surface->h);
        scaler_.set_size(area_.width, area_.height);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        bool fits = area_.width > 0 && area_.height > 0;  // else the window stays black
        if (fits && !layout_of(surface->format)) {        // drawn at 32 bits, then converted
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, area_.width, area_.height, 32,
                                                     SDL_PIXELFORMAT_XRGB8888);
            if (!shadow_) fail("cannot draw the picture");
        }
        if (SDL_UpdateWindowSurface(window_) != 0) fail("cannot show the window");
        parts_.forget();
        palette_.forget();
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
    Area area_{};
    PictureScaler scaler_;
    PixelPalette palette_;
    PartsToDraw parts_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> surface_presenter(SDL_Window* window, std::string& error) {
    if (auto shared = x11::shared_image_presenter(x_display(window), x_window(window))) {
        return shared;
    }
    if (!SDL_GetWindowSurface(window)) {
        error = "SDL has no surface for the window: " + sdl_reason();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace host::sdl
