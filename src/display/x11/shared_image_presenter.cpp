// On X11, the picture in memory shared with the X server (MIT-SHM), sent a frame only where
// it changed: scaled by the server (render_scaler.h) where it can do so exactly, else scaled
// by us into a shared image of the area's size. The server says with an event when it has
// read our memory; until then it is not written again, and nothing waits for the server in
// between (SDL's own window surface waits for a round trip after every frame).
#include "shared_image_presenter.h"

#include <stdexcept>
#include <vector>

#include "changed_areas.h"
#include "cpu_time.h"
#include "picture_scaler.h"
#include "pixel_palette.h"
#include "render_scaler.h"
#include "shared_image.h"

namespace host::x11 {

using namespace desktop;

namespace {

constexpr size_t most_rectangles = 256;  // as on SDL's surface

class SharedImagePresenter final : public Presenter {
  public:
    // On a connection of our own: the server's completion events come to us, never to SDL's
    // event loop, and SDL's requests never wait behind ours.
    SharedImagePresenter(::Display* display, ::Window target) : display_(display), target_(target) {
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
        area_ = picture_area(width_, height_);
        scaler_.set_size(area_.width, area_.height);
        fill_black();
        parts_.forget();
        palette_.forget();
        server_scaler_.reset();
        image_.reset();
        if (area_.width <= 0 || area_.height <= 0) return true;  // the window stays black
        if (server_may_scale_) {
            server_scaler_ = RenderScaler::create(display_, target_, attributes, area_);
            if (server_scaler_) return true;
        }
        image_ = std::make_unique<SharedImage>();
        if (!image_->create(display_, attributes.visual, attributes.depth, area_.width,
                            area_.height)) {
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
            parts_.forget();  // this frame's changes are not on the screen
            return;
        }
        bool palette_changed = palette_.update(frame.dac);
        times.palette_ns += watch.lap();
        const auto& parts = parts_.of(frame, palette_changed, most_rectangles);
        if (parts.empty()) {
            times.scale_ns += watch.lap();
            return;
        }
        wait_until_read();
        if (server_scaler_) {
            times.scale_ns += watch.lap();
            in_flight_ = server_scaler_->send(frame.screen, palette_.values(), parts, scaler_, gc_,
                                              times.pixels);
            times.rectangles += parts.size();
            XFlush(display_);
            times.upload_ns += watch.lap();
            return;
        }
        XImage* image = image_->image();
        auto* pixels = reinterpret_cast<uint8_t*>(image->data);
        for (const Area& part : parts) {
            scaler_.draw(frame.screen, palette_.values(), pixels, image->bytes_per_line, part);
        }
        times.scale_ns += watch.lap();
        for (size_t i = 0; i < parts.size(); ++i) {
            Area out = scaler_.output_of(parts[i]);
            bool last = i + 1 == parts.size();
            XShmPutImage(display_, target_, gc_, image, out.x, out.y, area_.x + out.x,
                         area_.y + out.y, static_cast<unsigned>(out.width),
                         static_cast<unsigned>(out.height), last ? True : False);
            times.pixels += static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.height);
        }
        times.rectangles += parts.size();
        XFlush(display_);
        in_flight_ = true;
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
            parts_.forget();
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

    // Until the server has read the image for the last frame sent, which it has long done by
    // the next frame: then no wait, only a look at what has come on our connection. Else one
    // round trip, after which the server has read it or failed to (the window gone).
    void wait_until_read() {
        if (!in_flight_) return;
        XEvent event;
        if (!XCheckTypedEvent(display_, completion_, &event)) {
            XSync(display_, False);
            while (XCheckTypedEvent(display_, completion_, &event)) {
            }
        }
        in_flight_ = false;
    }

    ::Display* display_;
    ::Window target_;
    GC gc_;
    int completion_ = 0;
    bool server_may_scale_ = x11_scaling() == X11Scaling::automatic;
    std::unique_ptr<RenderScaler> server_scaler_;  // where the server scales
    std::unique_ptr<SharedImage> image_;           // where we do
    bool in_flight_ = false;                       // the server may still be reading our memory
    int width_ = 0;                                // the window's, as laid out for
    int height_ = 0;
    Area area_{};
    PictureScaler scaler_;
    PixelPalette palette_;
    PartsToDraw parts_;
    bool blank_ = false;  // the window's contents were lost
};

}  // namespace

std::unique_ptr<Presenter> shared_image_presenter(::Display* on, ::Window window) {
    if (!on || !window) return nullptr;
    ::Display* display = XOpenDisplay(DisplayString(on));
    if (!display) return nullptr;
    if (!XShmQueryExtension(display)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto presenter = std::make_unique<SharedImagePresenter>(display, window);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !presenter->lay_out(attributes)) {
        return nullptr;
    }
    return presenter;
}

}  // namespace host::x11
