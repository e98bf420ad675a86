#include "wayland_window.h"

#include <libdecor.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "fractional-scale-v1.h"
#include "frame_painter.h"
#include "key_relay.h"
#include "shm_buffer.h"
#include "stopwatch.h"
#include "surface_size.h"
#include "vga_timing.h"
#include "viewporter.h"

namespace host::wayland {

namespace {

using Steady = std::chrono::steady_clock;

// Two buffers, a third where the compositor still reads both.
constexpr size_t most_buffers = 3;
// Where the display stops refreshing (a hidden window gets no frame callbacks), a paced
// present waits no longer than this many of the VGA's frames.
constexpr int longest_wait_frames = 4;
constexpr auto vga_frame = std::chrono::nanoseconds(1'000'000'000 * virtual_pc::dots_per_frame /
                                                    virtual_pc::dots_per_second);

struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;
    int scale = 1;
    Size mode{0, 0};
    int refresh_mhz = 0;
};

class WaylandWindow final : public desktop::Window {
  public:
    explicit WaylandWindow(virtual_pc::Input& input) : input_(input) {}
    ~WaylandWindow() override;

    bool connect(std::string& error, bool& no_compositor);
    void open() override;
    void present(const virtual_pc::Frame& frame) override;
    void close() override;
    double refresh_rate() const override;
    void pace_by_refresh(int refreshes) override { pace_ = std::max(refreshes, 0); }
    const desktop::DrawTimes& draw_times() const override { return times_; }
    void time_drawing() override { times_.timed = true; }

  private:
    // Handles what the compositor has sent: with `timeout_ms` 0, what has come, in one read
    // that finds nothing as cheaply as a poll would; else waiting up to that long for the first
    // of it. Throws when the connection is lost.
    void dispatch(int timeout_ms);
    [[noreturn]] void broke(int error);
    void lay_out();
    ShmBuffer* free_buffer();
    void ask_for_frame_callback();
    void wait_for_refreshes();
    void set_full_screen(bool on);
    Output* output_of(wl_output* output);
    Size output_size() const;

    // The compositor's events.
    void on_global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void on_global_remove(uint32_t name);
    void on_configure(libdecor_frame* frame, libdecor_configuration* configuration);
    void on_seat_capabilities(uint32_t capabilities);

    static const wl_registry_listener registry_listener;
    static const wl_output_listener output_listener;
    static const wl_surface_listener surface_listener;
    static const wl_seat_listener seat_listener;
    static const wl_keyboard_listener keyboard_listener;
    static const wl_pointer_listener pointer_listener;
    static const wl_callback_listener frame_listener;
    static const wp_fractional_scale_v1_listener fractional_listener;
    static libdecor_interface decor_listener;
    static libdecor_frame_interface frame_interface;

    virtual_pc::Input& input_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
    std::vector<Output> outputs_;
    std::vector<wl_output*> entered_;  // the outputs the window is on

    libdecor* decor_ = nullptr;
    wl_surface* surface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    libdecor_frame* frame_ = nullptr;
    wl_callback* frame_callback_ = nullptr;

    bool configured_ = false;
    bool full_screen_ = false;
    bool laid_out_ = false;
    Size size_{0, 0};      // the window's, in the compositor's units
    Size windowed_{0, 0};  // out of full screen
    Scale scale_;
    Scale applied_scale_;
    Size buffer_size_{0, 0};
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    FramePainter painter_;

    int pace_ = 0;
    int refreshes_ = 0;  // frame callbacks since the last frame shown

    KeyRelay keys_{input_, [this] { set_full_screen(!full_screen_); }};

    desktop::DrawTimes times_;
};

WaylandWindow* self(void* data) {
    return static_cast<WaylandWindow*>(data);
}

// What libdecor said went wrong, if anything: its messages name no window.
std::string decor_failure;

void release(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard);
    } else {
        wl_keyboard_destroy(keyboard);
    }
}

void release(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer);
    } else {
        wl_pointer_destroy(pointer);
    }
}

}  // namespace

// The listeners: each passes the event on to the window, or does the little it needs.
const wl_registry_listener WaylandWindow::registry_listener{
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        self(data)->on_global(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { self(data)->on_global_remove(name); }};

const wl_output_listener WaylandWindow::output_listener{
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
       int32_t refresh) {
        Output* o = self(data)->output_of(output);
        if (o && (flags & WL_OUTPUT_MODE_CURRENT)) {
            o->mode = Size{width, height};
            o->refresh_mhz = refresh;
        }
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output* output, int32_t factor) {
        if (Output* o = self(data)->output_of(output)) o->scale = std::max(factor, 1);
        self(data)->laid_out_ = false;
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {}};

const wl_surface_listener WaylandWindow::surface_listener{
    // libdecor binds the outputs too: the window enters each of them once for each binding.
    [](void* data, wl_surface*, wl_output* output) {
        if (!self(data)->output_of(output)) return;
        self(data)->entered_.push_back(output);
        self(data)->laid_out_ = false;
    },
    [](void* data, wl_surface*, wl_output* output) {
        auto& entered = self(data)->entered_;
        entered.erase(std::remove(entered.begin(), entered.end(), output), entered.end());
        self(data)->laid_out_ = false;
    }};

const wl_seat_listener WaylandWindow::seat_listener{
    [](void* data, wl_seat*, uint32_t capabilities) {
        self(data)->on_seat_capabilities(capabilities);
    },
    [](void*, wl_seat*, const char*) {}};

const wl_keyboard_listener WaylandWindow::keyboard_listener{
    // Keys are read by their place: the layout is not needed.
    [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); },
    [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) { self(data)->keys_.leave(); },
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        self(data)->keys_.key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_keyboard*, int32_t, int32_t) {}};

// As on the PC, no pointer over the show.
const wl_pointer_listener WaylandWindow::pointer_listener{
    [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t,
       wl_fixed_t) {
        if (surface == self(data)->surface_) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    },
    [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {}};

const wl_callback_listener WaylandWindow::frame_listener{
    [](void* data, wl_callback* callback, uint32_t) {
        wl_callback_destroy(callback);
        self(data)->frame_callback_ = nullptr;
        ++self(data)->refreshes_;
    }};

const wp_fractional_scale_v1_listener WaylandWindow::fractional_listener{
    [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
        self(data)->scale_.fractional = scale;
        self(data)->laid_out_ = false;
    }};

libdecor_interface WaylandWindow::decor_listener{
    [](libdecor*, libdecor_error, const char* message) {
        if (decor_failure.empty()) decor_failure = message ? message : "libdecor gives no reason";
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

libdecor_frame_interface WaylandWindow::frame_interface{
    [](libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
        self(data)->on_configure(frame, configuration);
    },
    [](libdecor_frame*, void* data) { self(data)->input_.quit(); },
    [](libdecor_frame*, void* data) { wl_surface_commit(self(data)->surface_); },
    [](libdecor_frame*, const char*, void*) {},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

void WaylandWindow::on_global(wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t version) {
    auto bind = [&](const wl_interface* type, uint32_t most) {
        return wl_registry_bind(registry, name, type, std::min(version, most));
    };
    std::string_view is(interface);
    if (is == wl_compositor_interface.name && version >= 4) {  // damage in buffer pixels
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (is == wl_shm_interface.name) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is == wl_seat_interface.name && !seat_) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat_, &seat_listener, this);
    } else if (is == wl_output_interface.name) {
        Output o;
        o.name = name;
        o.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        outputs_.push_back(o);
        wl_output_add_listener(o.output, &output_listener, this);
    } else if (is == wp_viewporter_interface.name) {
        viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        fractional_manager_ = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    }
}

void WaylandWindow::on_global_remove(uint32_t name) {
    auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                             [&](const Output& o) { return o.name == name; });
    if (gone == outputs_.end()) return;
    entered_.erase(std::remove(entered_.begin(), entered_.end(), gone->output), entered_.end());
    wl_output_destroy(gone->output);
    outputs_.erase(gone);
    laid_out_ = false;
}

Output* WaylandWindow::output_of(wl_output* output) {
    for (Output& o : outputs_) {
        if (o.output == output) return &o;
    }
    return nullptr;
}

// The size of the output the window is on (or the first), in the compositor's units.
Size WaylandWindow::output_size() const {
    for (const Output& o : outputs_) {
        if (entered_.empty() || o.output == entered_.front()) {
            return Size{o.mode.width / o.scale, o.mode.height / o.scale};
        }
    }
    return Size{0, 0};
}

void WaylandWindow::on_seat_capabilities(uint32_t capabilities) {
    bool keys = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keys && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &keyboard_listener, this);
    } else if (!keys && keyboard_) {
        keys_.leave();
        release(keyboard_);
        keyboard_ = nullptr;
    }
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointer_listener, this);
    } else if (!pointer && pointer_) {
        release(pointer_);
        pointer_ = nullptr;
    }
}

void WaylandWindow::on_configure(libdecor_frame* frame, libdecor_configuration* configuration) {
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &state)) {
        full_screen_ = state & LIBDECOR_WINDOW_STATE_FULLSCREEN;
    }
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0) {
        // The compositor leaves the size to the window.
        if (windowed_.width <= 0) windowed_ = first_window_size(output_size());
        Size chosen = full_screen_ && output_size().width > 0 ? output_size() : windowed_;
        width = chosen.width;
        height = chosen.height;
    }
    if (!full_screen_) windowed_ = Size{width, height};
    libdecor_state* decor_state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, decor_state, configuration);
    libdecor_state_free(decor_state);
    if (width != size_.width || height != size_.height) laid_out_ = false;
    size_ = Size{width, height};
    configured_ = true;
}

bool WaylandWindow::connect(std::string& error, bool& no_compositor) {
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        error = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        no_compositor = true;
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry_listener, this);
    // The globals, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        error = "the Wayland compositor does not answer";
        return false;
    }
    if (!compositor_ || !shm_) {
        error = "the Wayland compositor offers no wl_compositor 4 or no wl_shm";
        return false;
    }
    decor_ = libdecor_new(display_, &decor_listener);
    if (!decor_ || wl_display_roundtrip(display_) < 0) {
        error = "libdecor cannot start on this compositor";
        return false;
    }
    surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_add_listener(surface_, &surface_listener, this);
    if (fractional_manager_ && viewporter_) {
        fractional_ =
            wp_fractional_scale_manager_v1_get_fractional_scale(fractional_manager_, surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &fractional_listener, this);
        viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    }
    frame_ = libdecor_decorate(decor_, surface_, &frame_interface, this);
    if (!frame_) {
        error = "libdecor cannot make a window on this compositor";
        return false;
    }
    libdecor_frame_set_title(frame_, "intro");
    libdecor_frame_set_app_id(frame_, "org.quillbarrow.intro");
    libdecor_frame_set_min_content_size(frame_, 160, 120);
    if (wl_display_roundtrip(display_) < 0) {
        error = "the Wayland compositor ended the connection";
        return false;
    }
    if (!decor_failure.empty()) {
        error = "cannot make a window on this Wayland compositor: " + decor_failure;
        return false;
    }
    return true;
}

WaylandWindow::~WaylandWindow() {
    close();
    if (keyboard_) release(keyboard_);
    if (pointer_) release(pointer_);
    if (decor_) libdecor_unref(decor_);
    if (fractional_manager_) wp_fractional_scale_manager_v1_destroy(fractional_manager_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    for (Output& o : outputs_)
        wl_output_destroy(o.output);
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

// libdecor's plugin (cairo, the one Debian has) reads its events from the display's default
// queue, as libdecor_dispatch() does: reading the display here serves it too, with one read
// where libdecor_dispatch() polls first.
void WaylandWindow::dispatch(int timeout_ms) {
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    // What the events handled asked for (libdecor's requests) goes out before any wait.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        int error = errno;
        wl_display_cancel_read(display_);
        broke(error);
    }
    if (timeout_ms != 0) {
        pollfd in{wl_display_get_fd(display_), POLLIN, 0};
        int ready = poll(&in, 1, timeout_ms);
        if (ready <= 0) {
            int error = errno;
            wl_display_cancel_read(display_);
            if (ready < 0 && error != EINTR) broke(error);  // a signal: the caller goes on
            return;
        }
    }
    // Nothing there: EAGAIN, which libwayland takes as nothing read.
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
        broke(wl_display_get_error(display_));
    }
}

void WaylandWindow::broke(int error) {
    throw std::runtime_error(std::string("the connection to the Wayland compositor broke: ") +
                             std::strerror(error ? error : EPIPE));
}

void WaylandWindow::open() {
    libdecor_frame_set_fullscreen(frame_, nullptr);
    libdecor_frame_map(frame_);
    auto end = Steady::now() + std::chrono::seconds(10);
    while (!configured_) {
        if (Steady::now() > end) throw std::runtime_error("the Wayland compositor shows no window");
        dispatch(50);
    }
}

void WaylandWindow::close() {
    if (frame_callback_) wl_callback_destroy(frame_callback_);
    frame_callback_ = nullptr;
    buffers_.clear();
    if (frame_) libdecor_frame_unref(frame_);
    frame_ = nullptr;
    if (viewport_) wp_viewport_destroy(viewport_);
    viewport_ = nullptr;
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    fractional_ = nullptr;
    if (surface_) wl_surface_destroy(surface_);
    surface_ = nullptr;
    if (display_) wl_display_flush(display_);
}

double WaylandWindow::refresh_rate() const {
    for (const Output& o : outputs_) {
        if (entered_.empty() || o.output == entered_.front()) return o.refresh_mhz / 1000.0;
    }
    return 0;
}

// The buffers at the screen's own pixels for the window's size and scale: a whole scale for
// the compositor to know, or a fractional one through the viewport, which shows the buffer
// at the window's size.
void WaylandWindow::lay_out() {
    Scale scale;
    scale.fractional = viewport_ ? scale_.fractional : 0;
    for (const Output& o : outputs_) {
        bool on = std::find(entered_.begin(), entered_.end(), o.output) != entered_.end();
        if (on || entered_.empty()) scale.whole = std::max(scale.whole, o.scale);
    }
    Size size = buffer_size(size_, scale);
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
    if (scale.fractional > 0) {
        wl_surface_set_buffer_scale(surface_, 1);
        wp_viewport_set_destination(viewport_, size_.width, size_.height);
    } else {
        if (viewport_) wp_viewport_set_destination(viewport_, -1, -1);
        wl_surface_set_buffer_scale(surface_, scale.whole);
    }
    // Nothing beneath the window shows through: the compositor need not draw it.
    wl_region* opaque = wl_compositor_create_region(compositor_);
    wl_region_add(opaque, 0, 0, size_.width, size_.height);
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
    if (size.width != buffer_size_.width || size.height != buffer_size_.height) {
        buffers_.clear();
        buffer_size_ = size;
    }
    painter_.set_size(size);
    for (auto& buffer : buffers_)
        buffer->held.valid = false;
    applied_scale_ = scale;
    laid_out_ = true;
}

ShmBuffer* WaylandWindow::free_buffer() {
    for (auto& buffer : buffers_) {
        if (!buffer->busy()) return buffer.get();
    }
    if (buffers_.size() >= most_buffers) return nullptr;
    std::string error;
    auto made = ShmBuffer::make(shm_, buffer_size_, error);
    if (!made) throw std::runtime_error(error);
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

void WaylandWindow::ask_for_frame_callback() {
    if (frame_callback_) return;
    frame_callback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_callback_, &frame_listener, this);
}

void WaylandWindow::present(const virtual_pc::Frame& frame) {
    if (!surface_) return;
    desktop::Stopwatch watch(times_.timed);
    painter_.note(frame);
    for (auto& buffer : buffers_)
        FramePainter::note(frame, buffer->held);
    // Paced by the display, the wait for the last refresh has just read what came; else what
    // came since the last frame is read now, once.
    if (pace_ == 0) dispatch(0);
    times_.events_ns += watch.lap();
    ++times_.frames;
    // Until the compositor has drawn the frame shown last, a new one would only replace it
    // unseen: it is left out, and the next frame drawn brings all that changed since.
    if (frame_callback_ && pace_ == 0) return;
    if (!laid_out_) lay_out();
    // Where the compositor still reads every buffer, this frame is not shown; the next one
    // brings the buffer it takes up to date.
    ShmBuffer* buffer = free_buffer();
    if (!buffer) return;
    const auto& damage =
        painter_.paint(frame, buffer->pixels(), buffer->stride(), buffer->held, times_);
    watch.lap();  // the painter has taken its own times
    if (!damage.empty()) {
        wl_surface_attach(surface_, buffer->buffer(), 0, 0);
        // At a fractional scale, KWin (5.27, drawing with QPainter) draws what changed with
        // its neighbours sampled a line off: there the whole picture is taken again.
        if (applied_scale_.fractional) {
            wl_surface_damage_buffer(surface_, 0, 0, buffer_size_.width, buffer_size_.height);
        } else {
            for (const Area& d : damage)
                wl_surface_damage_buffer(surface_, d.x, d.y, d.width, d.height);
        }
        buffer->attached();
        ask_for_frame_callback();
        refreshes_ = 0;
        wl_surface_commit(surface_);
    }
    wl_display_flush(display_);
    times_.upload_ns += watch.lap();
    if (pace_ > 0) wait_for_refreshes();
}

// Until the display has refreshed `pace_` times since the frame shown, each refresh told by a
// frame callback; no longer than a few of the VGA's frames, since a hidden window gets none.
void WaylandWindow::wait_for_refreshes() {
    auto end = Steady::now() + longest_wait_frames * vga_frame;
    while (refreshes_ < pace_ && laid_out_) {
        if (!frame_callback_) {
            ask_for_frame_callback();
            wl_surface_commit(surface_);
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Steady::now()).count();
        if (left <= 0) break;
        dispatch(static_cast<int>(left));
    }
    refreshes_ = 0;
}

void WaylandWindow::set_full_screen(bool on) {
    if (on) {
        libdecor_frame_set_fullscreen(frame_, nullptr);
    } else {
        libdecor_frame_unset_fullscreen(frame_);
    }
}

std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input, std::string& error,
                                             bool& no_compositor) {
    auto window = std::make_unique<WaylandWindow>(input);
    no_compositor = false;
    if (!window->connect(error, no_compositor)) return nullptr;
    return window;
}

}  // namespace host::wayland
