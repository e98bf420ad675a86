#include "sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "event_check.h"
#include "full_screen_key.h"
#include "sdl_keys.h"
#include "sdl_presenters.h"
#include "sdl_reason.h"
#include "sdl_x11.h"
#include "stopwatch.h"
#include "video_drivers.h"
#include "window_manager.h"
#include "window_size.h"

namespace host::sdl {

using namespace desktop;

namespace {

// When not full screen, at first: as on every desktop (window_size.h), the screen's usable part
// (without the panels) the screen.
SDL_Point first_window_size() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    WindowSize size = desktop::first_window_size(usable.w, usable.h);
    return SDL_Point{size.width, size.height};
}

class SdlWindow final : public Window {
  public:
    SdlWindow(virtual_pc::Input& input, std::span<const PresenterFactory> presenters)
        : input_(input), presenters_(presenters.begin(), presenters.end()) {}
    ~SdlWindow() override {
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool create(std::string& error) {
        SDL_Point size = first_window_size();
        windowed_width_ = size.x;
        windowed_height_ = size.y;
        share_software_drawing();
        window_ = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                   size.y, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = "cannot open a window: " + sdl_reason();
            return false;
        }
        presenter_ = first_presenter(window_, presenters_, error);
        if (!presenter_) return false;
        window_manager_ = x11::window_manager_runs(x_display(window_));
        events_ = std::make_unique<x11::EventCheck>(x_display(window_));
        // Keys by their place only: no text, no input method to ask at every frame.
        SDL_StopTextInput();
        return true;
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) throw std::runtime_error(error);
        set_full_screen(true);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        // The costly part of the first frame, such as the surface and its black bars, before
        // the beam starts: the first frame then takes no longer than the others.
        read_events();
        presenter_->prepare();
    }

    void close() override {
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    void present(const virtual_pc::Frame& frame) override {
        Stopwatch watch(times_.timed);
        read_events();
        times_.events_ns += watch.lap();
        if (window_) presenter_->draw(frame, times_);
        ++times_.frames;
    }

    double refresh_rate() const override { return presenter_ ? presenter_->refresh_rate() : 0; }
    void pace_by_refresh(int refreshes) override {
        if (presenter_) presenter_->pace_by_refresh(refreshes);
    }

    const DrawTimes& draw_times() const override { return times_; }
    void time_drawing() override { times_.timed = true; }

  private:
    // When nothing has come, SDL is still asked about once a second for what it does on its own
    // (keeping the screen saver off, which it does every 30 s), and at the frame after a switch
    // to or from full screen.
    void read_events() {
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
                        if (presenter_) presenter_->redraw_all();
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
        bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (full_screen_key_.route(static_cast<uint32_t>(code), enter, pressed, alt, pc_key(code),
                                   input_)) {
            set_full_screen(!full_screen_);
        }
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
        if (presenter_) presenter_->redraw_all();
        // SDL's round trips for these may have read events off the connection: looked at next.
        frames_since_look_ = frames_between_looks;
    }

    virtual_pc::Input& input_;
    std::vector<PresenterFactory> presenters_;  // to try, in order
    SDL_Window* window_ = nullptr;
    bool window_manager_ = true;
    std::unique_ptr<x11::EventCheck> events_;
    static constexpr uint32_t frames_between_looks = 70;
    uint32_t frames_since_look_ = 0;
    bool full_screen_ = false;
    int windowed_width_ = 0;
    int windowed_height_ = 0;
    desktop::FullScreenKey full_screen_key_;

    std::unique_ptr<Presenter> presenter_;
    DrawTimes times_;
};

}  // namespace

std::unique_ptr<Window> open_window(virtual_pc::Input& input,
                                    std::span<const PresenterFactory> presenters,
                                    std::string& error) {
    // The program that runs the show decides what SIGINT and SIGTERM mean.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface is our own pixels straight to the window system (on X11 shared
    // memory), never a window-sized OpenGL texture behind SDL's back, which without a GPU costs
    // more than the whole show; where a renderer is wanted, it is ours.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!choose_video_drivers(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = why_no_video();
        SDL_Quit();
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>(input, presenters);
    if (!window->create(error)) return nullptr;
    return window;
}

}  // namespace host::sdl
