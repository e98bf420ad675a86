#include "terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "terminal_io.h"

namespace host::terminal {

// kitty: a query for a 1x1 picture that is never kept; XTSMGRAPHICS: colour registers, then
// the largest sixel picture; the cell size (CSI 16 t) and the text area (CSI 14 t) in pixels;
// Primary Device Attributes.
const std::string_view terminal_questions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[?1;1;0S\x1b[?2;1;0S"
    "\x1b[16t\x1b[14t"
    "\x1b[c";

namespace {

constexpr char esc = '\x1b';

std::vector<int> numbers(std::string_view text) {
    std::vector<int> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string_view::npos) end = text.size();
        int n = 0;
        std::from_chars(text.data() + at, text.data() + end, n);
        out.push_back(n);
        at = end + 1;
    }
    return out;
}

}  // namespace

void AnswerReader::feed(std::string_view bytes) {
    pending_ += bytes;
    size_t at = 0;
    for (;;) {
        size_t start = pending_.find(esc, at);
        if (start == std::string::npos || start + 1 >= pending_.size()) {
            at = start == std::string::npos ? pending_.size() : start;
            break;
        }
        size_t end;
        if (pending_[start + 1] == '[') {  // CSI: up to its final byte
            end = start + 2;
            while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E))
                ++end;
            if (end == pending_.size()) {
                at = start;
                break;
            }
            ++end;
        } else if (pending_[start + 1] == '_') {  // APC: up to ST
            end = pending_.find("\x1b\\", start + 2);
            if (end == std::string::npos) {
                at = start;
                break;
            }
            end += 2;
        } else {
            at = start + 1;
            continue;
        }
        take(std::string_view(pending_).substr(start, end - start));
        at = end;
    }
    pending_.erase(0, at);
}

void AnswerReader::take(std::string_view s) {
    if (s[1] == '_') {
        // ESC _ G i=31 ; OK ESC \  (or an error message instead of OK)
        std::string_view body = s.substr(2, s.size() - 4);
        if (body.substr(0, 1) == "G" && body.find("i=31") != std::string_view::npos &&
            body.find(";OK") != std::string_view::npos) {
            abilities_.kitty = true;
        }
        return;
    }
    char final_byte = s.back();
    bool is_private = s.size() > 3 && s[2] == '?';
    std::vector<int> n = numbers(s.substr(is_private ? 3 : 2, s.size() - (is_private ? 4 : 3)));
    if (is_private && final_byte == 'c') {
        for (size_t i = 1; i < n.size(); ++i)
            abilities_.sixel |= n[i] == 4;
        abilities_.answered = true;
    } else if (is_private && final_byte == 'S' && n.size() >= 3 && n[1] == 0) {
        if (n[0] == 1) abilities_.colour_registers = n[2];
        if (n[0] == 2 && n.size() >= 4) {
            abilities_.sixel_max_width = n[2];
            abilities_.sixel_max_height = n[3];
        }
    } else if (!is_private && final_byte == 't' && n.size() >= 3) {
        if (n[0] == 6) {
            abilities_.cell_height = n[1];
            abilities_.cell_width = n[2];
        }
        if (n[0] == 4) {
            abilities_.text_height = n[1];
            abilities_.text_width = n[2];
        }
    }
}

TerminalAbilities ask_terminal(int in_fd, int out_fd, std::chrono::milliseconds limit,
                               std::string& heard) {
    using Clock = std::chrono::steady_clock;
    AnswerReader reader;
    auto until = Clock::now() + limit;
    Written asked = write_within(out_fd, terminal_questions.data(), terminal_questions.size(),
                                 static_cast<int>(limit.count()));
    if (asked.count < terminal_questions.size()) return {};
    while (!reader.done()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{in_fd, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char bytes[512];
        ssize_t n = read(in_fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        heard.append(bytes, static_cast<size_t>(n));
        reader.feed(std::string_view(bytes, static_cast<size_t>(n)));
    }
    return reader.abilities();
}

}  // namespace host::terminal
