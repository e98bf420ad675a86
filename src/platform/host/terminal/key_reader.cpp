#include "key_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "terminal_io.h"
#include "virtual_pc.h"

namespace host::terminal {

namespace {

// A sequence's bytes come together; a 1Bh with nothing after it for this long is the Esc key.
constexpr auto escape_wait = std::chrono::milliseconds(50);
// How long a key that the terminal reported is held before it is released.
constexpr auto key_hold = std::chrono::milliseconds(100);

constexpr uint8_t esc_make = 0x01;
constexpr uint8_t extended_prefix = 0xE0;
constexpr uint8_t break_bit = 0x80;
constexpr char stop_byte = 's';

std::atomic<int> signal_fd = -1;  // the write end of the running reader's pipe

}  // namespace

KeyReader::KeyReader(int in_fd, VirtualPc& machine) : in_fd_(in_fd), machine_(machine) {}

void KeyReader::start() {
    if (thread_.joinable()) return;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signal_fd = wake_[1];
    thread_ = std::thread([this] { run(); });
}

void KeyReader::stop() {
    if (!thread_.joinable()) return;
    signal_fd = -1;
    write_all(wake_[1], &stop_byte, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    wake_[0] = wake_[1] = -1;
}

void KeyReader::notify(Signal signal) {
    int fd = signal_fd;
    if (fd < 0) return;
    int saved_errno = errno;
    char byte = static_cast<char>(signal);
    write_all(fd, &byte, 1);
    errno = saved_errno;
}

void KeyReader::run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point release_at{}, escape_ends{};
    bool input_open = in_fd_ >= 0;
    for (;;) {
        // Sleep until a byte comes, or until the next moment something is due.
        int timeout = -1;
        auto wait_until = [&](Clock::time_point due) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
            int ms = static_cast<int>(std::max<decltype(left)>(0, left));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (decoder_.waiting()) wait_until(escape_ends);
        if (held_key_ != 0) wait_until(release_at);

        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {input_open ? in_fd_ : -1, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;

        if (fds[0].revents & POLLIN) {
            char bytes[16];
            ssize_t n = read(wake_[0], bytes, sizeof bytes);
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] == stop_byte) return;
                handle_signal(static_cast<Signal>(bytes[i]));
            }
        }

        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t bytes[256];
            ssize_t n = read(in_fd_, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                input_open = false;  // end of input or the terminal is gone: signals remain
            }
            for (ssize_t i = 0; i < n; ++i) {
                KeyEvent event = decoder_.feed(bytes[i]);
                if (event.kind == KeyEvent::key && !esc_pressed_) {
                    press(event);
                    release_at = Clock::now() + key_hold;
                } else {
                    handle(event);
                }
            }
            if (n > 0 && decoder_.waiting()) escape_ends = Clock::now() + escape_wait;
        }

        auto now = Clock::now();
        if (decoder_.waiting() && now >= escape_ends) handle(decoder_.timeout());
        if (held_key_ != 0 && now >= release_at) release_held_key();
    }
}

void KeyReader::handle_signal(Signal signal) {
    switch (signal) {
        case Signal::esc:
            handle({KeyEvent::esc});
            break;
        case Signal::interrupt:
            handle({KeyEvent::interrupt});
            break;
        case Signal::end_now:
            machine_.request_stop();
            break;
    }
}

void KeyReader::press(const KeyEvent& event) {
    release_held_key();
    if (event.extended) machine_.post_key(extended_prefix);
    machine_.post_key(event.scan_code);
    held_key_ = event.scan_code;
    held_extended_ = event.extended;
}

void KeyReader::handle(const KeyEvent& event) {
    switch (event.kind) {
        case KeyEvent::esc:
            press_esc();
            break;
        case KeyEvent::interrupt:
            if (++interrupts_ == 1) {
                press_esc();
            } else {
                machine_.request_stop();  // the second one ends the run at once
            }
            break;
        default:
            break;
    }
}

void KeyReader::press_esc() {
    if (esc_pressed_) return;
    release_held_key();
    esc_pressed_ = true;
    machine_.post_key(esc_make);
}

void KeyReader::release_held_key() {
    if (held_key_ == 0) return;
    if (esc_pressed_) {
        held_key_ = 0;
        return;
    }
    if (held_extended_) machine_.post_key(extended_prefix);
    machine_.post_key(static_cast<uint8_t>(held_key_ | break_bit));
    held_key_ = 0;
}

}  // namespace host::terminal
