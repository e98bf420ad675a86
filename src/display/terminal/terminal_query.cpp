#include "terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

#include "shared_pictures.h"
#include "terminal_io.h"

namespace host::terminal {

// kitty: a query for a 1x1 picture that is never kept; XTSMGRAPHICS: colour registers, then
// the largest sixel picture; the cell size (CSI 16 t) and the text area (CSI 14 t) in pixels;
// the terminal's name and version (XTVERSION); Primary Device Attributes.
const std::string_view terminal_questions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[?1;1;0S\x1b[?2;1;0S"
    "\x1b[16t\x1b[14t"
    "\x1b[>q"
    "\x1b[c";

namespace {

std::vector<int> numbers(std::string_view text) {
    std::vector<int> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string_view::npos) end = text.size();
        int n = 0;
        std::from_chars(text.data() + at, text.data() + end, n);
        out.push_back(std::max(n, 0));
        at = end + 1;
    }
    return out;
}

}  // namespace

void AnswerReader::feed(std::string_view bytes) {
    for (char byte : bytes) {
        const EscapeToken token = tokens_.feed(static_cast<uint8_t>(byte));
        if (token.kind == EscapeToken::control)
            take_control(token.body, static_cast<char>(token.byte));
        if (token.kind == EscapeToken::string)
            take_string(static_cast<char>(token.byte), token.body);
    }
}

void AnswerReader::take_string(char introducer, std::string_view text) {
    if (introducer == 'P') {
        // ESC P > | name ESC \  (XTVERSION)
        if (text.substr(0, 2) != ">|") return;
        std::string_view name = text.substr(2);
        if (name.size() <= max_terminal_name &&
            std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
            abilities_.name = name;
        }
        return;
    }
    if (introducer == '_') {
        // ESC _ G i=31 ; OK ESC \  (or an error message instead of OK)
        if (text.substr(0, 1) == "G" && text.find(";OK") != std::string_view::npos) {
            if (text.find("i=31") != std::string_view::npos) abilities_.kitty = true;
            if (text.find("i=" + std::to_string(shared_memory_question_id)) !=
                std::string_view::npos) {
                abilities_.kitty_shared_memory = true;
            }
        }
    }
}

void AnswerReader::take_control(std::string_view parameters, char final_byte) {
    const bool is_private = !parameters.empty() && parameters[0] == '?';
    std::vector<int> n = numbers(parameters.substr(is_private ? 1 : 0));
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
                               std::string& heard, std::string_view first) {
    using Clock = std::chrono::steady_clock;
    AnswerReader reader;
    auto until = Clock::now() + limit;
    const std::string questions = std::string(first) + std::string(terminal_questions);
    Written asked =
        write_within(out_fd, questions.data(), questions.size(), static_cast<int>(limit.count()));
    if (asked.count < questions.size()) return {};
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
