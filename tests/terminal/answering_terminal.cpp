#include "answering_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace testing_pc {

namespace {

PtyOptions pty_options(const std::vector<std::string>& arguments, const AnsweringOptions& options) {
    PtyOptions pty;
    pty.arguments = arguments;
    pty.environment = options.environment;
    pty.columns = options.columns;
    pty.rows = options.rows;
    pty.width = options.columns * options.cell_width;
    pty.height = options.rows * options.cell_height;
    return pty;
}

// The length of the whole sequence or character at the start of `bytes`; 0 while it is cut
// short.
size_t unit_length(std::string_view bytes) {
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c == 0x1b) {
        if (bytes.size() < 2) return 0;
        if (bytes[1] == '[') {
            for (size_t i = 2; i < bytes.size(); ++i)
                if (bytes[i] >= 0x40 && bytes[i] <= 0x7e) return i + 1;
            return 0;
        }
        if (bytes[1] == 'P' || bytes[1] == '_' || bytes[1] == ']') {
            size_t end = bytes.find("\x1b\\", 2);
            return end == std::string_view::npos ? 0 : end + 2;
        }
        return 2;
    }
    size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    return bytes.size() >= length ? length : 0;
}

}  // namespace

AnsweringTerminal::AnsweringTerminal(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const AnsweringOptions& options)
    : options_(options),
      program_(program, pty_options(arguments, options)),
      started_(Clock::now()) {}

bool AnsweringTerminal::run_until(double seconds, const std::function<bool()>& done) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[65536];
    while (!done()) {
        auto now = Clock::now();
        if (now >= until) return false;
        size_t want = sizeof buffer;
        if (options_.read_rate > 0) {
            double allowed =
                std::chrono::duration<double>(now - started_).count() * options_.read_rate -
                static_cast<double>(bytes_);
            if (allowed < 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            want = std::min(want, std::min<size_t>(4096, static_cast<size_t>(allowed)));
        }
        pollfd in{program_.master(), POLLIN, 0};
        if (poll(&in, 1, 20) <= 0) continue;
        ssize_t n = read(program_.master(), buffer, want);
        if (n <= 0) {  // the program has ended and the terminal closed
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        bytes_ += static_cast<size_t>(n);
        read_at_ = Clock::now();
        pending_.append(buffer, static_cast<size_t>(n));
        size_t at = 0;
        for (size_t length; at < pending_.size() &&
                            (length = unit_length(std::string_view(pending_).substr(at))) > 0;
             at += length) {
            take(std::string_view(pending_).substr(at, length));
        }
        pending_.erase(0, at);
    }
    return true;
}

void AnsweringTerminal::take(std::string_view unit) {
    const bool kitty = options_.kind == TerminalKind::kitty;
    const bool sixel = options_.kind == TerminalKind::sixel;
    if (unit == "\x1b[c") {
        answer(kitty ? "\x1b[?62;22c" : sixel ? "\x1b[?63;1;2;4;6;9;15;22c" : "\x1b[?62;22c");
        if (asked_) {
            ++frames_;
            if (frame_end) frame_end();
        }
        asked_ = true;
        return;
    }
    if (unit.substr(0, 3) == "\x1b_G" && unit.find("a=q") != std::string_view::npos) {
        if (!asked_at_) asked_at_ = Clock::now();
        if (kitty) {
            size_t id = unit.find("i=");
            std::string number(unit.substr(id + 2, unit.find_first_of(",;", id) - id - 2));
            // As kitty on another machine: shared memory is not there to be read.
            const bool shared = unit.find("t=s") != std::string_view::npos;
            answer("\x1b_Gi=" + number + (shared ? ";ENOENT:No such file or directory" : ";OK") +
                   "\x1b\\");
        }
        return;
    }
    const std::string cell =
        std::to_string(options_.cell_height) + ";" + std::to_string(options_.cell_width);
    if (unit == "\x1b[16t") return answer("\x1b[6;" + cell + "t");
    if (unit == "\x1b[14t") {
        return answer("\x1b[4;" + std::to_string(options_.rows * options_.cell_height) + ";" +
                      std::to_string(options_.columns * options_.cell_width) + "t");
    }
    if (unit == "\x1b[?1;1;0S") return sixel ? answer("\x1b[?1;0;256S") : void();
    if (unit == "\x1b[?2;1;0S") {
        if (!sixel) return;
        return answer("\x1b[?2;0;" + std::to_string(options_.columns * options_.cell_width) + ";" +
                      std::to_string(options_.rows * options_.cell_height) + "S");
    }
    if (unit == "\x1b[?1049h") {
        showing_ = true;
        return;
    }
    if (unit == "\x1b[?1049l") {
        showing_ = false;
        shown_ = true;
        return;
    }
    // The terminal's modes (the cursor, keys and the like), and the end of any string cut
    // short, as the way back out begins.
    if (unit == "\x1b\\" || unit == "\x18") return;
    if (unit.size() > 3 && unit.substr(0, 3) == "\x1b[?" &&
        (unit.back() == 'h' || unit.back() == 'l')) {
        return;
    }
    if (showing_) {
        if (picture) picture(unit);
    } else if (shown_) {
        text_after_ += unit;
    }
}

std::optional<int> AnsweringTerminal::wait_for_exit(double seconds) {
    return program_.wait_for_exit(seconds);
}

}  // namespace testing_pc
