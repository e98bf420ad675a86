#include "sdl_window.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "colour.h"
#include "picture_scaler.h"
#include "scan_codes.h"
#include "x11.h"

namespace host::sdl {

namespace {

constexpr int window_width = 960;  // when not full screen, at first
constexpr int window_height = 720;

// CPU time of this thread: what presenting costs, without the waits for the window system.
uint64_t cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t ns_since(uint64_t& mark) {
    uint64_t now = cpu_ns();
    uint64_t ns = now - mark;
    mark = now;
    return ns;
}

// SDL's video drivers that draw into memory only.
bool shows_nothing(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, name) == 0) return true;
    }
    return false;
}

// Without a runtime folder there is no Wayland socket to find (unless named by a full path),
// and libwayland would say so on stderr.
bool wayland_reachable() {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    return SDL_getenv("XDG_RUNTIME_DIR") != nullptr || (display && display[0] == '/');
}

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

class SdlWindow final : public Window {
  public:
    explicit SdlWindow(Input& input) : input_(input) {}
    ~SdlWindow() override {
        if (shadow_) SDL_FreeSurface(shadow_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool create(std::string& error) {
        window_ =
            SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_width,
                             window_height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        window_manager_ = window_manager_runs(window_);
        events_ = std::make_unique<EventCheck>(window_);
        // Keys by their place only: no text, no input method to ask at every frame.
        SDL_StopTextInput();
        return true;
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) fail("cannot open a window");
        set_full_screen(true);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        // The costly part of the first frame, the surface and its black bars, before the beam
        // starts: the first frame then takes no longer than the others.
        read_events();
        surface();
    }

    void close() override {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        surface_ = nullptr;
    }

    void present(const Frame& frame) override {
        uint64_t mark = cpu_ns();
        read_events();
        times_.events_ns += ns_since(mark);
        if (window_) draw(frame, mark);
        ++times_.frames;
    }

    const DrawTimes& draw_times() const override { return times_; }

  private:
    // When nothing has come, SDL is still asked now and then for what it does on its own.
    void read_events() {
        constexpr uint32_t frames_between_looks = 16;
        if (++frames_since_look_ < frames_between_looks && events_ && !events_->may_have_events()) {
            return;
        }
        frames_since_look_ = 0;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    input_.quit();
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    on_key(event.key);
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        surface_ = nullptr;  // lay out and draw everything again
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void on_key(const SDL_KeyboardEvent& key) {
        bool pressed = key.type == SDL_KEYDOWN;
        SDL_Scancode code = key.keysym.scancode;
        // Alt+Enter belongs to the window, as in DOSBox: the Enter key never reaches the PC.
        bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        if (enter && pressed && (key.keysym.mod & KMOD_ALT)) {
            if (!key.repeat) set_full_screen(!full_screen_);
            toggle_key_ = code;
            return;
        }
        if (code == toggle_key_) {
            if (!pressed) toggle_key_ = SDL_SCANCODE_UNKNOWN;
            return;
        }
        uint8_t bytes[max_scan_bytes];
        int count = set1_bytes(code, pressed, bytes);
        for (int i = 0; i < count; ++i)
            input_.key(bytes[i]);
    }

    // Where no window manager runs to make it so, the window covers the display itself; back
    // in a window it takes its last size again.
    void set_full_screen(bool on) {
        if (window_manager_) {
            SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (on) {
            if (!full_screen_ && SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) {
                SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
            }
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
                SDL_SetWindowPosition(window_, bounds.x, bounds.y);
                SDL_SetWindowSize(window_, bounds.w, bounds.h);
            }
        } else {
            SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        full_screen_ = on;
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);  // as on the PC, no pointer over the show
        surface_ = nullptr;
    }

    // A new surface (opening, resize, expose): black all over and shown so, then the picture
    // area.
    void lay_out(SDL_Surface* surface) {
        surface_ = surface;
        area_ = picture_area(surface->w, surface->h);
        scaler_.set_size(area_.width, area_.height);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
        if (surface->format->BytesPerPixel != 4) {  // drawn at 32 bits, then converted
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, area_.width, area_.height, 32,
                                                     SDL_PIXELFORMAT_XRGB8888);
            if (!shadow_) fail("cannot draw the picture");
        }
        if (SDL_UpdateWindowSurface(window_) != 0) fail("cannot show the window");
        picture_valid_ = false;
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

    void draw(const Frame& frame, uint64_t mark) {
        SDL_Surface* surface = this->surface();
        SDL_Surface* target = shadow_ ? shadow_ : surface;
        if (area_.width <= 0 || area_.height <= 0) return;

        bool everything = !picture_valid_;
        if (everything || std::memcmp(dac_, frame.dac, sizeof dac_) != 0) {
            std::memcpy(dac_, frame.dac, sizeof dac_);
            for (int i = 0; i < 256; ++i) {
                palette_[i] = SDL_MapRGB(target->format, expand_component(dac_[3 * i]),
                                         expand_component(dac_[3 * i + 1]),
                                         expand_component(dac_[3 * i + 2]));
            }
            everything = true;
        }
        times_.palette_ns += ns_since(mark);

        // Only what changed since the last frame is drawn and sent to the screen.
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) fail("cannot draw");
        auto* pixels = static_cast<uint8_t*>(target->pixels);
        if (!shadow_) pixels += area_.y * target->pitch + area_.x * 4;
        auto rows = scaler_.draw(frame.screen, everything ? nullptr : shown_, palette_, pixels,
                                 target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        std::memcpy(shown_, frame.screen, sizeof shown_);
        picture_valid_ = true;
        if (rows.first == rows.end) {
            times_.scale_ns += ns_since(mark);
            return;  // the same picture is on the screen already
        }
        SDL_Rect rect{area_.x, area_.y + scaler_.first_line(rows.first), area_.width,
                      scaler_.first_line(rows.end) - scaler_.first_line(rows.first)};
        if (shadow_) {
            SDL_Rect from{0, rect.y - area_.y, rect.w, rect.h};
            SDL_BlitSurface(shadow_, &from, surface, &rect);
        }
        times_.scale_ns += ns_since(mark);

        if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) fail("cannot show the picture");
        times_.upload_ns += ns_since(mark);
    }

    Input& input_;
    SDL_Window* window_ = nullptr;
    bool window_manager_ = true;
    std::unique_ptr<EventCheck> events_;
    uint32_t frames_since_look_ = 0;
    bool full_screen_ = false;
    int windowed_width_ = window_width;
    int windowed_height_ = window_height;
    SDL_Scancode toggle_key_ = SDL_SCANCODE_UNKNOWN;  // held since it toggled full screen

    SDL_Surface* surface_ = nullptr;  // the window's, as laid out for
    int surface_w_ = 0;
    int surface_h_ = 0;
    SDL_Surface* shadow_ = nullptr;  // for screens of other than 32 bits a pixel
    Area area_{};
    PictureScaler scaler_;
    uint8_t dac_[frame_dac_bytes] = {};
    uint32_t palette_[256] = {};
    uint8_t shown_[frame_pixels] = {};  // the picture on the screen
    bool picture_valid_ = false;        // dac_, palette_ and shown_ are what the screen shows
    DrawTimes times_;
};

}  // namespace

std::unique_ptr<Window> open_window(Input& input, std::string& error) {
    // The program that runs the show decides what SIGINT and SIGTERM mean.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Our own pixels straight to the window system (on X11 shared memory), rather than through
    // an OpenGL texture, which without a GPU costs more than the whole show.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL would fall back on drivers that draw into memory only; a show nobody can see has not
    // been shown. SDL_VIDEODRIVER, when set, still takes precedence over this list.
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (shows_nothing(name.c_str()) || (name == "wayland" && !wayland_reachable())) continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        error =
            std::string("SDL's video driver '") + SDL_GetCurrentVideoDriver() + "' shows nothing";
        SDL_Quit();
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>(input);
    if (!window->create(error)) return nullptr;
    return window;
}

}  // namespace host::sdl
