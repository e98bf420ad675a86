// The intro in real terminals that show pixels, each on an X server of its own: kitty (kitty's
// graphics, through shared memory), xterm as a VT340 and mlterm (sixel), Konsole (kitty's graphics,
// or sixel), and foot (sixel) in Weston. The terminal is asked, chooses, and the screen shows the
// intro's frames exactly, enlarged by whole factors (or, in a terminal smaller than 320 x 200
// pixels, shrunk); Esc gives the terminal back. And xterm without UTF-8.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

#include "dac_colour.h"
#include "desktop.h"
#include "eventually.h"
#include "kitty_encoder.h"
#include "run_program.h"
#include "sixel_encoder.h"
#include "terminal_screen.h"
#include "test_machine.h"

namespace {

using host::terminal::PixelFit;
using host::terminal::TerminalGeometry;
using testing_pc::BackgroundProgram;
using testing_pc::Environment;
using testing_pc::eventually;
using testing_pc::Picture;
using testing_pc::screenshot;
using testing_pc::xdotool;
using testing_pc::XServer;

const std::string credit = "Code by Quillbarrow.";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool is_red(const uint8_t* p) {
    return p[0] > 100 && p[1] == 0 && p[2] == 0;
}

enum class Kind { kitty, xterm, mlterm, konsole, foot };

// How the terminal is started.
struct TerminalSetup {
    explicit TerminalSetup(Kind k) : kind(k) {}
    Kind kind;
    int width = 1120, height = 720;   // kitty's window, in pixels
    std::string geometry = "150x48";  // xterm's, mlterm's and foot's, in cells
    bool vt340 = true;                // xterm as a VT340, with sixel graphics
    bool utf8 = true;                 // false: xterm +u8, and the intro in the C locale
    int columns = 0, rows = 0;        // Konsole's size in cells: its window is resized to it
    std::string mode;                 // INTRO_TERMINAL
};

// A terminal on its own X server running the intro through a shell that notes the terminal's
// size (cells and pixels) and settings before, the settings after, the exit status and what
// the intro wrote on stderr. xterm keeps a log of every byte it was sent.
class RealTerminal {
  public:
    explicit RealTerminal(const TerminalSetup& setup) : kind_(setup.kind), x_(1200, 800) {
        if (kind_ == Kind::foot) {
            weston_ = std::make_unique<testing_pc::Weston>(x_.display(), 1200, 800);
            // Until its desktop is drawn, Weston's screen is red, then black: foot's cells
            // are found on the desktop.
            eventually(30, [&] {
                std::optional<Picture> shot = screenshot(x_.display());
                if (!shot) return false;
                const uint8_t* corner = shot->at(0, shot->height - 1);
                return !is_red(corner) && (corner[0] || corner[1] || corner[2]);
            });
        }
        const Kind kind = setup.kind;
        char pattern[] = "/tmp/intro-graphics-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream script(dir_ + "/run.sh");
        script << "cd '" << dir_ << "'\n"
               << "size() { python3 -c 'import fcntl, struct, termios; print(*struct.unpack("
                  "\"HHHH\", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))'; }\n";
        if (setup.columns > 0) {
            // The size it starts at, then the size the window is made.
            script << "size > size0\n"
                   << "while [ \"$(stty size)\" != '" << setup.rows << " " << setup.columns
                   << "' ]; do sleep 0.05; done\n";
        }
        // A terminal may start the shell before it knows its size in pixels (foot, before its
        // window is first configured): the size is noted once it does.
        script << "until size > size.part && ! grep -q ' 0 0$' size.part; do sleep 0.05; done\n"
               << "mv size.part size\n"
               << "stty -a > before\n"
               << "sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' env -u DISPLAY -u WAYLAND_DISPLAY "
                  "-u INTRO_TERMINAL "
               << (setup.utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C")
               << (setup.mode.empty() ? "" : " INTRO_TERMINAL=" + setup.mode) << " '" << INTRO
               << "' 2> err\n"
               << "echo $? > status.part\n"
               << "stty -a > after\n"
               << "mv status.part status\n"
               << "exec sleep 600\n";
        script.close();
        std::vector<std::string> args;
        Environment environment;
        std::string display = x_.display();
        if (kind == Kind::foot) {
            program_ = "/usr/bin/foot";
            args = {"-W", setup.geometry, "sh", dir_ + "/run.sh"};
            display.clear();
            environment = weston_->client_environment();
            environment.push_back({"XDG_CONFIG_HOME", dir_});
        } else if (kind == Kind::mlterm) {
            program_ = "/usr/bin/mlterm";
            args = {"--border=0", "--sb=false",    "-g", setup.geometry + "+0+0", "-e",
                    "sh",         dir_ + "/run.sh"};
        } else if (kind == Kind::konsole) {
            program_ = "/usr/bin/konsole";
            args = {"--separate", "--hide-menubar", "--hide-tabbar", "-e", "sh", dir_ + "/run.sh"};
            // Its settings of its own, on X.
            environment = {{"QT_QPA_PLATFORM", "xcb"},
                           {"XDG_CONFIG_HOME", dir_},
                           {"XDG_DATA_HOME", dir_},
                           {"XDG_CACHE_HOME", dir_}};
        } else if (kind == Kind::kitty) {
            // Mesa's software OpenGL, as on a machine without a graphics card.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            program_ = "/usr/bin/kitty";
            args = {"--config", "NONE", "-o", "remember_window_size=no", "-o",
                    "initial_window_width=" + std::to_string(setup.width), "-o",
                    "initial_window_height=" + std::to_string(setup.height), "-o",
                    "window_padding_width=0",
                    // The cells from the window's corner, whatever is left over.
                    "-o", "placement_strategy=top-left", "-o", "font_size=9", "-o",
                    "allow_remote_control=yes", "--listen-on", "unix:" + dir_ + "/kitty",
                    // Every byte it was sent.
                    "--dump-bytes", dir_ + "/log", "sh", dir_ + "/run.sh"};
        } else {
            program_ = "/usr/bin/xterm";
            // The text area at the window's top left corner: no borders.
            args = {"-xrm",       "XTerm*vt100.borderWidth: 0", "-b",  "0",
                    "-fa",        "DejaVu Sans Mono",           "-fs", "8",
                    "-geometry",  setup.geometry + "+0+0",      "-l",  "-lf",
                    dir_ + "/log"};
            if (setup.vt340) {
                args.insert(args.end(), {"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340",
                                         "-xrm", "XTerm*numColorRegisters: 256"});
            }
            if (!setup.utf8) args.push_back("+u8");
            args.insert(args.end(), {"-e", "sh", dir_ + "/run.sh"});
        }
        terminal_ = std::make_unique<BackgroundProgram>(program_, args, display, environment);
        if (setup.columns > 0) resize(setup.columns, setup.rows);
    }
    ~RealTerminal() {
        terminal_.reset();
        std::filesystem::remove_all(dir_);
    }

    const std::string& display() const { return x_.display(); }
    std::string file(const std::string& name) const { return read_file(dir_ + "/" + name); }

    // The terminal's size as the shell found it: columns, rows and cell size in pixels.
    std::optional<TerminalGeometry> geometry() const {
        int rows = 0, columns = 0, width = 0, height = 0;
        if (std::sscanf(file("size").c_str(), "%d %d %d %d", &rows, &columns, &width, &height) !=
                4 ||
            columns == 0 || rows == 0) {
            return std::nullopt;
        }
        return TerminalGeometry{columns, rows, width / columns, height / rows};
    }

    // Ends the show: Esc typed, or in Weston (whose keys come and go under load) SIGTERM.
    void end_show() const {
        if (kind_ != Kind::foot) return type("Escape");
        std::string pid = file("pid");
        if (!pid.empty()) kill(std::stoi(pid), SIGTERM);
    }

    // Types keys into the focused terminal window, as a keyboard would (XTEST).
    void type(const std::string& key) const {
        xdotool(display(), {"windowfocus", "--sync", window()});
        xdotool(display(), {"key", key});
    }

    // The text on kitty's screen.
    std::string kitty_text() const {
        return testing_pc::run_program(program_,
                                       {"@", "--to", "unix:" + dir_ + "/kitty", "get-text"})
            .out;
    }

    // The width of its window, which is at the screen's top left corner.
    int window_width() const {
        std::string geometry = xdotool(display(), {"getwindowgeometry", "--shell", window()});
        size_t at = geometry.find("WIDTH=");
        return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + 6);
    }

  private:
    // Its X window (foot's is Weston's, and not looked for).
    std::string window() const {
        const char* names[] = {"kitty", "xterm", "mlterm", "konsole", "Weston"};
        std::string found = xdotool(display(), {"search", "--class", names[int(kind_)]});
        return found.substr(0, found.find('\n'));
    }

    // The window made as large as `columns` x `rows` cells, from the size it started at.
    void resize(int columns, int rows) {
        int at_rows = 0, at_columns = 0, width = 0, height = 0, window_width = 0, window_height = 0;
        std::string id;
        bool started = eventually(60, [&] {
            id = window();
            return std::sscanf(file("size0").c_str(), "%d %d %d %d", &at_rows, &at_columns, &width,
                               &height) == 4 &&
                   at_columns > 0 && at_rows > 0 && !id.empty();
        });
        if (!started) return;
        std::string geometry = xdotool(display(), {"getwindowgeometry", "--shell", id});
        std::sscanf(geometry.substr(geometry.find("WIDTH=")).c_str(), "WIDTH=%d\nHEIGHT=%d",
                    &window_width, &window_height);
        const int cell_width = width / at_columns, cell_height = height / at_rows;
        xdotool(display(),
                {"windowsize", id,
                 std::to_string(window_width - at_columns * cell_width + columns * cell_width),
                 std::to_string(window_height - at_rows * cell_height + rows * cell_height)});
    }

    Kind kind_;
    XServer x_;
    std::unique_ptr<testing_pc::Weston> weston_;
    std::string dir_;
    std::string program_;
    std::unique_ptr<BackgroundProgram> terminal_;
};

// Where the terminal's cells begin in the screenshot, in its window `window_width` wide at the
// screen's left: the top left corner of the first area `width` x `height` that is black (as
// the intro clears the cells) for the most part.
std::pair<int, int> cells_origin(const Picture& shot, int window_width, int width, int height) {
    const int end = std::min(window_width, shot.width);
    auto black = [&](int x, int y) {  // or near it (see shift_colours)
        const uint8_t* p = shot.at(x, y);
        return p[0] <= 4 && p[1] <= 4 && p[2] <= 4;
    };
    auto mostly_black = [&](int left, int top, int w, int h) {
        int count = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                count += black(x, y);
        return count >= w * h * 9 / 10;
    };
    for (int y = 0; y + height <= shot.height; ++y) {
        for (int x = 0; x + width <= end; ++x) {
            if (!black(x, y)) continue;
            if (mostly_black(x, y, width, 1) && mostly_black(x, y, width, height)) return {x, y};
            break;  // the row's first black pixel begins no area: nor does the rest of the row
        }
    }
    return {0, 0};
}

// foot in Weston, here, shows every colour a few steps off (black as 3, 0, 0; full brightness
// stays full): the shift measured on black at (x, y), taken off every pixel.
void shift_colours(Picture& shot, int x, int y) {
    const uint8_t shift[3] = {shot.at(x, y)[0], shot.at(x, y)[1], shot.at(x, y)[2]};
    for (size_t i = 0; i < shot.rgb.size(); ++i) {
        if (shot.rgb[i] < 255) shot.rgb[i] = uint8_t(std::max(0, shot.rgb[i] - shift[i % 3]));
    }
}

// Whether the screenshot is black outside the picture, over the cells: `width` x `height` from
// `left`, `top`. A cell the picture covers in part shows the terminal's own background there.
bool black_around(const Picture& shot, const PixelFit& fit, int left, int top, int width,
                  int height) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            bool inside = x >= fit.left && y >= fit.top && x < fit.left + fit.width &&
                          y < fit.top + fit.height;
            const uint8_t* p = shot.at(x, y);
            if (!inside && (p[0] || p[1] || p[2])) return false;
        }
    }
    return true;
}

// Which cell rows of the picture in the screenshot (counted from the picture's top, so that a
// sixel picture's rows fall whole into them) hold the frame exactly as `fit` places it: a
// screen pixel each, the frame enlarged by whole factors, or shrunk to the palette entries
// `shrunk` holds; in sixel's colours, as far as they go.
std::vector<bool> rows_shown(const Picture& shot, const virtual_pc::Frame& f, const PixelFit& fit,
                             const std::vector<uint8_t>& shrunk, int cell_height, bool percent) {
    int colour[256][3];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            colour[i][c] = virtual_pc::expand_component(f.dac[3 * i + c]);
            if (percent) colour[i][c] = testing_pc::through_sixel_percent(colour[i][c]);
        }
    }
    const int slack = percent ? 1 : 0;
    std::vector<bool> shown(size_t((fit.height + cell_height - 1) / cell_height), true);
    for (int y = 0; y < fit.height; ++y) {
        size_t strip = size_t(y / cell_height);
        for (int x = 0; x < fit.width && shown[strip]; ++x) {
            const uint8_t* p = shot.at(fit.left + x, fit.top + y);
            uint8_t index = fit.shrunk() ? shrunk[size_t(y * fit.width + x)]
                                         : f.screen[y / fit.scale_y * 320 + x / fit.scale_x];
            const int* want = colour[index];
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - want[c]) > slack) shown[strip] = false;
        }
    }
    return shown;
}

void run_show(const TerminalSetup& setup) {
    const Kind kind = setup.kind;
    const auto started = std::chrono::steady_clock::now();
    RealTerminal terminal(setup);
    ASSERT_FALSE(terminal.display().empty()) << "no X server";
    std::optional<TerminalGeometry> g;
    ASSERT_TRUE(eventually(60, [&] { return (g = terminal.geometry()).has_value(); }))
        << "the terminal did not start";
    ASSERT_GT(g->cell_width, 0) << "the terminal tells no size in pixels";

    // Screenshots while the text crosses the screen.
    std::vector<Picture> shots;
    ASSERT_TRUE(eventually(60, [&] {
        std::optional<Picture> shot = screenshot(terminal.display());
        if (!shot) return false;
        int red = 0;
        for (int y = 0; y < shot->height; y += 2)
            for (int x = 0; x < shot->width; x += 2)
                red += is_red(shot->at(x, y));
        // The text, not a screen all red (Weston's before its desktop is drawn).
        if (red > (g->cell_width * g->columns >= 640 ? 200 : 20) &&
            red < shot->width * shot->height / 40) {
            shots.push_back(std::move(*shot));
            // Spread over a few seconds, past the first pictures the terminal draws.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return shots.size() >= 8;
    })) << "no picture with the text on the screen";

    // Where the picture must be, and which of the stepped virtual PC's frames each shows.
    const bool sixel =
        kind == Kind::xterm || kind == Kind::mlterm || kind == Kind::foot || setup.mode == "sixel";
    const int width = g->columns * g->cell_width, height = g->rows * g->cell_height;
    // Konsole's cells lie below its tool bar, foot's wherever Weston put its window.
    auto [left, top] = std::pair<int, int>{0, 0};
    if (kind == Kind::konsole)
        std::tie(left, top) = cells_origin(shots[0], terminal.window_width(), width, height);
    if (kind == Kind::foot) {
        std::tie(left, top) = cells_origin(shots[0], shots[0].width, width, height);
        for (Picture& shot : shots)
            shift_colours(shot, left, top);
    }
    PixelFit fit;
    if (!sixel) {
        fit = host::terminal::lay_out_kitty(*g).fit;
    } else {
        host::terminal::SixelEncoder encoder({256, 0, 0});
        encoder.place(*g);
        fit = encoder.fit();
        // xterm draws a sixel picture one pixel right of and below its cell's corner (as
        // measured here, with xterm 379).
        if (kind == Kind::xterm) {
            ++fit.left;
            ++fit.top;
        }
    }
    fit.left += left;
    fit.top += top;
    const bool small = g->columns * g->cell_width < 320 || g->rows * g->cell_height < 200;
    EXPECT_EQ(fit.shrunk(), small);
    if (!small) {
        EXPECT_GE(fit.scale_x, 2);
        EXPECT_GE(fit.scale_y, 2);
    }
    // For each screenshot and cell row, the frames it shows, of those that can have been shown
    // by now.
    const auto frames = uint32_t(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 71 +
        70);
    // The intro runs from its start in a process of its own: one byte for each screenshot,
    // cell row and frame.
    const size_t strips = size_t((fit.height + g->cell_height - 1) / g->cell_height);
    std::vector<uint8_t> bytes = testing_pc::in_fresh_process([&] {
        std::vector<uint8_t> out(shots.size() * strips * (frames + 1));
        testing_pc::TestMachine machine;
        machine.display.record = false;
        std::vector<uint8_t> shrunk;
        machine.display.on_frame = [&](const virtual_pc::Frame& f) {
            if (fit.shrunk()) host::terminal::shrink_frame(f, fit.width, fit.height, shrunk);
            for (size_t i = 0; i < shots.size(); ++i) {
                std::vector<bool> rows =
                    rows_shown(shots[i], f, fit, shrunk, g->cell_height, sixel);
                for (size_t r = 0; r < strips; ++r)
                    out[(i * strips + r) * (frames + 1) + f.number] = rows[r];
            }
        };
        machine.pc->stop_after(frames);
        machine.run_intro();
        return out;
    });
    ASSERT_EQ(bytes.size(), shots.size() * strips * (frames + 1));
    std::vector<std::vector<std::vector<bool>>> shown(
        shots.size(), std::vector<std::vector<bool>>(strips, std::vector<bool>(frames + 1)));
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t r = 0; r < strips; ++r)
            for (size_t k = 0; k <= frames; ++k)
                shown[i][r][k] = bytes[(i * strips + r) * (frames + 1) + k] != 0;
    // A screenshot may catch a sixel terminal halfway through drawing a frame over an earlier
    // one: the cell rows above the one being drawn show the one frame, those below it the
    // other. kitty's graphics replace the whole picture at once.
    auto all_of_rows = [&](const std::vector<std::vector<bool>>& rows, size_t first, size_t end) {
        std::vector<bool> frames_shown(frames + 1, true);
        for (size_t r = first; r < end; ++r)
            for (size_t k = 0; k <= frames; ++k)
                frames_shown[k] = frames_shown[k] && rows[r][k];
        return std::find(frames_shown.begin() + 1, frames_shown.end(), true) != frames_shown.end();
    };
    int matched = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const auto& rows = shown[i];
        bool found = all_of_rows(rows, 0, rows.size());
        for (size_t torn = 0; sixel && torn < rows.size() && !found; ++torn)
            found = all_of_rows(rows, 0, torn) && all_of_rows(rows, torn + 1, rows.size());
        matched += found && black_around(shots[i], fit, left, top, width, height);
    }
    EXPECT_GE(matched, 3) << "of " << shots.size() << " screenshots";

    terminal.end_show();
    ASSERT_TRUE(eventually(20, [&] { return !terminal.file("status").empty(); }))
        << "the show did not end";
    EXPECT_EQ(terminal.file("status"), "0\n");
    EXPECT_FALSE(terminal.file("before").empty());
    EXPECT_EQ(terminal.file("after"), terminal.file("before"));
    if (kind == Kind::kitty) {
        std::string text = terminal.kitty_text();
        EXPECT_NE(text.find(credit), std::string::npos) << text;
        // On the same machine, the pictures came through shared memory, none through the
        // terminal, and none of their objects is left.
        const std::string sent = terminal.file("log");
        EXPECT_NE(sent.find(",t=s,S="), std::string::npos);
        EXPECT_EQ(sent.find(",f=100,"), std::string::npos) << "a picture through the terminal";
        const std::string objects =
            "intro-" + std::to_string(std::atoi(terminal.file("pid").c_str())) + "-";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
            EXPECT_NE(entry.path().filename().string().rfind(objects, 0), 0u) << entry.path();
    }
    if (kind == Kind::xterm && sixel) {
        // Known by its name, xterm gets no cells written black again after each picture (as
        // Konsole's border needs), and only the pixels that changed.
        const std::string sent = terminal.file("log");
        int border_cells = 0;
        for (size_t at = sent.find("\x1b\\\x1b["); at != std::string::npos;
             at = sent.find("\x1b\\\x1b[", at + 1)) {
            const size_t h = sent.find_first_not_of("0123456789;", at + 4);
            border_cells += h != std::string::npos && sent.compare(h, 2, "H ") == 0;
        }
        EXPECT_EQ(border_cells, 0);
    }
    EXPECT_EQ(terminal.file("err"), "");
    // The picture has gone with the alternate screen.
    std::optional<Picture> after = screenshot(terminal.display());
    ASSERT_TRUE(after.has_value());
    int red = 0;
    for (int y = 0; y < after->height; ++y)
        for (int x = 0; x < after->width; ++x)
            red += is_red(after->at(x, y));
    EXPECT_EQ(red, 0);
}

TEST(GraphicsTerminal, KittyShowsTheFramesExactly) {
    run_show(TerminalSetup(Kind::kitty));
}

TEST(GraphicsTerminal, XtermAsVt340ShowsTheFramesInSixelExactly) {
    run_show(TerminalSetup(Kind::xterm));
}

// Smaller than 320 x 200 pixels: the frame shrunk over the cells of the 4:3 area, not a sliver
// of one cell (kitty) nor cut off at the right and below (sixel).
TEST(GraphicsTerminal, KittyAt300x400PixelsShowsTheShrunkFrame) {
    TerminalSetup setup(Kind::kitty);
    setup.width = 300;
    setup.height = 400;
    run_show(setup);
}

TEST(GraphicsTerminal, XtermAsVt340At30x10ShowsTheShrunkFrameInSixel) {
    TerminalSetup setup(Kind::xterm);
    setup.geometry = "30x10";
    run_show(setup);
}

// Debian's other terminals that show pixels, small. Konsole takes kitty's graphics; told to
// use sixel, it shows no border of its own background colour around the picture.
TEST(GraphicsTerminal, KonsoleAt38x12ShowsTheShrunkFrame) {
    TerminalSetup setup(Kind::konsole);
    setup.columns = 38;
    setup.rows = 12;
    run_show(setup);
}

TEST(GraphicsTerminal, KonsoleTakingSixelShowsNoBorder) {
    TerminalSetup setup(Kind::konsole);
    setup.columns = 100;
    setup.rows = 30;
    setup.mode = "sixel";
    run_show(setup);
}

TEST(GraphicsTerminal, FootAt40x12ShowsTheShrunkFrameInSixel) {
    TerminalSetup setup(Kind::foot);
    setup.geometry = "40x12";
    run_show(setup);
}

TEST(GraphicsTerminal, MltermAt30x10ShowsTheShrunkFrameInSixel) {
    TerminalSetup setup(Kind::mlterm);
    setup.geometry = "30x10";
    run_show(setup);
}

// Text that is not UTF-8: sixel where the terminal has it, as ever.
TEST(GraphicsTerminal, XtermAsVt340WithoutUtf8StillShowsSixel) {
    TerminalSetup setup(Kind::xterm);
    setup.utf8 = false;
    run_show(setup);
}

// Text that is not UTF-8 and no graphics (xterm +u8 in the C locale): not a byte of UTF-8 goes
// out, the picture is ASCII in colour, and at the end the intro says why, once.
TEST(GraphicsTerminal, XtermWithoutUtf8GetsAnAsciiPicture) {
    TerminalSetup setup(Kind::xterm);
    setup.geometry = "100x40";
    setup.vt340 = false;
    setup.utf8 = false;
    RealTerminal terminal(setup);
    ASSERT_FALSE(terminal.display().empty()) << "no X server";
    ASSERT_TRUE(eventually(60, [&] { return terminal.geometry().has_value(); }))
        << "the terminal did not start";
    // The text in red letters on the screen.
    ASSERT_TRUE(eventually(60, [&] {
        std::optional<Picture> shot = screenshot(terminal.display());
        int red = 0;
        for (int y = 0; shot && y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x)
                red += is_red(shot->at(x, y));
        return red > 100;
    })) << "no text on the screen";
    terminal.type("Escape");
    ASSERT_TRUE(eventually(20, [&] { return !terminal.file("status").empty(); }))
        << "the show did not end";
    EXPECT_EQ(terminal.file("status"), "0\n");
    EXPECT_EQ(terminal.file("after"), terminal.file("before"));

    const std::string sent = terminal.file("log");
    EXPECT_NE(sent.find(credit), std::string::npos);
    EXPECT_NE(sent.find('#'), std::string::npos);
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << "a byte that is not ASCII";
    const std::string err = terminal.file("err");
    EXPECT_EQ(err,
              "intro: the picture was drawn in ASCII: the locale's character set is "
              "ANSI_X3.4-1968, not UTF-8 (LANG=C.UTF-8 gives half blocks)\n");
}

}  // namespace
