// The 320x200 picture as a streaming texture, scaled into the 4:3 area by SDL's renderer with
// nearest sampling.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "picture_scaler.h"
#include "pixel_palette.h"
#include "refresh_measurement.h"
#include "sdl_presenters.h"
#include "sdl_reason.h"
#include "stopwatch.h"

namespace host::sdl {

using namespace desktop;

namespace {

constexpr int texture_width = virtual_pc::frame_width + 1;
constexpr int texture_height = virtual_pc::frame_height + 1;

class RendererPresenter final : public Presenter {
  public:
    RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
        : window_(window), renderer_(renderer), texture_(texture) {}
    ~RendererPresenter() override {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    void prepare() override {
        present_black();
        refresh_rate_ = measure_refresh_rate();
        SDL_RenderSetVSync(renderer_, refreshes_ > 0 ? 1 : 0);
    }
    void redraw_all() override { picture_valid_ = false; }
    double refresh_rate() const override { return refresh_rate_; }
    void pace_by_refresh(int refreshes) override {
        refreshes_ = refresh_rate_ > 0 ? std::max(refreshes, 0) : 0;
        SDL_RenderSetVSync(renderer_, refreshes_ > 0 ? 1 : 0);
    }

    void draw(const virtual_pc::Frame& frame, DrawTimes& times) override {
        Stopwatch watch(times.timed);
        bool new_colours = palette_.update(frame.dac);
        times.palette_ns += watch.lap();
        bool same =
            !new_colours && picture_valid_ && std::memcmp(shown_, frame.screen, sizeof shown_) == 0;
        if (same && refreshes_ == 0) {
            times.scale_ns += watch.lap();
            return;  // the same picture is on the screen already
        }
        if (!same) upload(frame);
        times.scale_ns += watch.lap();

        // Paced by the display, every frame waits for its refreshes, also one that shows the
        // same picture again: each present waits for one refresh.
        for (int shown = 0; shown < std::max(refreshes_, 1); ++shown) {
            int width = 0, height = 0;
            if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
                fail("cannot show the picture");
            }
            // A window too small to hold a pixel of the 4:3 area (1 pixel wide) stays black.
            Area area = picture_area(width, height);
            bool fits = area.width > 0 && area.height > 0;
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            if (SDL_RenderClear(renderer_) != 0 || (fits && !draw_picture(area))) {
                fail("cannot show the picture");
            }
            SDL_RenderPresent(renderer_);
            times.rectangles += 1;
            times.pixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        }
        times.upload_ns += watch.lap();
    }

  private:
    void upload(const virtual_pc::Frame& frame) {
        std::memcpy(shown_, frame.screen, sizeof shown_);
        picture_valid_ = true;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) fail("cannot draw");
        const uint32_t* palette = palette_.values();
        for (int y = 0; y < virtual_pc::frame_height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* in = frame.screen + y * virtual_pc::frame_width;
            for (int x = 0; x < virtual_pc::frame_width; ++x)
                row[x] = palette[in[x]];
        }
        SDL_UnlockTexture(texture_);
    }

    void present_black() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }

    // Whether a present waits for the display's refresh, and if so the display's rate. The
    // display must name a rate (Xvfb names none, though it holds presents with vsync to about
    // 60 a second all the same, with no display behind it), and presents with vsync must take
    // clearly longer than the quickest without (measured_refresh_rate, refresh_measurement.h).
    double measure_refresh_rate() {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) != 0 ||
            mode.refresh_rate <= 0) {
            return 0;
        }
        double unpaced = present_times_ms(4).front();
        if (SDL_RenderSetVSync(renderer_, 1) != 0) return 0;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
            !(info.flags & SDL_RENDERER_PRESENTVSYNC)) {
            return 0;
        }
        return measured_refresh_rate(unpaced, present_times_ms(5));
    }

    // How long each of `count` presents of the black screen took, shortest first.
    std::vector<double> present_times_ms(int count) {
        using Clock = std::chrono::steady_clock;
        std::vector<double> took;
        auto last = Clock::now();
        for (int i = 0; i <= count; ++i) {
            present_black();
            auto now = Clock::now();
            if (i > 0)
                took.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        std::sort(took.begin(), took.end());
        return took;
    }

    // The picture over `area`. Where an output pixel's centre falls exactly on the edge between
    // two source pixels, the sampler's rounding would pick either; moved by a quarter of the
    // smallest step between centres, it takes the right-hand or lower one, as the software
    // scaler does, and no other pixel changes its source. The texture has a column and a row
    // to spare, so that the moved coordinates stay within it; they are never sampled.
    bool draw_picture(Area area) {
        auto coordinate = [](int pixel, int size, int texture_size) {
            float nudge = 1.0f / (4.0f * static_cast<float>(size));
            return (static_cast<float>(pixel) + nudge) / static_cast<float>(texture_size);
        };
        float u0 = coordinate(0, area.width, texture_width);
        float u1 = coordinate(virtual_pc::frame_width, area.width, texture_width);
        float v0 = coordinate(0, area.height, texture_height);
        float v1 = coordinate(virtual_pc::frame_height, area.height, texture_height);
        auto x0 = static_cast<float>(area.x), x1 = static_cast<float>(area.x + area.width);
        auto y0 = static_cast<float>(area.y), y1 = static_cast<float>(area.y + area.height);
        const SDL_Color white{255, 255, 255, 255};
        const SDL_Vertex corners[4] = {{{x0, y0}, white, {u0, v0}},
                                       {{x1, y0}, white, {u1, v0}},
                                       {{x1, y1}, white, {u1, v1}},
                                       {{x0, y1}, white, {u0, v1}}};
        const int triangles[6] = {0, 1, 2, 0, 2, 3};
        return SDL_RenderGeometry(renderer_, texture_, corners, 4, triangles, 6) == 0;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    PixelPalette palette_;
    uint8_t shown_[virtual_pc::frame_pixels] = {};  // the picture on the screen
    bool picture_valid_ = false;                    // shown_ is what the screen shows
    double refresh_rate_ = 0;                       // where presents wait for the display's refresh
    int refreshes_ = 0;                             // a frame is shown for, paced by the display
};

}  // namespace

// Without a GPU, Mesa's llvmpipe draws on as many threads as there are CPUs, and for one
// textured rectangle a frame they spend more time handing the work around than doing it:
// at 1920x1080 on 15 CPUs, 15 threads cost 110% of a core, 2 threads 85% and 1 thread 56%.
// One thread keeps the window waiting 10 ms a frame, so that with other work on the machine
// the show misses a retrace now and then; two keep it to 7 ms. Unless the user has chosen,
// llvmpipe gets a thread for each million pixels of the screen (rounded, at least one). No
// other driver reads LP_NUM_THREADS, and it is set before any OpenGL is loaded (on Wayland
// SDL loads it with the window), while the intro runs on one thread.
void share_software_drawing() {
    if (SDL_getenv("LP_NUM_THREADS")) return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    int64_t pixels = int64_t{mode.w} * mode.h;
    int64_t threads = std::clamp<int64_t>((pixels + 500'000) / 1'000'000, 1, SDL_GetCPUCount());
    SDL_setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

std::unique_ptr<Presenter> renderer_presenter(SDL_Window* window, std::string& error) {
    // No vsync until the show is paced by the display: prepare() finds out whether presents
    // with vsync wait for it.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        error = "SDL has no renderer for the window: " + sdl_reason();
        return nullptr;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                          texture_width, texture_height);
    if (!texture || SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest) != 0) {
        error = "SDL's renderer has no texture for the picture: " + sdl_reason();
        if (texture) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<RendererPresenter>(window, renderer, texture);
}

}  // namespace host::sdl
