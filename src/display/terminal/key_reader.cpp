#include "key_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace host::terminal {

namespace {

// A sequence's bytes come together; a 1Bh with nothing after it for this long is the Esc key.
constexpr auto escape_wait = std::chrono::milliseconds(50);
// A sequence or string whose bytes still come this long after its first is dropped: no answer
// takes so long, and the bytes after it are keys.
constexpr auto max_sequence_age = std::chrono::milliseconds(500);
// How long a key that the terminal reported is held before it is released.
constexpr auto key_hold = std::chrono::milliseconds(100);

}  // namespace

KeyReader::KeyReader(int in_fd, virtual_pc::Input& input, std::function<void()> answered)
    : in_fd_(in_fd), answered_(std::move(answered)), presses_(input) {}

void KeyReader::start(std::string_view heard) {
    if (thread_.joinable() || in_fd_ < 0) return;
    heard_ = heard;
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { run(); });
}

void KeyReader::stop() {
    if (!thread_.joinable()) return;
    ::close(wake_[1]);  // the thread sees the end of the pipe
    thread_.join();
    ::close(wake_[0]);
    wake_[0] = wake_[1] = -1;
}

void KeyReader::run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point release_at{}, escape_ends{}, sequence_began{};
    uint32_t timed_sequence = decoder_.sequence_number();
    bool input_open = true;
    auto take_bytes = [&](const uint8_t* bytes, size_t count) {
        if (take(bytes, count)) release_at = Clock::now() + key_hold;
        if (count > 0 && decoder_.waiting()) escape_ends = Clock::now() + escape_wait;
        if (!decoder_.in_sequence()) return;
        if (decoder_.sequence_number() != timed_sequence) {
            timed_sequence = decoder_.sequence_number();
            sequence_began = Clock::now();
        } else if (Clock::now() - sequence_began > max_sequence_age) {
            decoder_.drop_sequence();
        }
    };
    telling_answers_ = false;
    take_bytes(reinterpret_cast<const uint8_t*>(heard_.data()), heard_.size());
    telling_answers_ = true;
    for (;;) {
        // Sleep until a byte comes, or until the next moment something is due.
        int timeout = -1;
        auto wake_at = [&](Clock::time_point due) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
            int ms = static_cast<int>(std::max<decltype(left)>(0, left));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (decoder_.waiting()) wake_at(escape_ends);
        if (presses_.holding()) wake_at(release_at);

        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {input_open ? in_fd_ : -1, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;  // stop()

        if (fds[1].revents) {
            uint8_t bytes[256];
            ssize_t n = read(in_fd_, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                input_open = false;  // end of input, or the terminal is gone
            }
            if (n > 0) take_bytes(bytes, static_cast<size_t>(n));
        }

        auto now = Clock::now();
        if (decoder_.waiting() && now >= escape_ends) presses_.press(decoder_.timeout());
        if (presses_.holding() && now >= release_at) presses_.release();
    }
}

bool KeyReader::take(const uint8_t* bytes, size_t count) {
    bool pressed = false;
    for (size_t i = 0; i < count; ++i) {
        KeyEvent event = decoder_.feed(bytes[i]);
        switch (event.kind) {
            case KeyEvent::key:
                presses_.press(event);
                pressed = true;
                break;
            case KeyEvent::esc:
                presses_.press(event);
                break;
            // To this thread, so that each is handled before the next comes.
            case KeyEvent::interrupt:
                raise(SIGINT);
                break;
            case KeyEvent::quit:
                raise(SIGQUIT);
                break;
            case KeyEvent::suspend:
                kill(0, SIGTSTP);
                break;
            case KeyEvent::attributes:
                if (telling_answers_ && answered_) answered_();
                break;
            case KeyEvent::none:
                break;
        }
    }
    return pressed;
}

}  // namespace host::terminal
