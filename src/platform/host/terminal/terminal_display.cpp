#include "terminal_display.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "cell_painter.h"
#include "picture.h"
#include "terminal_io.h"
#include "terminal_signals.h"

namespace host::terminal {

namespace {

constexpr size_t frame_bytes = frame_pixels + frame_dac_bytes;
// How often the painter looks for a resize when no frame comes.
constexpr auto resize_poll = std::chrono::milliseconds(50);

// What end_suddenly() needs, where a signal handler can reach it.
std::atomic<const char*> farewell_text = nullptr;
std::atomic<size_t> farewell_size = 0;
std::atomic<int> farewell_fd = -1;
std::atomic<bool> ended_suddenly = false;  // the painter writes no more

}  // namespace

TerminalDisplay::TerminalDisplay(int in_fd, int out_fd, Input& input, std::string_view farewell)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      farewell_(farewell),
      keys_(isatty(in_fd) ? in_fd : -1, input) {}

TerminalDisplay::~TerminalDisplay() {
    close();
}

void TerminalDisplay::open() {
    if (open_) return;
    open_ = true;
    farewell_text = farewell_.data();
    farewell_size = farewell_.size();
    farewell_fd = out_fd_;
    modes_.enter(in_fd_, out_fd_);
    take_signals(end_suddenly);

    pending_.assign(frame_bytes, 0);
    fresh_ = false;
    closing_ = false;
    painter_ = std::thread([this] { paint_frames(); });
    keys_.start();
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
    keys_.stop();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    frame_ready_.notify_one();
    painter_.join();
    release_signals();
    modes_.leave();
    farewell_text = nullptr;
}

void TerminalDisplay::end_suddenly() {
    int saved_errno = errno;
    ended_suddenly = true;
    const char* text = farewell_text.exchange(nullptr);
    if (TerminalModes::leave_from_signal_handler() && text) {
        write_all(farewell_fd, text, farewell_size);
    }
    errno = saved_errno;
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
                                  [this] { return fresh_ || closing_ || resize_pending(); });
            closing = closing_;
            fresh = fresh_;
            if (fresh_) {
                frame.swap(pending_);
                fresh_ = false;
                have_frame = true;
            }
        }
        bool refit = take_resize();  // the first time too
        if (refit) {
            TerminalSize size = terminal_size(out_fd_);
            fit = fit_picture(size.columns, size.rows);
            cells.place(fit);
        }
        if (have_frame && !terminal_gone && !ended_suddenly && (fresh || refit)) {
            scale_frame(Frame{0, frame.data(), frame.data() + frame_pixels}, fit, pixels);
            out.clear();
            cells.paint(pixels, out);
            terminal_gone = !write_all(out_fd_, out.data(), out.size());
        }
        if (closing) return;
    }
}

std::unique_ptr<Display> open_terminal(Input& input, std::string_view farewell) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    return std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, input, farewell);
}

}  // namespace host::terminal
