#include "terminal_display.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "character_set.h"
#include "picture_mode.h"
#include "quoted.h"
#include "shared_pictures.h"
#include "terminal_geometry.h"
#include "terminal_io.h"
#include "terminal_signals.h"
#include "terminfo.h"

namespace host::terminal {

namespace {

constexpr size_t frame_bytes = virtual_pc::frame_pixels + virtual_pc::frame_dac_bytes;
// How often the painter looks for a resize when no frame comes.
constexpr auto resize_poll = std::chrono::milliseconds(50);
// How long the terminal has to answer what it can show: nearly all answer at once, and the
// wait ends with their last answer; a second leaves room for a link with a long round trip,
// or a terminal still starting on a busy machine, before the show takes half blocks instead.
constexpr auto question_limit = std::chrono::milliseconds(1000);
// The painter writes a frame in pieces of this size, and stops between two at the end.
constexpr size_t write_piece = 4096;
// How long it waits at a time for a terminal that does not read, before it looks again whether
// to stop.
constexpr int write_wait_ms = 50;
// How long the farewell may wait for a terminal that reads slowly, at a sudden end.
constexpr int farewell_wait_ms = 200;
// A frame's question: the terminal's device attributes, which every terminal that answered at
// the start answers, in order with what came before.
constexpr std::string_view frame_question = "\x1b[c";
// Frames on their way to the terminal, whose answers have not come: one, or two where the
// first of them is no larger than this.
constexpr size_t max_frames_on_the_way = 2;
constexpr size_t small_frame = 4096;
// A terminal that stops answering (a link that froze, a terminal that took over another's
// answers) gets another frame this long after the last answer, so that the picture goes on.
constexpr auto answer_wait_limit = std::chrono::seconds(3);
// Before a stop gives the terminal back, how long the answers to the frames on their way may
// take: those that came later would reach the shell as typed input.
constexpr auto stop_answer_wait = std::chrono::milliseconds(300);
// Where the terminal does not say, a character cell's size in pixels.
constexpr int assumed_cell_width = 10, assumed_cell_height = 20;

// What end_suddenly() needs, where a signal handler can reach it.
std::atomic<const char*> farewell_text = nullptr;
std::atomic<size_t> farewell_size = 0;
std::atomic<int> farewell_fd = -1;
std::atomic<int> flushed_fd = -1;          // where what the terminal has not read is dropped
std::atomic<bool> ended_suddenly = false;  // the painter writes no more
// The painter is between its look at `ended_suddenly` and the end of its write: a sudden end
// waits for that piece, so that it cannot reach the main screen after the way back out.
std::atomic<bool> painter_writing = false;
constexpr int painter_wait_ms = 2 * write_wait_ms;

}  // namespace

TerminalDisplay::TerminalDisplay(int in_fd, int out_fd, virtual_pc::Input& input,
                                 std::string_view farewell)
    : files_(in_fd, out_fd),
      farewell_(farewell),
      keys_(files_.keys(), input, [this] { frame_answered(); }) {}

TerminalDisplay::~TerminalDisplay() {
    close();
}

void TerminalDisplay::open() {
    if (open_) return;
    open_ = true;
    farewell_text = farewell_.data();
    farewell_size = farewell_.size();
    farewell_fd = files_.writer();
    flushed_fd = files_.output();
    modes_.enter(files_.keys(), files_.keys_from_output() ? -1 : files_.output(), files_.writer());
    take_signals(end_suddenly);

    ModeSetting setting = mode_setting();
    abilities_ = {};
    std::string heard;  // an Esc typed meanwhile is kept
    // Asked also where the mode is chosen (which then takes nothing from the answers but the
    // sizes): the answers pace the frames.
    if (files_.keys_from_output()) {
        std::string object;
        const std::string shared = shared_memory_question(object);
        abilities_ = ask_terminal(files_.keys(), files_.writer(), question_limit, heard, shared);
        forget_question(object);
    }
    paced_ = abilities_.answered;
    const std::string character_set = locale_character_set();
    mode_ = choose_mode(setting, abilities_, geometry().cell_width > 0,
                        says_24_bit_colour(getenv("COLORTERM"), read_terminfo(getenv("TERM")).rgb),
                        is_utf8(character_set));
    note_.clear();
    if ((mode_ == PictureMode::ascii || mode_ == PictureMode::ascii_256) &&
        setting != ModeSetting::ascii) {
        note_ = "intro: the picture was drawn in ASCII: the locale's character set is " +
                character_set + ", not UTF-8 (LANG=C.UTF-8 gives half blocks)\n";
    }

    pending_.assign(frame_bytes, 0);
    pending_changes_.mark_all();
    fresh_ = false;
    closing_ = false;
    answers_ = 0;
    stop_writing_ = false;
    painter_ = std::thread([this] { paint_frames(); });
    keys_.start(heard);
}

void TerminalDisplay::present(const virtual_pc::Frame& frame) {
    {
        std::lock_guard lock(mutex_);
        std::memcpy(pending_.data(), frame.screen, virtual_pc::frame_pixels);
        std::memcpy(pending_.data() + virtual_pc::frame_pixels, frame.dac,
                    virtual_pc::frame_dac_bytes);
        // Since the frame the painter took last: the frames it never saw changed things too.
        pending_changes_.add(frame.changes);
        fresh_ = true;
    }
    frame_ready_.notify_one();
}

void TerminalDisplay::frame_answered() {
    {
        std::lock_guard lock(mutex_);
        ++answers_;
    }
    frame_ready_.notify_one();
}

void TerminalDisplay::close() {
    if (!open_) return;
    open_ = false;
    stop_writing_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    frame_ready_.notify_one();
    // What the terminal has not read yet of the last frames is dropped (which also frees a
    // painter waiting to write), so that a slow link gives the terminal back without making it
    // draw them first. Giving it back ends any sequence cut short.
    bool all_read = unread_output() == 0;
    tcflush(files_.output(), TCOFLUSH);
    painter_.join();
    all_read = all_read && unread_output() == 0;
    tcflush(files_.output(), TCOFLUSH);
    // Where the terminal has read every question, their answers come at once: they are waited
    // for, so that none reaches the shell as typed input.
    if (all_read) {
        std::unique_lock lock(mutex_);
        frame_ready_.wait_for(lock, stop_answer_wait, [this] { return answers_ >= questions_; });
    }
    keys_.stop();
    modes_.leave();
    release_signals();
    farewell_text = nullptr;
    // Said where the terminal is stalled too, but not waited on there.
    if (!note_.empty()) write_within(STDERR_FILENO, note_.data(), note_.size(), farewell_wait_ms);
}

void TerminalDisplay::end_suddenly() {
    int saved_errno = errno;
    ended_suddenly = true;
    // Bounded: the signal may have come to the painter's own thread.
    for (int waited = 0; painter_writing && waited < painter_wait_ms; ++waited) {
        timespec millisecond{0, 1'000'000};
        nanosleep(&millisecond, nullptr);
    }
    const char* text = farewell_text.exchange(nullptr);
    if (text) tcflush(flushed_fd, TCOFLUSH);
    if (TerminalModes::leave_from_signal_handler() && text) {
        write_within(farewell_fd, text, farewell_size, farewell_wait_ms);
    }
    errno = saved_errno;
}

int TerminalDisplay::unread_output() const {
    int bytes = 0;
    return ioctl(files_.output(), TIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

TerminalGeometry TerminalDisplay::geometry() const {
    return geometry_from(terminal_size(files_.output()), abilities_);
}

bool TerminalDisplay::write_unless_closing(const std::string& bytes, bool& whole) {
    size_t at = 0;
    whole = false;
    while (at < bytes.size()) {
        painter_writing = true;
        if (stop_writing_ || ended_suddenly) {
            painter_writing = false;
            return true;
        }
        Written written = write_within(files_.writer(), bytes.data() + at,
                                       std::min(write_piece, bytes.size() - at), write_wait_ms);
        painter_writing = false;
        if (written.gone) return false;
        at += written.count;
    }
    whole = true;
    return true;
}

void TerminalDisplay::suspend() {
    // What the terminal has not read yet is dropped, as at the end, so that it is given back
    // at once.
    tcflush(files_.output(), TCOFLUSH);
    modes_.suspend();
    stop_here();
    take_continued();
    modes_.resume();
}

void TerminalDisplay::paint_frames() {
    take_suspend_here();
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> frame(frame_bytes, 0);
    auto changes = std::make_unique<virtual_pc::ScreenChanges>();
    bool have_frame = false;
    bool terminal_gone = false;
    bool owed = false;  // the picture is to be drawn whole, with or without a new frame
    std::unique_ptr<PictureEncoder> encoder =
        make_encoder(mode_,
                     {abilities_.colour_registers > 0 ? abilities_.colour_registers : 256,
                      abilities_.sixel_max_width, abilities_.sixel_max_height},
                     abilities_.kitty_shared_memory && paced_, abilities_.name);
    std::string out;
    // The sizes of the frames on their way, the oldest first, and their answers taken.
    std::deque<size_t> on_the_way;
    uint64_t answers_taken = 0;
    Clock::time_point last_answer = Clock::now();
    auto may_send = [&] {
        if (!paced_ || on_the_way.empty()) return true;
        return on_the_way.size() < max_frames_on_the_way && on_the_way.front() <= small_frame;
    };
    for (;;) {
        bool closing, fresh;
        {
            std::unique_lock lock(mutex_);
            frame_ready_.wait_for(lock, resize_poll, [&] {
                return ((fresh_ || owed) && (answers_ != answers_taken || may_send())) ||
                       closing_ || resize_pending() || suspend_pending();
            });
            for (; answers_taken < answers_; ++answers_taken) {
                if (!on_the_way.empty()) on_the_way.pop_front();
                last_answer = Clock::now();
            }
            if (!on_the_way.empty() && Clock::now() - last_answer > answer_wait_limit) {
                on_the_way.pop_front();
                last_answer = Clock::now();
            }
            closing = closing_;
            fresh = fresh_ && may_send();
            if (fresh) {
                frame.swap(pending_);
                changes->add(pending_changes_);
                pending_changes_.clear();
                fresh_ = false;
                have_frame = true;
            }
        }
        bool refit = false;
        if (take_suspend()) {
            std::unique_lock lock(mutex_);
            frame_ready_.wait_for(lock, stop_answer_wait, [&] {
                return answers_ - answers_taken >= on_the_way.size() || closing_;
            });
            lock.unlock();
            suspend();
            refit = true;               // drawn whole on the screen taken over again
        } else if (take_continued()) {  // stopped from outside: the shell may have changed things
            modes_.take_over_again();
            refit = true;
        }
        if (refit) on_the_way.clear();  // what was on its way was dropped
        refit |= take_resize();         // the first time too
        if (refit) {
            TerminalGeometry g = geometry();
            if (g.cell_width == 0) {  // graphics, chosen by the user
                g.cell_width = assumed_cell_width;
                g.cell_height = assumed_cell_height;
            }
            encoder->place(g);
            owed = true;
        }
        if (have_frame && !terminal_gone && !ended_suddenly && (fresh || owed) && may_send()) {
            out.clear();
            // A new fit (or the terminal taken over again) is drawn whole.
            if (owed && !fresh) changes->mark_all();
            encoder->encode(virtual_pc::Frame{0, frame.data(),
                                              frame.data() + virtual_pc::frame_pixels, *changes},
                            out);
            changes->clear();
            owed = false;
            if (paced_) {
                out += frame_question;
                if (on_the_way.empty()) last_answer = Clock::now();
                on_the_way.push_back(out.size());
            }
            bool whole = false;
            terminal_gone = !write_unless_closing(out, whole);
            if (paced_ && whole) {
                std::lock_guard lock(mutex_);
                ++questions_;  // its answer to come
            }
        }
        if (closing) return;
    }
}

std::string why_no_terminal() {
    if (!isatty(STDOUT_FILENO)) return "stdout is not a terminal";
    const char* term = getenv("TERM");
    if (!read_terminfo(term).moves_cursor) {
        return "the terminal (TERM=" + host::quoted(term) + ") cannot move its cursor";
    }
    return "";
}

std::unique_ptr<virtual_pc::Display> open_terminal(virtual_pc::Input& input,
                                                   std::string_view farewell, std::string& why) {
    why = why_no_terminal();
    if (!why.empty()) return nullptr;
    return std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, input, farewell);
}

}  // namespace host::terminal
