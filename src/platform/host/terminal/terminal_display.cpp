#include "terminal_display.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

// What end_suddenly() needs, where a signal handler can reach it.
std::atomic<const char*> farewell_text = nullptr;
std::atomic<size_t> farewell_size = 0;
std::atomic<int> farewell_fd = -1;
std::atomic<bool> ended_suddenly = false;  // the painter writes no more

// While the terminal is taken over: these end the program after the terminal is given back
// and the farewell printed; a crash gives the terminal back and then takes its own course.
constexpr int ending_signals[] = {SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The program's to handle (Ctrl+C comes as SIGINT); as ending signals where it does not.
constexpr int quit_signals[] = {SIGINT, SIGTERM};
bool quit_signal_taken[NSIG];
struct sigaction previous_actions[NSIG];

void on_resize(int) {
    resized = 1;
}

void on_ending_signal(int signal_number) {
    TerminalDisplay::end_suddenly();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Then the handler that was there before (the default, or the sanitizers' report) takes over:
// a fault happens again on return, a signal sent is sent again.
void on_crash(int signal_number, siginfo_t* info, void*) {
    TerminalModes::leave_from_signal_handler();
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    if (info->si_code <= 0) raise(signal_number);
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, &previous_actions[signal_number]);
}

void install(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(signal_number, &action, &previous_actions[signal_number]);
}

void uninstall(int signal_number) {
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
}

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
    for (int signal_number : ending_signals)
        install(signal_number, on_ending_signal);
    for (int signal_number : crash_signals)
        install(signal_number, on_crash);
    for (int signal_number : quit_signals) {
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        quit_signal_taken[signal_number] = current.sa_handler == SIG_DFL;
        if (quit_signal_taken[signal_number]) install(signal_number, on_ending_signal);
    }
    install(SIGWINCH, on_resize);
    resized = 1;  // the first frame fits itself to the terminal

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
    for (int signal_number : ending_signals)
        uninstall(signal_number);
    for (int signal_number : crash_signals)
        uninstall(signal_number);
    for (int signal_number : quit_signals) {
        if (quit_signal_taken[signal_number]) uninstall(signal_number);
    }
    uninstall(SIGWINCH);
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
