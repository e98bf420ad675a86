// The 320x200 picture as a streaming texture, scaled into the 4:3 area by SDL's renderer with
// nearest sampling.
#include <SDL.h>

#include <cstring>

#include "picture_scaler.h"
#include "pixel_palette.h"
#include "presenter.h"

namespace host::sdl {

namespace {

class RendererPresenter final : public Presenter {
  public:
    RendererPresenter(SDL_Renderer* renderer, SDL_Texture* texture)
        : renderer_(renderer), texture_(texture) {
        uint32_t format = 0;
        SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr);
        format_ = SDL_AllocFormat(format);
    }
    ~RendererPresenter() override {
        if (format_) SDL_FreeFormat(format_);
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void prepare() override {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
    void redraw_all() override { picture_valid_ = false; }

    void draw(const Frame& frame, DrawTimes& times) override {
        uint64_t mark = cpu_ns();
        bool new_colours = palette_.update(frame.dac, format_);
        times.palette_ns += ns_since(mark);
        if (!new_colours && picture_valid_ &&
            std::memcmp(shown_, frame.screen, sizeof shown_) == 0) {
            times.scale_ns += ns_since(mark);
            return;  // the same picture is on the screen already
        }
        std::memcpy(shown_, frame.screen, sizeof shown_);
        picture_valid_ = true;

        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) fail("cannot draw");
        const uint32_t* palette = palette_.values();
        for (int y = 0; y < frame_height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* in = frame.screen + y * frame_width;
            for (int x = 0; x < frame_width; ++x)
                row[x] = palette[in[x]];
        }
        SDL_UnlockTexture(texture_);
        times.scale_ns += ns_since(mark);

        int width = 0, height = 0;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
            fail("cannot show the picture");
        }
        Area area = picture_area(width, height);
        SDL_Rect to{area.x, area.y, area.width, area.height};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, texture_, nullptr, &to)) {
            fail("cannot show the picture");
        }
        SDL_RenderPresent(renderer_);
        times.rectangles += 1;
        times.pixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        times.upload_ns += ns_since(mark);
    }

  private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    SDL_PixelFormat* format_ = nullptr;
    PixelPalette palette_;
    uint8_t shown_[frame_pixels] = {};  // the picture on the screen
    bool picture_valid_ = false;        // shown_ is what the screen shows
};

}  // namespace

std::unique_ptr<Presenter> renderer_presenter(SDL_Window* window, std::string& error) {
    // No vsync: the show keeps its own 70 Hz, whatever the display's rate.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        error = "SDL has no renderer for the window: " + sdl_reason();
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(
        renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    if (!texture || SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest) != 0) {
        error = "SDL's renderer has no texture for the picture: " + sdl_reason();
        if (texture) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<RendererPresenter>(renderer, texture);
}

}  // namespace host::sdl
