#include "terminal_display.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture_mode.h"
#include "terminal_io.h"
#include "terminal_signals.h"

namespace host::terminal {

namespace {

constexpr size_t frame_bytes = frame_pixels + frame_dac_bytes;
// How often the painter looks for a resize when no frame comes.
constexpr auto resize_poll = std::chrono::milliseconds(50);
// How long the terminal has to answer what it can show.
constexpr auto question_limit = std::chrono::milliseconds(250);
// The painter writes a frame in pieces of this size, and stops between two at the end.
constexpr size_t write_piece = 4096;
// Where the terminal does not say, a character cell's size in pixels.
constexpr int assumed_cell_width = 10, assumed_cell_height = 20;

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

    ModeSetting setting = mode_setting();
    abilities_ = {};
    if (needs_asking(setting) && isatty(in_fd_)) {
        abilities_ = ask_terminal(in_fd_, out_fd_, question_limit);
    }
    mode_ = choose_mode(setting, abilities_, geometry().cell_width > 0,
                        says_24_bit_colour(getenv("COLORTERM"), terminfo_has_rgb()));

    pending_.assign(frame_bytes, 0);
    fresh_ = false;
    closing_ = false;
    stop_writing_ = false;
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
    stop_writing_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    frame_ready_.notify_one();
    // What the terminal has not read yet of the last frames is dropped (which also frees a
    // painter waiting to write), so that a slow link gives the terminal back without making it
    // draw them first. Giving it back ends any sequence cut short.
    tcflush(out_fd_, TCOFLUSH);
    painter_.join();
    tcflush(out_fd_, TCOFLUSH);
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

// The cell size from the terminal's size in pixels, or from its answers; 0 when neither says.
TerminalGeometry TerminalDisplay::geometry() const {
    TerminalSize size = terminal_size(out_fd_);
    TerminalGeometry g{size.columns, size.rows, 0, 0};
    if (size.width > 0 && size.height > 0) {
        g.cell_width = size.width / size.columns;
        g.cell_height = size.height / size.rows;
    } else if (abilities_.cell_width > 0 && abilities_.cell_height > 0) {
        g.cell_width = abilities_.cell_width;
        g.cell_height = abilities_.cell_height;
    } else if (abilities_.text_width > 0 && abilities_.text_height > 0) {
        g.cell_width = abilities_.text_width / size.columns;
        g.cell_height = abilities_.text_height / size.rows;
    }
    if (g.cell_width <= 0 || g.cell_height <= 0) g.cell_width = g.cell_height = 0;
    return g;
}

bool TerminalDisplay::write_unless_closing(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += write_piece) {
        if (stop_writing_ || ended_suddenly) return true;
        if (!write_all(out_fd_, bytes.data() + at, std::min(write_piece, bytes.size() - at))) {
            return false;
        }
    }
    return true;
}

void TerminalDisplay::paint_frames() {
    std::vector<uint8_t> frame(frame_bytes, 0);
    bool have_frame = false;
    bool terminal_gone = false;
    std::unique_ptr<PictureEncoder> encoder =
        make_encoder(mode_, {abilities_.colour_registers > 0 ? abilities_.colour_registers : 256,
                             abilities_.sixel_max_width, abilities_.sixel_max_height});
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
            TerminalGeometry g = geometry();
            if (g.cell_width == 0) {  // graphics, chosen by the user
                g.cell_width = assumed_cell_width;
                g.cell_height = assumed_cell_height;
            }
            encoder->place(g);
        }
        if (have_frame && !terminal_gone && !ended_suddenly && (fresh || refit)) {
            out.clear();
            encoder->encode(Frame{0, frame.data(), frame.data() + frame_pixels}, out);
            terminal_gone = !write_unless_closing(out);
        }
        if (closing) return;
    }
}

std::unique_ptr<Display> open_terminal(Input& input, std::string_view farewell) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    return std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, input, farewell);
}

}  // namespace host::terminal
