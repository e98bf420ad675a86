// On X11, the picture in memory shared with the X server (MIT-SHM), sent a frame only where
// it changed: scaled by the server (render_scaler.h) where it can do so exactly, else scaled
// by us into a shared image of the area's size. The server says with an event when it has
// read our memory; until then it is not written again, and nothing waits for the server in
// between (SDL's own window surface waits for a round trip after every frame). A frame's
// requests go out in one write (request_writer.h).
#include "shared_image_presenter.h"

#include <stdexcept>
#include <vector>

#include "display_failure.h"
#include "frame_drawer.h"
#include "render_scaler.h"
#include "request_writer.h"
#include "shared_image.h"

namespace host::x11 {

using namespace desktop;

namespace {

class SharedImagePresenter final : public Presenter {
  public:
    // On a connection of our own: the server's completion events come to us, never to SDL's
    // event loop, and SDL's requests never wait behind ours.
    SharedImagePresenter(::Display* display, ::Window target, bool server_may_scale)
        : display_(display), target_(target), server_may_scale_(server_may_scale) {
        completion_ = XShmGetEventBase(display) + ShmCompletion;
        gc_ = XCreateGC(display, target, 0, nullptr);
        XSetForeground(display, gc_, 0);
    }
    ~SharedImagePresenter() override {
        wait_until_read();
        server_scaler_.reset();
        image_.reset();
        XFreeGC(display_, gc_);
        XCloseDisplay(display_);
    }

    // Whether images can be shared at the window's size now.
    bool lay_out(const XWindowAttributes& attributes) {
        wait_until_read();
        width_ = attributes.width;
        height_ = attributes.height;
        drawer_.lay_out(width_, height_);
        fill_black();
        server_scaler_.reset();
        image_.reset();
        if (!drawer_.fits()) return true;  // the window stays black
        const Area area = drawer_.area();
        if (server_may_scale_) {
            server_scaler_ = RenderScaler::create(display_, target_, attributes, area);
            if (server_scaler_) return true;
        }
        image_ = std::make_unique<SharedImage>();
        if (!image_->create(display_, attributes.visual, attributes.depth, area.width,
                            area.height)) {
            image_.reset();
            return false;
        }
        return true;
    }

    void prepare() override { laid_out(); }
    void redraw_all() override { blank_ = true; }

    void draw(const virtual_pc::Frame& frame, DrawTimes& times) override {
        Stopwatch watch(times.timed);
        laid_out();
        if (!image_ && !server_scaler_) {
            drawer_.forget();  // this frame's changes are not on the screen
            return;
        }
        const auto& parts = drawer_.parts_of(frame, times, watch);
        if (parts.empty()) {
            times.scale_ns += watch.lap();
            return;
        }
        if (server_scaler_) {
            const auto& shown = drawer_.on_screen(parts);
            wait_until_read(server_scaler_->next_reader());
            times.scale_ns += watch.lap();
            server_scaler_->send(frame.screen, frame.changes, drawer_.palette(), shown, ++sent_,
                                 gc_, requests_);
            count_sent(shown, times);
        } else {
            wait_until_read(sent_);
            XImage* image = image_->image();
            const auto& shown =
                drawer_.scale(frame.screen, parts, reinterpret_cast<uint8_t*>(image->data),
                              image->bytes_per_line);
            times.scale_ns += watch.lap();
            const Area area = drawer_.area();
            for (size_t i = 0; i < shown.size(); ++i) {
                const Area& out = shown[i];
                const bool last = i + 1 == shown.size();
                requests_.put_image(target_, gc_, *image, image_->info(),
                                    Area{out.x - area.x, out.y - area.y, out.width, out.height},
                                    out.x, out.y, last);
            }
            if (!shown.empty()) ++sent_;
            count_sent(shown, times);
        }
        requests_.send();
        times.upload_ns += watch.lap();
    }

  private:
    // Laid out again when the window's size changed; black again where its contents were lost.
    // The server is asked for the size only then (SDL hears nothing of a foreign window's).
    void laid_out() {
        if (!blank_) return;
        blank_ = false;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, target_, &attributes)) return;  // the window is gone
        if (attributes.width != width_ || attributes.height != height_) {
            if (!lay_out(attributes)) fail_over();
        } else {
            fill_black();
            drawer_.forget();
        }
    }

    void fill_black() {
        XFillRectangle(display_, target_, gc_, 0, 0, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_));
        XFlush(display_);
    }

    [[noreturn]] static void fail_over() {
        throw std::runtime_error(
            "cannot draw into the window: the X server no longer shares memory with the intro");
    }

    // Until the server has read what send `number` wrote, which it has long done by the time
    // the picture is written again: then no wait, only a look at the completion events that
    // have come on our connection, read a few frames' at once. Else one round trip, after
    // which the server has read all or failed to (the window gone).
    void wait_until_read(uint64_t number) {
        XEvent event;
        while (read_ < number && XCheckTypedEvent(display_, completion_, &event))
            ++read_;
        if (read_ >= number) return;
        XSync(display_, False);
        while (XCheckTypedEvent(display_, completion_, &event)) {
        }
        read_ = sent_;
    }
    void wait_until_read() { wait_until_read(sent_); }

    ::Display* display_;
    ::Window target_;
    GC gc_;
    int completion_ = 0;
    bool server_may_scale_;
    std::unique_ptr<RenderScaler> server_scaler_;  // where the server scales
    std::unique_ptr<SharedImage> image_;           // where we do
    RequestWriter requests_{display_};
    uint64_t sent_ = 0;  // sends that ask for a completion event
    uint64_t read_ = 0;  // completion events read: the server has read those sends' memory
    int width_ = 0;      // the window's, as laid out for
    int height_ = 0;
    FrameDrawer drawer_;
    bool blank_ = false;  // the window's contents were lost
};

}  // namespace

namespace {

// Why `display` cannot have the picture in memory shared with it; empty where it can.
std::string why_not_shared(::Display* display, bool server_may_scale) {
    if (!XShmQueryExtension(display))
        return "the X server shares no memory with the intro (MIT-SHM)";
    if (server_may_scale && !has_render_transforms(display)) {
        return "the X server has no Render 0.6 to scale the picture with";
    }
    return "";
}

std::unique_ptr<Presenter> presenter_on(::Display* on, ::Window window, bool server_may_scale,
                                        std::string& error) {
    if (!on || !window) return nullptr;
    ::Display* display = XOpenDisplay(DisplayString(on));
    if (!display) {
        error = "cannot connect to the X display again";
        return nullptr;
    }
    error = why_not_shared(display, server_may_scale);
    if (!error.empty()) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto presenter = std::make_unique<SharedImagePresenter>(display, window, server_may_scale);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !presenter->lay_out(attributes)) {
        error = "the X server cannot share an image of the window's pixels with the intro";
        return nullptr;
    }
    return presenter;
}

}  // namespace

std::unique_ptr<Presenter> server_scaled_presenter(::Display* display, ::Window window,
                                                   std::string& error) {
    return presenter_on(display, window, true, error);
}

std::unique_ptr<Presenter> shared_image_presenter(::Display* display, ::Window window,
                                                  std::string& error) {
    return presenter_on(display, window, false, error);
}

std::string shared_image_failure(bool server_scaling) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::string why = display_failure();
        return why.empty() ? "no X display (DISPLAY is not set)" : why;
    }
    std::string why = why_not_shared(display, server_scaling);
    XCloseDisplay(display);
    return why;
}

}  // namespace host::x11
