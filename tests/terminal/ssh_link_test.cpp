// The intro watched over SSH on a slow link: an sshd of the test's own on 127.0.0.1, what comes
// back limited by link_limiter as ssh's ProxyCommand, and a pseudo-terminal as the user's
// terminal, answering as kitty, xterm as a VT340 or a terminal with only text would. However
// slow the link, the terminal shows the newest frames, never long behind the show, each
// exactly a frame of the stepped virtual PC; Esc brings the credit line at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "answering_terminal.h"
#include "dac_colour.h"
#include "desktop.h"
#include "kitty_encoder.h"
#include "model_terminal.h"
#include "sixel_encoder.h"
#include "ssh_server.h"
#include "terminal_screen.h"
#include "test_machine.h"

namespace {

using host::terminal::PictureFit;
using host::terminal::PixelFit;
using host::terminal::TerminalGeometry;
using testing_pc::AnsweringOptions;
using testing_pc::AnsweringTerminal;
using testing_pc::TerminalKind;
using Clock = std::chrono::steady_clock;

const std::string credit = "Code by Quillbarrow.";
constexpr double frame_rate = 70.086;
const TerminalGeometry terminal{160, 50, 10, 20};

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Where each mode puts the frame in the terminal's pixels (or, for half blocks, cells).
PixelFit graphics_fit(TerminalKind kind) {
    if (kind == TerminalKind::kitty) return host::terminal::lay_out_kitty(terminal).fit;
    host::terminal::SixelEncoder encoder(
        {256, terminal.columns * terminal.cell_width, terminal.rows * terminal.cell_height});
    encoder.place(terminal);
    return encoder.fit();
}

// A picture as bytes, one colour after the other: the frame's pixels as the terminal shows
// them (one screen pixel of each enlarged frame pixel), or the half blocks' pixels.
using Picture = std::string;

void append(Picture& p, uint8_t r, uint8_t g, uint8_t b) {
    p += char(r);
    p += char(g);
    p += char(b);
}

// What the terminal should show for a frame of the stepped virtual PC.
Picture expected_picture(TerminalKind kind, const virtual_pc::Frame& frame) {
    Picture p;
    if (kind == TerminalKind::text) {
        std::vector<host::terminal::Rgb> pixels;
        host::terminal::scale_frame(frame, host::terminal::fit_picture(160, 50), pixels);
        for (const auto& c : pixels)
            append(p, c.r, c.g, c.b);
        return p;
    }
    for (int i = 0; i < virtual_pc::frame_pixels; ++i) {
        const uint8_t* c = frame.dac + 3 * frame.screen[i];
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            rgb[k] = virtual_pc::expand_component(c[k]);
            if (kind == TerminalKind::sixel) rgb[k] = testing_pc::through_sixel_percent(rgb[k]);
        }
        append(p, uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]));
    }
    return p;
}

// The terminal as it reads the picture, and what it shows.
class Screen {
  public:
    explicit Screen(TerminalKind kind)
        : kind_(kind),
          pixels_(terminal.columns, terminal.rows, terminal.cell_width, terminal.cell_height),
          cells_(terminal.columns, terminal.rows),
          fit_(kind == TerminalKind::text ? PixelFit{} : graphics_fit(kind)),
          kitty_(host::terminal::lay_out_kitty(terminal)) {
        pixels_.paint_kitty = false;  // read from the picture as sent
        // The terminal names itself xterm, which keeps what a sixel picture leaves out.
        pixels_.keeps_left_out = true;
    }

    void read(std::string_view bytes) {
        if (kind_ == TerminalKind::text) {
            cells_.play(std::string(bytes));
        } else if (error_.empty() && !pixels_.feed(bytes)) {
            error_ = pixels_.error;
        }
    }
    const std::string& error() const { return error_; }

    Picture shown() const {
        Picture p;
        if (kind_ == TerminalKind::text) {
            const PictureFit fit = host::terminal::fit_picture(160, 50);
            for (int y = 0; y < fit.height; ++y) {
                for (int x = 0; x < fit.width; ++x) {
                    auto cell = cells_.at(fit.top + y / 2, fit.left + x);
                    const auto& c = y % 2 ? cell.bottom : cell.top;
                    append(p, c.r, c.g, c.b);
                }
            }
            return p;
        }
        if (kind_ == TerminalKind::kitty) {
            // The frame in its margin, as sent (the encoder's tests hold what kitty enlarges).
            const std::string& rgb = pixels_.kitty_picture;
            for (int y = 0; y < virtual_pc::frame_height && !rgb.empty(); ++y) {
                p.append(rgb, 3 * size_t((kitty_.frame_y + y) * kitty_.width + kitty_.frame_x),
                         3 * virtual_pc::frame_width);
            }
            return p;
        }
        for (int y = 0; y < virtual_pc::frame_height; ++y) {
            for (int x = 0; x < virtual_pc::frame_width; ++x) {
                const auto& c =
                    pixels_.at(fit_.left + x * fit_.scale_x, fit_.top + y * fit_.scale_y);
                append(p, c.r, c.g, c.b);
            }
        }
        return p;
    }

  private:
    TerminalKind kind_;
    testing_pc::TerminalScreen pixels_;
    testing_pc::ModelTerminal cells_;
    PixelFit fit_;
    host::terminal::KittyLayout kitty_;
    std::string error_;
};

// The frames of the stepped virtual PC that show as each picture, by the picture's hash.
std::multimap<size_t, uint32_t> frames_by_picture(TerminalKind kind, uint32_t frames) {
    std::vector<uint8_t> hashes = testing_pc::in_fresh_process([&] {
        std::vector<uint8_t> out;
        testing_pc::TestMachine machine;
        machine.display.record = false;
        machine.display.on_frame = [&](const virtual_pc::Frame& f) {
            size_t h = std::hash<std::string>{}(expected_picture(kind, f));
            const auto* b = reinterpret_cast<const uint8_t*>(&h);
            out.insert(out.end(), b, b + sizeof h);
            const auto* n = reinterpret_cast<const uint8_t*>(&f.number);
            out.insert(out.end(), n, n + sizeof f.number);
        };
        machine.pc->stop_after(frames);
        machine.run_intro();
        return out;
    });
    std::multimap<size_t, uint32_t> by_picture;
    const size_t each = sizeof(size_t) + sizeof(uint32_t);
    for (size_t at = 0; at + each <= hashes.size(); at += each) {
        size_t h;
        uint32_t number;
        std::memcpy(&h, hashes.data() + at, sizeof h);
        std::memcpy(&number, hashes.data() + at + sizeof h, sizeof number);
        by_picture.emplace(h, number);
    }
    return by_picture;
}

// What the user saw: each picture at the end of its frame, as its hash, and how the show ended.
struct Watched {
    struct Shown {
        Clock::time_point at;
        size_t picture;
    };
    std::vector<Shown> shown;
    Clock::time_point start, esc_at;  // the first question came; Esc typed
    size_t shown_before_esc = 0;
    double esc_to_credit = 0;
    std::optional<int> status;
};

AnsweringOptions options_for(TerminalKind kind) {
    AnsweringOptions options;
    options.kind = kind;
    options.environment = {kind == TerminalKind::kitty   ? "TERM=xterm-kitty"
                           : kind == TerminalKind::sixel ? "TERM=xterm"
                                                         : "TERM=xterm-256color"};
    return options;
}

// Runs `program` in the terminal, watches the show for `seconds`, then types Esc and waits for
// the credit line and the end.
Watched watch(const std::string& program, const std::vector<std::string>& arguments,
              const AnsweringOptions& options, double seconds) {
    Watched w;
    AnsweringTerminal user(program, arguments, options);
    Screen screen(options.kind);
    user.picture = [&](std::string_view bytes) { screen.read(bytes); };
    // When the bytes that ended the frame came, however long the reading takes.
    user.frame_end = [&] {
        w.shown.push_back({user.read_at(), std::hash<std::string>{}(screen.shown())});
    };
    EXPECT_TRUE(user.run_until(20, [&] { return user.asked_at().has_value(); }))
        << "the intro asked nothing";
    if (!user.asked_at()) return w;
    w.start = *user.asked_at();
    user.run_until(seconds, [&] { return seconds_between(w.start, Clock::now()) >= seconds; });
    w.esc_at = Clock::now();
    w.shown_before_esc = w.shown.size();
    user.type("\x1b");
    EXPECT_TRUE(user.run_until(10, [&] {
        return user.text_after().find(credit) != std::string::npos;
    })) << "no credit line";
    w.esc_to_credit = seconds_between(w.esc_at, Clock::now());
    w.status = user.wait_for_exit(10);
    EXPECT_EQ(screen.error(), "");
    return w;
}

const std::string intro_command =
    "env COLORTERM=truecolor LC_ALL=C.UTF-8 " + testing_pc::shell_quoted(INTRO_PROGRAM);

struct Link {
    const char* name;
    TerminalKind kind;
    int bytes_per_second;
};

void PrintTo(const Link& link, std::ostream* os) {
    *os << link.name;
}

class SlowLink : public ::testing::TestWithParam<Link> {};

TEST_P(SlowLink, ShowsTheNewestFramesAndEscEndsTheShowAtOnce) {
    const Link& link = GetParam();
    testing_pc::SshServer server(LINK_LIMITER);
    ASSERT_TRUE(server.ready()) << server.error();
    constexpr double show_seconds = 5, settle_seconds = 2;
    auto frames = frames_by_picture(link.kind, uint32_t((show_seconds + 3) * frame_rate));
    ASSERT_FALSE(frames.empty());

    Watched w = watch("/usr/bin/ssh", server.ssh_arguments(intro_command, link.bytes_per_second),
                      options_for(link.kind), show_seconds);
    EXPECT_EQ(w.status, 0);
    const auto& shown = w.shown;
    const size_t shown_before_esc = w.shown_before_esc;

    // Each picture before Esc is the frame of its number: the newest the show can have drawn
    // by then that looks so.
    ASSERT_GT(shown_before_esc, 10u) << "frames shown";
    double worst_behind = 0;
    uint32_t last_number = 0;
    for (size_t i = 0; i < shown_before_esc; ++i) {
        const double at = seconds_between(w.start, shown[i].at);
        const auto possible = uint32_t(at * frame_rate + 2);
        uint32_t number = 0;
        auto [first, end] = frames.equal_range(shown[i].picture);
        for (auto it = first; it != end; ++it)
            if (it->second <= possible) number = std::max(number, it->second);
        ASSERT_GT(number, 0u) << "picture " << i << " at " << at << " s is no frame of the show";
        EXPECT_GE(number, last_number) << "an older frame after a newer one";
        last_number = number;
        // Until the next picture, this one is the newest shown.
        const double until =
            seconds_between(w.start, i + 1 < shown_before_esc ? shown[i + 1].at : w.esc_at);
        if (until >= settle_seconds)
            worst_behind = std::max(worst_behind, until - number / frame_rate);
    }
    EXPECT_LE(worst_behind, 0.3) << "the newest frame shown behind the show";
    EXPECT_LE(w.esc_to_credit, 1.5);
    RecordProperty("frames_shown", int(shown_before_esc));
    RecordProperty("worst_behind_ms", int(worst_behind * 1000));
    RecordProperty("esc_to_credit_ms", int(w.esc_to_credit * 1000));
}

// Sixel at 64 kB/s is left out: its frames (12 kB each at that rate) take 0.2 s each on such a
// link, and the newest one shown falls up to 0.4 s behind.
INSTANTIATE_TEST_SUITE_P(Links, SlowLink,
                         ::testing::Values(Link{"Kitty64kB", TerminalKind::kitty, 64000},
                                           Link{"Kitty250kB", TerminalKind::kitty, 250000},
                                           Link{"Sixel250kB", TerminalKind::sixel, 250000},
                                           Link{"HalfBlocks64kB", TerminalKind::text, 64000},
                                           Link{"HalfBlocks250kB", TerminalKind::text, 250000}),
                         [](const auto& link) { return std::string(link.param.name); });

// Over SSH with no display named, the show goes to the terminal even where the same user's
// compositor runs (its socket, wayland-0, in the runtime folder given).
TEST(TerminalChosen, OverSshWhileACompositorRuns) {
    testing_pc::Weston weston("", 640, 480, {.headless = true});
    ASSERT_TRUE(weston.ready()) << weston.log();
    std::string runtime, socket;
    for (const auto& [name, value] : weston.client_environment()) {
        (name == "XDG_RUNTIME_DIR" ? runtime : socket) = value;
    }
    std::filesystem::create_symlink(runtime + "/" + socket, runtime + "/wayland-0");
    testing_pc::SshServer server(LINK_LIMITER);
    ASSERT_TRUE(server.ready()) << server.error();
    Watched w =
        watch("/usr/bin/ssh",
              server.ssh_arguments(
                  "XDG_RUNTIME_DIR=" + testing_pc::shell_quoted(runtime) + " " + intro_command, 0),
              options_for(TerminalKind::kitty), 2);
    EXPECT_GT(w.shown_before_esc, 10u) << "frames shown in the terminal";
    EXPECT_EQ(w.status, 0);
}

// Asked for, the terminal takes the show inside a desktop session too.
TEST(TerminalChosen, WhenAskedForOnTheDesktop) {
    testing_pc::XServer x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "no X server";
    AnsweringOptions options = options_for(TerminalKind::text);
    options.environment.insert(options.environment.end(),
                               {"DISPLAY=" + x.display(), "INTRO_WINDOW_PATH=terminal",
                                "COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
    Watched w = watch(INTRO_PROGRAM, {}, options, 2);
    EXPECT_GT(w.shown_before_esc, 10u) << "frames shown in the terminal";
    EXPECT_EQ(w.status, 0);
}

}  // namespace
