/*
 * Runs a program in a detached tmux server of its own, where a test can type to it, resize it and
 * read its screen. Pane and test meet in a scratch directory: a script, or lines typed into a
 * shell, leaves the terminal's settings, the pid and the exit status there as files, and read()
 * picks them up. With the Shell constructor the test itself calls start_in_shell() and later sends
 * the line from finish_in_shell_line(). Every tmux command goes through tmux(), and
 * read_pane_picture() turns a capture with its escapes back into coloured pixels.
 */
#include "tmux_pane.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "colour_256.h"

#include "eventually.h"
#include "run_program.h"

namespace testing_pc {

namespace {

// mkdtemp writes the unique ending into the array itself, so `pattern` has to be writable, and it
// holds the directory's name afterwards.
std::string make_dir() {
    char pattern[] = "/tmp/intro-term-test-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// Runs `program` with its pid noted in `pid_file`: a shell that becomes the program.
std::string run_noting_pid(const std::string& pid_file, const std::string& program) {
    // exec keeps the shell's pid, so the number from $$ is the program's own. The two words after
    // the quoted script arrive as $0 and $1; both stand in single quotes, so neither may contain
    // one.
    return "sh -c 'echo $$ > \"$0\"; exec \"$1\"' '" + pid_file + "' '" + program + "'";
}

}  // namespace

TmuxPane::TmuxPane(const std::string& program, int columns, int rows,
                   const std::vector<std::string>& environment)
    : dir_(make_dir()) {
    {
        // The block closes the file, and so flushes it, before start() has the shell read it.
        std::ofstream script(dir_ + "/run.sh");
        // The status is written under another name and then moved, so a reader finds either no
        // file or the whole number, and `after` is complete by then. The sleep keeps the pane open
        // for its last screen to be read.
        script << "stty -a > '" << dir_ << "/before'\n"
               << run_noting_pid(dir_ + "/pid", program) << "\n"
               << "status=$?\n"
               << "stty -a > '" << dir_ << "/after'\n"
               << "echo $status > '" << dir_ << "/status.part'\n"
               << "mv '" << dir_ << "/status.part' '" << dir_ << "/status'\n"
               << "exec sleep 600\n";
    }
    start("sh '" + dir_ + "/run.sh'", columns, rows, environment);
}

TmuxPane::TmuxPane(Shell, int columns, int rows, const std::vector<std::string>& environment)
    : dir_(make_dir()) {
    // dash, which leaves the terminal's settings as a stopped job left them.
    start("sh -i", columns, rows, environment);
}

void TmuxPane::start(const std::string& command, int columns, int rows,
                     const std::vector<std::string>& environment) {
    // The last six characters of dir_ are the part mkdtemp made unique, so two panes of one
    // process get separate servers. dir_ must be set before this runs.
    socket_ = "intro-term-" + std::to_string(getpid()) + "-" + dir_.substr(dir_.size() - 6);
    // Text in UTF-8, as a terminal's usually is, wherever the tests run.
    std::string line =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM -u INTRO_TERMINAL -u ENV LC_ALL=C.UTF-8";
    // The assignments follow the -u options, so a test can give a variable such as COLORTERM a
    // value of its own after it is removed.
    for (const std::string& variable : environment)
        line += " '" + variable + "'";
    tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows),
          line + " " + command});
}

// The settings are noted first, before the program can change them.
void TmuxPane::start_in_shell(const std::string& program) const {
    type_line("stty -a > '" + dir_ + "/before'");
    type_line(run_noting_pid(dir_ + "/pid", program));
}

// $? is saved first, as the very next command would replace it.
std::string TmuxPane::finish_in_shell_line() const {
    return "status=$?; stty -a > '" + dir_ + "/after'; echo $status > '" + dir_ +
           "/status.part'; mv '" + dir_ + "/status.part' '" + dir_ + "/status'";
}

void TmuxPane::type_line(const std::string& line) const {
    // With -l the text goes in letter by letter, even where it spells a key's name; Enter is meant
    // as a key and so needs a command without it.
    tmux({"send-keys", "-l", line});
    tmux({"send-keys", "Enter"});
}

TmuxPane::~TmuxPane() {
    // The server goes first, so that the pane's shell is not left working in a directory being
    // removed.
    tmux({"kill-server"});
    std::filesystem::remove_all(dir_);
}

std::string TmuxPane::tmux(const std::vector<std::string>& args) const {
    // -L names this pane's own server and -f /dev/null keeps the user's tmux configuration from
    // changing the results.
    std::vector<std::string> all = {"tmux", "-L", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", all).out;
}

// A file that does not exist yet reads as "", which program_pid() and wait_for_exit() take as "not
// yet".
std::string TmuxPane::read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string TmuxPane::capture(bool escapes) const {
    if (escapes) return tmux({"capture-pane", "-p", "-e"});
    return tmux({"capture-pane", "-p"});
}

// Without -l, so names such as Enter or C-c are sent as those keys.
void TmuxPane::send_keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxPane::resize(int columns, int rows) const {
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxPane::state() const {
    std::string s =
        tmux({"display-message", "-p", "alternate_on=#{alternate_on} cursor_flag=#{cursor_flag}"});
    return s.substr(0, s.find('\n'));
}

std::string TmuxPane::tty() const {
    std::string s = tmux({"display-message", "-p", "#{pane_tty}"});
    return s.substr(0, s.find('\n'));
}

std::optional<pid_t> TmuxPane::program_pid() const {
    std::string pid = read("pid");
    // Once there is a status the program has ended, and its pid may no longer be its own.
    if (pid.empty() || !read("status").empty()) return std::nullopt;
    return static_cast<pid_t>(std::stol(pid));
}

std::optional<int> TmuxPane::wait_for_exit(double seconds) const {
    std::string status;
    // The condition keeps what it read in `status`, which is still empty if the time runs out. A
    // program ended by a signal shows as the shell's 128 plus its number, 143 for SIGTERM.
    eventually(seconds, [&] { return !(status = read("status")).empty(); });
    if (status.empty()) return std::nullopt;
    return std::stoi(status);
}

namespace {

// The parameters of an SGR sequence, applied to the current colours.
void apply_sgr(const std::string& params, std::optional<PanePixel>& fg,
               std::optional<PanePixel>& bg) {
    std::vector<int> n;
    std::stringstream in(params);
    std::string item;
    while (std::getline(in, item, ';'))
        n.push_back(item.empty() ? 0 : std::stoi(item));
    // "ESC [ m" has no parameters and means a reset, the same as 0.
    if (n.empty()) n.push_back(0);
    for (size_t i = 0; i < n.size(); ++i) {
        // An empty optional stands for the terminal's default colour.
        if (n[i] == 0) {
            fg.reset();
            bg.reset();
        } else if (n[i] == 39) {
            fg.reset();
        } else if (n[i] == 49) {
            bg.reset();
        } else if ((n[i] == 38 || n[i] == 48) && i + 4 < n.size() && n[i + 1] == 2) {
            (n[i] == 38 ? fg : bg) = PanePixel{n[i + 2], n[i + 3], n[i + 4]};
            // Skips the mode and components, or the 39 in "38;2;0;39;7" would reset the colour
            // just set.
            i += 4;
        } else if ((n[i] == 38 || n[i] == 48) && i + 2 < n.size() && n[i + 1] == 5) {
            // An entry of the 256-colour palette, as the intro writes the colours that are
            // exactly one of its cube or greys.
            const host::terminal::Rgb c =
                host::terminal::colour_of_256(static_cast<uint8_t>(n[i + 2]));
            (n[i] == 38 ? fg : bg) = PanePixel{c.r, c.g, c.b};
            i += 2;
        }
    }
}

}  // namespace

// Each cell holds two pixels, one above the other: on 80 columns, row 3, column 5 fills pixels 485
// and 565.
PanePicture read_pane_picture(const std::string& capture, int columns, int rows) {
    PanePicture picture;
    picture.columns = columns;
    picture.rows = rows;
    picture.pixels.assign(size_t(columns * rows * 2), PanePixel{});
    std::optional<PanePixel> fg, bg;
    int row = 0, column = 0;
    size_t i = 0;
    auto put = [&](std::optional<PanePixel> top, std::optional<PanePixel> bottom) {
        if (row < rows && column < columns) {
            picture.pixels[size_t(2 * row * columns + column)] = top.value_or(PanePixel{});
            picture.pixels[size_t((2 * row + 1) * columns + column)] = bottom.value_or(PanePixel{});
        }
        // Counted even for a cell outside the picture, which is dropped without moving the ones
        // after it.
        ++column;
    };
    while (i < capture.size()) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E))
                ++end;
            if (end < capture.size() && capture[end] == 'm') {
                apply_sgr(capture.substr(i + 2, end - i - 2), fg, bg);
            }
            // For a sequence cut short this lands beyond the end and finishes the loop.
            i = end + 1;
        } else if (c == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (capture.compare(i, 3, "\xE2\x96\x80") == 0) {
            // U+2580, the upper half block: foreground on top, background below. U+2584 next is
            // the reverse, and U+2588 is foreground in both halves.
            put(fg, bg);
            i += 3;
        } else if (capture.compare(i, 3, "\xE2\x96\x84") == 0) {
            put(bg, fg);
            i += 3;
        } else if (capture.compare(i, 3, "\xE2\x96\x88") == 0) {
            put(fg, fg);
            i += 3;
        } else if (c == '#') {  // ASCII's lit cell
            put(fg, fg);
            ++i;
        } else {
            put(bg, bg);  // a blank, or any other character: its background
            // The first byte of a UTF-8 character tells its length (0xC3 two, 0xE2 three, 0xF0
            // four), so that the character fills one cell rather than one for each byte.
            i += (c >= 0xC0) ? (c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2) : 1;
        }
    }
    return picture;
}

}  // namespace testing_pc
