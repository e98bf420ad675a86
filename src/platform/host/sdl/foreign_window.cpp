#include "foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

#include "presenter.h"
#include "x11.h"

namespace host::sdl {

namespace {

// The window's owner may destroy it at any moment, and every request that names it fails
// from then on, reported as an X error whenever Xlib reads the server's answers. Those errors
// mean that the show is over, as do errors about the Render picture drawn on it, which the
// server frees with it; any other goes to the handler that was there before.
::Window watched_window = 0;
bool watched_window_gone = false;
XErrorHandler earlier_handler = nullptr;

int on_x_error(::Display* display, XErrorEvent* event) {
    bool about_window = (event->resourceid == watched_window &&
                         (event->error_code == BadWindow || event->error_code == BadDrawable)) ||
                        (event->resourceid != 0 && event->resourceid == picture_of(watched_window));
    if (about_window || watched_window_gone) {
        watched_window_gone = true;
        return 0;
    }
    return earlier_handler ? earlier_handler(display, event) : 0;
}

void watch_window(::Window window) {
    watched_window = window;
    watched_window_gone = false;
    earlier_handler = XSetErrorHandler(on_x_error);
}

void stop_watching() {
    XSetErrorHandler(earlier_handler);
    earlier_handler = nullptr;
}

std::string hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

// The window `id` (0: the root window) on a connection of our own, before SDL has one: its
// id, or 0 with `error` saying why.
::Window find_window(uint32_t id, std::string& error) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        error = name && name[0] ? std::string("cannot open the X display '") + name + "'"
                                : "no X display to draw on: DISPLAY is not set";
        return 0;
    }
    ::Window window = id ? id : DefaultRootWindow(display);
    watch_window(window);
    XWindowAttributes attributes;
    bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    found = found && !watched_window_gone;
    stop_watching();
    XCloseDisplay(display);
    if (!found) error = "there is no window " + hex(id) + " on the X display";
    return found ? window : 0;
}

class ForeignWindow final : public Window {
  public:
    explicit ForeignWindow(Input& input) : input_(input) {}
    // SDL puts back the error handler it found, ours being its, before it closes the
    // connection.
    ~ForeignWindow() override {
        close();
        SDL_Quit();
        earlier_handler = nullptr;
    }

    bool create(::Window id, std::string& error) {
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
        if (!window_) {
            error =
                "cannot draw into window " + hex(static_cast<uint32_t>(id)) + ": " + sdl_reason();
            return false;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
            error = "SDL does not draw on X11";
            return false;
        }
        // SDL hears nothing of a window it did not make: its size, its contents lost and its
        // end come from the events asked for here, added to any this connection asks for.
        display_ = info.info.x11.display;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, id, &attributes)) {
            XSelectInput(display_, id,
                         attributes.your_event_mask | StructureNotifyMask | ExposureMask);
            XFlush(display_);  // the picture goes on a connection of its own
        }
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        presenter_ = surface_presenter(window_, error);
        if (!presenter_) return false;
        events_ = std::make_unique<EventCheck>(window_);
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

    void present(const Frame& frame) override {
        Stopwatch watch(times_.timed);
        read_events();
        times_.events_ns += watch.lap();
        if (watched_window_gone) {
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
                const XEvent& x = event.syswm.msg->msg.x11.event;
                if (x.type == DestroyNotify && x.xdestroywindow.window == watched_window) {
                    watched_window_gone = true;
                }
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

    Input& input_;
    SDL_Window* window_ = nullptr;
    ::Display* display_ = nullptr;  // SDL's connection to the X server
    std::unique_ptr<EventCheck> events_;
    std::unique_ptr<Presenter> presenter_;
    DrawTimes times_;
};

}  // namespace

std::unique_ptr<Window> open_foreign_window(Input& input, uint32_t id, std::string& error) {
    ::Window window = find_window(id, error);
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
    watch_window(window);
    auto foreign = std::make_unique<ForeignWindow>(input);
    if (!foreign->create(window, error)) return nullptr;
    return foreign;
}

}  // namespace host::sdl
