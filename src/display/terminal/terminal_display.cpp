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
#include "wake_up.h"

namespace host::terminal {

namespace {

constexpr size_t frame_bytes = virtual_pc::frame_pixels + virtual_pc::frame_dac_bytes;
// How long the terminal has to answer what it can show: nearly all answer at once, and the
// wait ends with their last answer; a second leaves room for a link with a long round trip,
// or a terminal still starting on a busy machine, before the show takes half blocks instead.
constexpr auto question_limit = std::chrono::milliseconds(1000);
// Where the terminal's descriptor blocks (none of its own could be opened), the painter writes
// a frame in pieces of this size, and stops between two at the end; where it does not, each
// write takes what the terminal takes.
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
// The painter's wake-up, for the signals it is to see at once (a resize, a stop, going on).
std::atomic<WakeUp*> painter_wake_up = nullptr;

void wake_painter() {
    if (WakeUp* wake_up = painter_wake_up) wake_up->wake();
}

}  // namespace

// What the painter holds from frame to frame.
struct TerminalDisplay::Painter {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> frame = std::vector<uint8_t>(frame_bytes, 0);
    std::unique_ptr<virtual_pc::ScreenChanges> changes =
        std::make_unique<virtual_pc::ScreenChanges>();
    std::unique_ptr<PictureEncoder> encoder;
    std::string out;
    bool have_frame = false;
    bool terminal_gone = false;
    bool owed = false;   // the picture is to be drawn whole, with or without a new frame
    bool fresh = false;  // the frame taken is new
    // The sizes of the frames on their way, the oldest first, and their answers taken.
    std::deque<size_t> on_the_way;
    uint64_t answers_taken = 0;
    Clock::time_point last_answer = Clock::now();
};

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
    painter_wake_up = &wake_up_;
    take_signals(end_suddenly, wake_painter);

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
    wake_up_.wake();
}

void TerminalDisplay::frame_answered() {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++answers_;
        wake = painter_awaits_answer_;
    }
    // The painter is woken only where a frame waits for this answer; the answers that come
    // between frames are taken with the next.
    if (wake) wake_up_.wake();
    answered_.notify_all();  // the waits at a stop and at the end
}

void TerminalDisplay::close() {
    if (!open_) return;
    open_ = false;
    stop_writing_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_up_.wake();
    answered_.notify_all();  // a painter waiting for the answers at a stop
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
        answered_.wait_for(lock, stop_answer_wait, [this] { return answers_ >= questions_; });
    }
    keys_.stop();
    modes_.leave();
    release_signals();
    painter_wake_up = nullptr;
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
        const size_t piece =
            files_.writer_blocks() ? std::min(write_piece, bytes.size() - at) : bytes.size() - at;
        Written written = write_within(files_.writer(), bytes.data() + at, piece, write_wait_ms);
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
    Painter p;
    p.encoder = make_encoder(mode_,
                             {abilities_.colour_registers > 0 ? abilities_.colour_registers : 256,
                              abilities_.sixel_max_width, abilities_.sixel_max_height},
                             abilities_.kitty_shared_memory && paced_, abilities_.name);
    for (;;) {
        const bool closing = take_work(p);
        if (take_stops_and_resizes(p)) {
            TerminalGeometry g = geometry();
            if (g.cell_width == 0) {  // graphics, chosen by the user
                g.cell_width = assumed_cell_width;
                g.cell_height = assumed_cell_height;
            }
            p.encoder->place(g);
            p.owed = true;
        }
        if (p.have_frame && !p.terminal_gone && !ended_suddenly && (p.fresh || p.owed) &&
            may_send(p)) {
            send_frame(p);
        }
        if (closing) return;
    }
}

bool TerminalDisplay::may_send(const Painter& p) const {
    if (!paced_ || p.on_the_way.empty()) return true;
    return p.on_the_way.size() < max_frames_on_the_way && p.on_the_way.front() <= small_frame;
}

// Sleeps until there is something to do: a frame to send (and the terminal ready for it), a
// resize, a stop or going on, the end; or, while frames are on their way, until the terminal
// has kept the painter waiting for its answer too long. Takes the answers that came and the
// newest frame, if one may be sent; true at the end.
bool TerminalDisplay::take_work(Painter& p) {
    using Clock = Painter::Clock;
    const uint32_t seen = wake_up_.count();  // before the look: a wake-up after it is not missed
    std::unique_lock lock(mutex_);
    auto ready = [&] {
        return ((fresh_ || p.owed) && (answers_ != p.answers_taken || may_send(p))) || closing_ ||
               resize_pending() || suspend_pending() || continued_pending();
    };
    if (!ready()) {
        painter_awaits_answer_ = fresh_ || p.owed;  // only an answer lets it send
        const Clock::time_point deadline =
            paced_ && !p.on_the_way.empty()
                ? p.last_answer + answer_wait_limit + std::chrono::milliseconds(1)
                : Clock::time_point::max();
        lock.unlock();
        wake_up_.wait(seen, deadline);
        lock.lock();
        painter_awaits_answer_ = false;
    }
    for (; p.answers_taken < answers_; ++p.answers_taken) {
        if (!p.on_the_way.empty()) p.on_the_way.pop_front();
        p.last_answer = Clock::now();
    }
    if (!p.on_the_way.empty() && Clock::now() - p.last_answer > answer_wait_limit) {
        p.on_the_way.pop_front();
        p.last_answer = Clock::now();
    }
    p.fresh = fresh_ && may_send(p);
    if (p.fresh) {
        p.frame.swap(pending_);
        p.changes->add(pending_changes_);
        pending_changes_.clear();
        fresh_ = false;
        p.have_frame = true;
    }
    return closing_;
}

// A stop asked for (the terminal given back, the program stopped, the terminal taken over
// again), going on after a stop from elsewhere, a resize: true where the picture is to be laid
// out again and drawn whole.
bool TerminalDisplay::take_stops_and_resizes(Painter& p) {
    bool refit = false;
    if (take_suspend()) {
        // Every question asked, not only those of the frames still counted on their way: a
        // continue from elsewhere stops counting those before it, but their answers come.
        std::unique_lock lock(mutex_);
        answered_.wait_for(lock, stop_answer_wait,
                           [this] { return answers_ >= questions_ || closing_; });
        lock.unlock();
        suspend();
        refit = true;               // drawn whole on the screen taken over again
    } else if (take_continued()) {  // stopped from outside: the shell may have changed things
        modes_.take_over_again();
        refit = true;
    }
    if (refit) p.on_the_way.clear();  // what was on its way was dropped
    return take_resize() || refit;    // the first time too
}

// The frame encoded against the picture last written, its question after it, written.
void TerminalDisplay::send_frame(Painter& p) {
    p.out.clear();
    // A new fit (or the terminal taken over again) is drawn whole.
    if (p.owed && !p.fresh) p.changes->mark_all();
    p.encoder->encode(
        virtual_pc::Frame{0, p.frame.data(), p.frame.data() + virtual_pc::frame_pixels, *p.changes},
        p.out);
    p.changes->clear();
    p.owed = false;
    if (paced_) {
        p.out += frame_question;
        if (p.on_the_way.empty()) p.last_answer = Painter::Clock::now();
        p.on_the_way.push_back(p.out.size());
    }
    bool whole = false;
    p.terminal_gone = !write_unless_closing(p.out, whole);
    if (paced_ && whole) {
        std::lock_guard lock(mutex_);
        ++questions_;  // its answer to come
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
