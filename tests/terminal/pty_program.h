// A program run on a pseudo-terminal of the test's own: the test reads what the program
// writes only when it says so (a terminal that has stopped reading, as over a frozen link) and
// answers none of its questions. The program's stderr goes to a pipe, apart.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_pc {

struct PtyOptions {
    bool controlling = true;        // the terminal is the program's controlling terminal
    bool stdin_is_terminal = true;  // else stdin is /dev/null
    std::vector<std::string> environment = {"TERM=xterm-256color"};  // NAME=value, added
    std::vector<std::string> arguments;                              // given to the program
    // The terminal's size in cells, and in pixels (0: not said).
    int columns = 80, rows = 25, width = 0, height = 0;
};

class PtyProgram {
  public:
    // Runs `path` in a terminal of options.columns x options.rows cells (80 x 25 unless told),
    // with no graphical display in its environment.
    explicit PtyProgram(const std::string& path, const PtyOptions& options = {});
    ~PtyProgram();  // ends the program if it still runs
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Reads what the program writes until `done(all read so far)` holds; false when `seconds`
    // passed first.
    bool read_until(double seconds, const std::function<bool(const std::string&)>& done);
    const std::string& output() const { return output_; }
    // Whether the terminal takes no more output: the test has not read for a while.
    bool full() const;

    void type(const std::string& bytes) const;
    void send(int signal_number) const;
    // Waits for the program to end; its exit status as a shell reports it (128 + N after
    // signal N). Reads nothing meanwhile.
    std::optional<int> wait_for_exit(double seconds);
    // What the program wrote to stderr, once it has ended.
    std::string err();

    // The terminal's settings as they are now, and as the program found them (read before it
    // started, so that a program quick to change them cannot change what it is compared with).
    termios settings() const;
    const termios& settings_at_start() const { return at_start_; }
    pid_t pid() const { return pid_; }
    // The terminal's side, for a test that reads and answers by itself.
    int master() const { return master_; }

  private:
    pid_t pid_ = -1;
    int master_ = -1, slave_ = -1, err_ = -1;
    std::string output_;
    std::optional<int> status_;
    termios at_start_{};
};

// The settings compared as `stty -a` shows them: flags and control characters.
bool same_settings(const termios& a, const termios& b);
std::string describe(const termios& settings);

}  // namespace testing_pc
