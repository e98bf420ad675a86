#include "foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "event_check.h"
#include "presenter.h"
#include "sdl_presenters.h"
#include "sdl_reason.h"
#include "sdl_x11.h"
#include "stopwatch.h"
#include "watched_window.h"

namespace host::sdl {

namespace {

using namespace desktop;
using x11::hex;

class ForeignWindow final : public Window {
  public:
    explicit ForeignWindow(virtual_pc::Input& input) : input_(input) {}
    // SDL puts back the error handler it found, ours being its, before it closes the
    // connection.
    ~ForeignWindow() override {
        close();
        SDL_Quit();
        x11::stop_watching(false);
    }

    bool create(::Window id, std::span<const PresenterFactory> presenters, std::string& error) {
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
        if (!window_) {
            error =
                "cannot draw into window " + hex(static_cast<uint32_t>(id)) + ": " + sdl_reason();
            return false;
        }
        display_ = x_display(window_);
        if (!display_) {
            error = "SDL does not draw on X11";
            return false;
        }
        // SDL hears nothing of a window it did not make: its size, its contents lost and its
        // end come from the events asked for here, added to any this connection asks for.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, id, &attributes)) {
            XSelectInput(display_, id,
                         attributes.your_event_mask | StructureNotifyMask | ExposureMask);
            XFlush(display_);  // the picture goes on a connection of its own
        }
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        presenter_ = first_presenter(window_, presenters, error);
        if (!presenter_) return false;
        events_ = std::make_unique<x11::EventCheck>(display_);
        return true;
    }

    void open() override { presenter_->prepare(); }

    void close() override {
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);  // a foreign window stays as it is
        window_ = nullptr;
        // What that costs a window gone already comes back to our handler, not SDL's.
        if (display_) XSync(display_, False);
    }

    void present(const virtual_pc::Frame& frame) override {
        Stopwatch watch(times_.timed);
        read_events();
        times_.events_ns += watch.lap();
        if (x11::watched_window_gone()) {
            input_.quit();
        } else if (presenter_) {
            presenter_->draw(frame, times_);
        }
        ++times_.frames;
    }

    const DrawTimes& draw_times() const override { return times_; }
    void time_drawing() override { times_.timed = true; }

  private:
    void read_events() {
        if (events_ && !events_->may_have_events()) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_SYSWMEVENT) {
                x11::note_event(event.syswm.msg->msg.x11.event);
            } else if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (presenter_) presenter_->redraw_all();
                }
            } else if (event.type == SDL_QUIT) {
                input_.quit();
            }
        }
    }

    virtual_pc::Input& input_;
    SDL_Window* window_ = nullptr;
    ::Display* display_ = nullptr;  // SDL's connection to the X server
    std::unique_ptr<x11::EventCheck> events_;
    std::unique_ptr<Presenter> presenter_;
    DrawTimes times_;
};

}  // namespace

std::unique_ptr<desktop::Window> open_foreign_window(virtual_pc::Input& input, uint32_t id,
                                                     std::span<const PresenterFactory> presenters,
                                                     std::string& error) {
    ::Window window = x11::find_window(id, error);
    if (!window) return nullptr;
    // As for a window of our own (see sdl_window.cpp): the program decides what signals mean,
    // and our own pixels go straight to the X server. Only X11 lends SDL its windows.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdl_reason();
        SDL_Quit();
        return nullptr;
    }
    x11::watch_window(window);
    auto foreign = std::make_unique<ForeignWindow>(input);
    if (!foreign->create(window, presenters, error)) return nullptr;
    return foreign;
}

}  // namespace host::sdl
