#include "options.h"

#include <charconv>
#include <string_view>

#include "quoted.h"
namespace capture {

const char usage_text[] =
    "usage: intro-capture [options]\n"
    "Runs the intro on the stepped virtual PC and records the frames it shows.\n"
    "  --frames N     run at most N frames (default 700)\n"
    "  --esc-at K     press Esc at frame K and hold it\n"
    "  --key K:XX     latch scan code XX (two hex digits) at frame K; may be repeated\n"
    "  --png DIR      write DIR/frame-000001.png, ... (320x200, 8-bit indexed), each\n"
    "                 named by its frame's number; an earlier run's frames there go first\n"
    "  --dump FILE    write per frame the 768 DAC bytes and the 64000 screen bytes,\n"
    "                 FILE - for stdout\n"
    "  --y4m FILE     write a YUV4MPEG2 video (4:4:4, BT.601), FILE - for stdout\n"
    "  --scale AxB    enlarge the --png and --y4m pictures A times across and B times down\n"
    "                 (whole numbers 1 to 16); 5x6 gives 1600x1200 square pixels\n"
    "  --from K       write frames K and later only\n"
    "  --help         show this text\n"
    "  --version      show the program's name and version\n"
    "Exit status: the intro's return code (0), also when it still runs after the last frame;\n"
    "1 when an output cannot be written, 2 for bad arguments; 128+N when signal N stopped it\n"
    "(130 SIGINT, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n";

const char version_text[] = "intro-capture " INTRO_VERSION "\n";

namespace {

std::optional<uint32_t> parse_number(std::string_view text, int base = 10) {
    uint32_t value = 0;
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> parse_frame(std::string_view text) {
    auto frame = parse_number(text);
    if (!frame || *frame == 0) return std::nullopt;
    return frame;
}

std::optional<Scale> parse_scale(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto across = parse_number(text.substr(0, x));
    auto down = parse_number(text.substr(x + 1));
    if (!across || !down) return std::nullopt;
    if (*across < 1 || *across > max_scale || *down < 1 || *down > max_scale) return std::nullopt;
    return Scale{*across, *down};
}

std::optional<KeyEvent> parse_key(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || text.size() - colon - 1 != 2) return std::nullopt;
    auto frame = parse_frame(text.substr(0, colon));
    auto code = parse_number(text.substr(colon + 1), 16);
    if (!frame || !code) return std::nullopt;
    return KeyEvent{*frame, static_cast<uint8_t>(*code)};
}

}  // namespace

ParseResult parse_options(int argc, const char* const* argv) {
    Options options;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        bool known = name == "--frames" || name == "--esc-at" || name == "--key" ||
                     name == "--png" || name == "--dump" || name == "--from" || name == "--y4m" ||
                     name == "--scale";
        if (!known) return fail("unknown option " + host::quoted(arg));
        if (!value) {
            if (i + 1 >= argc) return fail(std::string(name) + " needs a value");
            value = argv[++i];
        }
        std::string_view v = *value;
        auto bad = [&](const char* what) {
            return fail(std::string(name) + " takes " + what + ", not " + host::quoted(v));
        };

        if (name == "--frames") {
            auto n = parse_number(v);
            if (!n) return bad("a number of frames");
            options.frames = *n;
        } else if (name == "--from") {
            auto k = parse_frame(v);
            if (!k) return bad("a frame number from 1");
            options.from = *k;
        } else if (name == "--esc-at") {
            auto k = parse_frame(v);
            if (!k) return bad("a frame number from 1");
            options.keys.push_back(KeyEvent{*k, 0x01});
        } else if (name == "--key") {
            auto key = parse_key(v);
            if (!key) return bad("FRAME:XX, a frame number from 1 and two hex digits");
            options.keys.push_back(*key);
        } else if (name == "--scale") {
            auto scale = parse_scale(v);
            if (!scale) return bad("AxB, two whole numbers from 1 to 16");
            options.scale = *scale;
        } else if (v.empty()) {
            return bad("a path");
        } else if (name == "--png") {
            options.png_dir = v;
        } else if (name == "--y4m") {
            options.y4m_path = v;
        } else {
            options.dump_path = v;
        }
    }
    if (options.dump_path == "-" && options.y4m_path == "-") {
        return fail("--dump - and --y4m - cannot both write to stdout");
    }
    return ParseResult{std::move(options), {}};
}

}  // namespace capture
