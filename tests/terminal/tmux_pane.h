// A program run in a terminal of its own: a detached tmux session on a private server, with
// no graphical display in its environment.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_pc {

class TmuxPane {
  public:
    // Starts `program` in a `columns` x `rows` pane, with `environment` (NAME=value) added to
    // its environment (after LC_ALL=C.UTF-8): by default, the word that the terminal has 24-bit
    // colour. Around it, a
    // shell notes the terminal's settings (stty -a) before and after, and the exit status.
    TmuxPane(const std::string& program, int columns, int rows,
             const std::vector<std::string>& environment = {"COLORTERM=truecolor"});
    // An interactive shell with job control (Ctrl+Z, fg) in the pane instead, for the test to
    // type the program's command into: see start_in_shell.
    struct Shell {};
    TmuxPane(Shell, int columns, int rows,
             const std::vector<std::string>& environment = {"COLORTERM=truecolor"});
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // What the pane shows; with `escapes`, with its colours as escape sequences.
    std::string capture(bool escapes = false) const;
    // tmux key names: "Escape", "Up", "C-c", "F1", "a" ...
    void send_keys(const std::vector<std::string>& keys) const;
    // Types `line` and Enter.
    void type_line(const std::string& line) const;
    // In the shell: notes the settings, then runs `program` as a job of its own. Once the test
    // has typed `finish_in_shell_line()` (after `fg`, say), the settings after and the exit
    // status are noted as for a program started by the pane itself.
    void start_in_shell(const std::string& program) const;
    std::string finish_in_shell_line() const;
    // A file of the pane's own folder, for the shell to write.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void resize(int columns, int rows) const;
    // The pane's terminal device (/dev/pts/N).
    std::string tty() const;
    // Whether the alternate screen is on and the cursor shown, as tmux sees it.
    std::string state() const;

    // The program's process, while it runs.
    std::optional<pid_t> program_pid() const;
    // Waits for the program to end; its exit status as the shell reports it ($?).
    std::optional<int> wait_for_exit(double seconds) const;

    std::string settings_before() const { return read("before"); }
    std::string settings_after() const { return read("after"); }

    // A file of the pane's folder as it is now; empty when it is not there.
    std::string read(const std::string& name) const;

  private:
    void start(const std::string& command, int columns, int rows,
               const std::vector<std::string>& environment);
    std::string tmux(const std::vector<std::string>& args) const;

    std::string dir_;
    std::string socket_;
};

// The pane's picture from `capture -e`: every character cell as two pixels, the upper and the
// lower half, in 24-bit colour (the terminal's default colours read as black); an ASCII '#' is
// a cell of its colour.
struct PanePixel {
    int r = 0, g = 0, b = 0;
};
struct PanePicture {
    int columns = 0, rows = 0;  // in cells; rows * 2 pixel rows
    std::vector<PanePixel> pixels;
    const PanePixel& at(int x, int y) const { return pixels[size_t(y * columns + x)]; }
};
PanePicture read_pane_picture(const std::string& capture, int columns, int rows);

}  // namespace testing_pc
