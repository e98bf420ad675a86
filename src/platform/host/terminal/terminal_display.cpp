#include "terminal_display.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "cell_painter.h"
#include "picture.h"
#include "terminal_io.h"

namespace host::terminal {

namespace {

constexpr size_t frame_bytes = frame_pixels + frame_dac_bytes;
// How often the painter looks for a resize when no frame comes.
constexpr auto resize_poll = std::chrono::milliseconds(50);

volatile sig_atomic_t resized = 0;
struct sigaction previous_winch;

void on_resize(int) {
    resized = 1;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

TerminalDisplay::~TerminalDisplay() {
    close();
}

void TerminalDisplay::attach_keyboard(VirtualPc& machine) {
    keys_ = std::make_unique<KeyReader>(isatty(in_fd_) ? in_fd_ : -1, machine);
}

void TerminalDisplay::open() {
    if (open_) return;
    open_ = true;
    modes_.enter(in_fd_, out_fd_);

    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previous_winch);
    resized = 1;  // the first frame fits itself to the terminal

    pending_.assign(frame_bytes, 0);
    fresh_ = false;
    closing_ = false;
    painter_ = std::thread([this] { paint_frames(); });
    if (keys_) keys_->start();
}

void TerminalDisplay::present(const Frame& frame) {
    {
        std::lock_guard lock(mutex_);
        std::memcpy(pending_.data(), frame.screen, frame_pixels);
        std::memcpy(pending_.data() + frame_pixels, frame.dac, frame_dac_bytes);
        fresh_ = true;
    }
    frame_ready_.notify_one();
}

void TerminalDisplay::close() {
    if (!open_) return;
    open_ = false;
    if (keys_) keys_->stop();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    frame_ready_.notify_one();
    painter_.join();
    sigaction(SIGWINCH, &previous_winch, nullptr);
    modes_.leave();
}

void TerminalDisplay::paint_frames() {
    std::vector<uint8_t> frame(frame_bytes, 0);
    bool have_frame = false;
    bool terminal_gone = false;
    PictureFit fit;
    CellPainter cells;
    std::vector<Rgb> pixels;
    std::string out;
    for (;;) {
        bool closing, fresh;
        {
            std::unique_lock lock(mutex_);
            frame_ready_.wait_for(lock, resize_poll,
                                  [this] { return fresh_ || closing_ || resized; });
            closing = closing_;
            fresh = fresh_;
            if (fresh_) {
                frame.swap(pending_);
                fresh_ = false;
                have_frame = true;
            }
        }
        bool refit = resized != 0;
        if (refit) {
            resized = 0;
            TerminalSize size = terminal_size(out_fd_);
            fit = fit_picture(size.columns, size.rows);
            cells.place(fit);
        }
        if (have_frame && !terminal_gone && (fresh || refit)) {
            Frame f{0, frame.data(), frame.data() + frame_pixels};
            scale_frame(f, fit, pixels);
            out.clear();
            cells.paint(pixels, out);
            if (!out.empty()) {
                terminal_gone = !write_all(out_fd_, out.data(), out.size());
                bytes_written_ += out.size();
            }
        }
        if (closing) return;
    }
}

}  // namespace host::terminal
