// The terminal display's flow control, on a pseudo-terminal of the test's own that answers as
// a terminal with text only: each frame is followed by a question, and the next frame waits
// for its answer; two frames may be on their way only while the first of them is small (4 kB).
// At the end the display waits for the answers to every frame on its way before it gives the
// terminal back, so that none of them reaches the shell as typed input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "screen_changes.h"
#include "terminal_display.h"
#include "video_out.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string frame_question = "\x1b[c";
const std::string device_attributes = "\x1b[?62;22c";  // a VT220 with colour, no graphics
constexpr size_t small_frame = 4096;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

class NoKeys final : public virtual_pc::Input {
  public:
    void key(uint8_t) override {}
    void quit() override {}
};

// The terminal's side: reads all the display writes, answers the device attributes asked at
// the start at once, and holds each frame's answer until the test gives it.
class HoldingTerminal {
  public:
    HoldingTerminal() {
        winsize size{50, 160, 0, 0};
        openpty(&master_, &slave_, nullptr, nullptr, &size);
    }
    ~HoldingTerminal() {
        ::close(master_);
        ::close(slave_);
    }
    int slave() const { return slave_; }

    // Reads for up to `seconds`, until `done()`; false if the time ran out first.
    bool read_until(double seconds, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() >= until) return false;
            pollfd in{master_, POLLIN, 0};
            if (poll(&in, 1, 10) <= 0) continue;
            char buffer[65536];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) take(std::string(buffer, static_cast<size_t>(n)));
        }
        return true;
    }
    // Everything written has been read: the display's terminal holds nothing for it.
    bool all_read() const {
        int unread = 0;
        return ioctl(slave_, TIOCOUTQ, &unread) == 0 && unread == 0;
    }
    void answer() const {
        (void)!write(master_, device_attributes.data(), device_attributes.size());
    }

    size_t asked() const { return asked_at.size(); }
    std::vector<Clock::time_point> asked_at;  // each frame's question
    std::vector<size_t> frame_bytes;          // each frame, its question included

    // What was typed that nobody read: what the shell would read next.
    std::string typed_unread() const {
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);  // a line not ended counts too
        fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
        std::string typed;
        char buffer[256];
        for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;)
            typed.append(buffer, static_cast<size_t>(n));
        return typed;
    }

  private:
    void take(const std::string& bytes) {
        tail_ += bytes;
        for (size_t at; (at = tail_.find(frame_question)) != std::string::npos;) {
            since_question_ += at + frame_question.size();
            tail_.erase(0, at + frame_question.size());
            if (!started_) {  // the start-up questions end with it
                started_ = true;
                answer();
            } else {
                asked_at.push_back(Clock::now());
                frame_bytes.push_back(since_question_);
            }
            since_question_ = 0;
        }
        // A question cut short stays in the tail.
        size_t keep = std::min(tail_.size(), frame_question.size() - 1);
        since_question_ += tail_.size() - keep;
        tail_.erase(0, tail_.size() - keep);
    }

    int master_ = -1, slave_ = -1;
    bool started_ = false;
    std::string tail_;
    size_t since_question_ = 0;
};

// The show's frames at 70 a second on a thread of their own: the first drawn whole, then each
// with `changed_pixels` pixels changed, as the virtual PC notes them.
class Presenter {
  public:
    Presenter(virtual_pc::Display& display, int changed_pixels)
        : thread_([this, &display, changed_pixels] { run(display, changed_pixels); }) {}
    ~Presenter() { stop(); }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run(virtual_pc::Display& display, int changed_pixels) {
        std::vector<uint8_t> screen(virtual_pc::frame_pixels), dac(virtual_pc::frame_dac_bytes);
        for (size_t i = 0; i < dac.size(); ++i)
            dac[i] = static_cast<uint8_t>((i * 7) & 63);
        uint32_t state = 1;
        for (uint32_t number = 1; running_; ++number) {
            virtual_pc::ScreenChanges changes;
            for (int k = 0; k < (number == 1 ? virtual_pc::frame_pixels : changed_pixels); ++k) {
                state = state * 1103515245 + 12345;
                auto at = static_cast<uint16_t>((state >> 8) % virtual_pc::frame_pixels);
                screen[at] = static_cast<uint8_t>(state >> 24);
                changes.mark(at);
            }
            if (number == 1) changes.mark_all();
            display.present({number, screen.data(), dac.data(), changes});
            std::this_thread::sleep_for(14ms);  // the pace of the show, not a wait for a result
        }
    }

    std::atomic<bool> running_ = true;
    std::thread thread_;
};

// Opens the display, the terminal answering its questions meanwhile.
bool open_on(HoldingTerminal& terminal, host::terminal::TerminalDisplay& display) {
    auto opened = std::async(std::launch::async, [&] { display.open(); });
    return terminal.read_until(20,
                               [&] { return opened.wait_for(0s) == std::future_status::ready; });
}

// The first frame is the whole picture, far beyond 4 kB: while its answer is held, no other
// frame follows, until the display gives up waiting for it (after 3 s) and sends the next.
// Small frames go two at a time: the second follows the first at once, the third waits.
TEST(TerminalFlowControl, FramesOnTheirWayAreBoundedByTheirSize) {
    HoldingTerminal terminal;
    NoKeys keys;
    host::terminal::TerminalDisplay display(terminal.slave(), terminal.slave(), keys, "");
    ASSERT_TRUE(open_on(terminal, display));
    size_t answered = 0;
    {
        Presenter presenter(display, 3);
        ASSERT_TRUE(terminal.read_until(20, [&] { return terminal.asked() >= 2; }))
            << "frames asked: " << terminal.asked();
        ASSERT_GT(terminal.frame_bytes[0], small_frame) << "the first frame is not large";
        EXPECT_GE(seconds_between(terminal.asked_at[0], terminal.asked_at[1]), 2.0)
            << "a second frame went while a large one was on its way (" << terminal.frame_bytes[0]
            << " bytes)";

        // Answered as they come, the frames are small; then their answers are held again.
        const size_t held_from = 6;
        ASSERT_TRUE(terminal.read_until(20, [&] {
            for (answered = std::max<size_t>(answered, 1);
                 answered < terminal.asked() && answered < held_from; ++answered) {
                terminal.answer();
            }
            return terminal.asked() >= held_from + 3;
        }));
        const auto& at = terminal.asked_at;
        ASSERT_LE(terminal.frame_bytes[held_from], small_frame) << "the frames are not small";
        EXPECT_LT(seconds_between(at[held_from], at[held_from + 1]), 2.0)
            << "a small frame on its way held back the next";
        EXPECT_GE(seconds_between(at[held_from + 1], at[held_from + 2]), 2.0)
            << "a third frame went while two were on their way";
        presenter.stop();
    }
    for (; answered < terminal.asked(); ++answered)
        terminal.answer();
    display.close();
}

// The show ends with frames on their way, every byte of them read, their answers held: the
// display waits for each answer, as they come one by one, before it gives the terminal back,
// and none is left for the shell.
TEST(TerminalFlowControl, TheEndWaitsForTheAnswerToEveryFrameOnItsWay) {
    for (int changed_pixels : {64000, 3}) {  // one large frame on its way; two small ones
        SCOPED_TRACE(changed_pixels == 3 ? "small frames" : "large frames");
        HoldingTerminal terminal;
        NoKeys keys;
        host::terminal::TerminalDisplay display(terminal.slave(), terminal.slave(), keys, "");
        ASSERT_TRUE(open_on(terminal, display));
        size_t answered = 0;
        Presenter presenter(display, changed_pixels);
        // A few frames answered as they come, then those on their way when the show ends held.
        ASSERT_TRUE(terminal.read_until(20, [&] {
            for (; answered < terminal.asked() && answered < 4; ++answered)
                terminal.answer();
            return terminal.asked() > 4 + (changed_pixels == 3);
        }));
        presenter.stop();
        ASSERT_TRUE(terminal.read_until(20, [&] { return terminal.all_read(); }));
        const size_t on_the_way = terminal.asked() - answered;
        ASSERT_EQ(on_the_way, changed_pixels == 3 ? 2u : 1u);

        auto closed = std::async(std::launch::async, [&] { display.close(); });
        bool ended_early = false;
        for (size_t left = on_the_way; left > 0; --left) {
            // Given time to end too soon, then the next answer.
            ended_early |= closed.wait_for(50ms) == std::future_status::ready;
            terminal.answer();
        }
        ASSERT_EQ(closed.wait_for(20s), std::future_status::ready);
        EXPECT_FALSE(ended_early) << "the terminal was given back with answers still to come";
        EXPECT_EQ(terminal.typed_unread(), "") << "an answer reached the shell";
    }
}

}  // namespace
