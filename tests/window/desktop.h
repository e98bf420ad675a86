// A desktop for the window tests: an X server of its own (Xvfb on a free display number),
// programs started on it in the background, and screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scratch_dir.h"
#include "screen_frames.h"

namespace testing_pc {

// Waits up to `seconds` for `ready` to hold, looking every 10 ms.
template <class Ready>
bool wait_for(double seconds, Ready ready) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class XServer {
  public:
    // `without`: an extension the server leaves out (such as "MIT-SHM", as on a remote display).
    XServer(int width, int height, const std::string& without = "");
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();
    // ":N", empty when the server did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Taken by x11-probe in one request to the server, so it is one moment of the screen.
std::optional<Picture> screenshot(const std::string& display);

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program running in the background with its output in files; killed if still running when
// dropped.
class BackgroundProgram {
  public:
    // `display` becomes DISPLAY; empty removes DISPLAY and WAYLAND_DISPLAY. Then `env` is set.
    // With `own_group`, it runs in a process group of its own, as a shell's job: stopped, it is
    // left alone whatever else in the test's group comes and goes.
    BackgroundProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& display, const Environment& env = {},
                      bool own_group = false);
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    ~BackgroundProgram();

    bool running();
    void send(int signal_number);
    // Waits up to `seconds` for the end; false if it is still running.
    bool wait(double seconds);
    // SIGTERM, and SIGKILL if it has not ended within a few seconds.
    void stop();
    // After the end: the exit code, or -1 if it was killed; the signal that killed it, or 0.
    int exit_code() const { return exit_code_; }
    int killed_by() const { return killed_by_; }
    std::string out() const;
    std::string err() const;
    // While it runs: how many of its threads have names that begin with `prefix`.
    int threads_named(const std::string& prefix) const;
    // While it runs: whether it is stopped (by SIGTSTP or SIGSTOP).
    bool stopped() const;

  private:
    void reap(int status);

    pid_t pid_ = -1;
    std::string dir_;
    int exit_code_ = -1;
    int killed_by_ = 0;
};

// openbox managing the windows of an X server, as on a desktop.
class WindowManager {
  public:
    explicit WindowManager(const std::string& display);
    ~WindowManager() { program_->stop(); }
    // Whether it has started up: it manages the windows that come from now on, and says on
    // the X server that it runs (EWMH), as wmctrl -m finds.
    bool ready() const { return ready_; }
    // What it said on stderr.
    std::string log() const { return program_->err(); }

  private:
    ScratchDir scratch_;
    std::unique_ptr<BackgroundProgram> program_;
    bool ready_ = false;
};

// How Weston is started, beyond its defaults.
struct WestonOptions {
    int scale = 1;          // its output's, whole
    bool pixman = false;    // drawn by its software renderer, not OpenGL
    bool headless = false;  // no X server and no seat: its output is in memory only
};

// Weston, Debian's, with its X11 back end: its one output a window that fills the X server's
// `width` x `height` screen (its output `width` / scale x `height` / scale in its own units),
// with a seat whose keyboard is that window's. Its socket and runtime folder are its own.
// Headless, `display` is not used.
class Weston {
  public:
    Weston(const std::string& display, int width, int height, WestonOptions options = {});
    ~Weston() { program_->stop(); }
    // Whether its socket is there and its window on the X server (headless: its socket).
    bool ready() const { return !window_.empty(); }
    // What a Wayland client needs to find it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    Environment client_environment() const;
    // Its window on the X server, which shows its output.
    const std::string& window() const { return window_; }
    // Focuses Weston's window on the X server, so that xdotool's keys reach it.
    void focus() const;
    std::string log() const { return program_->err(); }

  private:
    std::string display_;
    ScratchDir runtime_;
    std::string socket_;
    std::unique_ptr<BackgroundProgram> program_;
    std::string window_;
};

// KDE's compositor, Debian's kwin_wayland, on its X11 back end drawing with QPainter (no GPU):
// its one output `width` x `height` in its own units at a fractional `scale`, a window of as
// many screen pixels times the scale at the top left of the X server's screen. Its socket and
// runtime folder are its own.
class KWin {
  public:
    KWin(const std::string& display, int width, int height, double scale);
    ~KWin() { program_->stop(); }
    // Whether its socket is there.
    bool ready() const { return ready_; }
    Environment client_environment() const;
    std::string log() const { return program_->err(); }

  private:
    ScratchDir runtime_;
    ScratchDir copy_;
    std::string socket_;
    std::unique_ptr<BackgroundProgram> program_;
    bool ready_ = false;
};

// Runs xdotool on `display` and returns what it printed.
std::string xdotool(const std::string& display, const std::vector<std::string>& args);

// The id of the window titled "intro", waiting up to `seconds` for it; empty if none.
std::string intro_window(const std::string& display, double seconds);

}  // namespace testing_pc
