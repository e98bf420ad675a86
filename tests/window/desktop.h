// A desktop for the window tests: an X server of its own (Xvfb on a free display number),
// programs started on it in the background, and screenshots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_pc {

class XServer {
  public:
    XServer(int width, int height);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();
    // ":N", empty when the server did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// The whole screen, 8-bit R, G, B a pixel, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[3 * static_cast<size_t>(y * width + x)]; }
};

// Taken by x11-probe in one request to the server, so it is one moment of the screen.
std::optional<Picture> screenshot(const std::string& display);

// A program running in the background with its output in files; killed if still running when
// dropped.
class BackgroundProgram {
  public:
    // `display` becomes DISPLAY; empty removes DISPLAY and WAYLAND_DISPLAY.
    BackgroundProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& display);
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    ~BackgroundProgram();

    bool running();
    void send(int signal_number);
    // Waits up to `seconds` for the end; false if it is still running.
    bool wait(double seconds);
    // After the end: the exit code, or -1 if it was killed; the signal that killed it, or 0.
    int exit_code() const { return exit_code_; }
    int killed_by() const { return killed_by_; }
    std::string out() const;
    std::string err() const;

  private:
    void reap(int status);

    pid_t pid_ = -1;
    std::string dir_;
    int exit_code_ = -1;
    int killed_by_ = 0;
};

// Runs xdotool on `display` and returns what it printed.
std::string xdotool(const std::string& display, const std::vector<std::string>& args);

// The id of the window titled "intro", waiting up to `seconds` for it; empty if none.
std::string intro_window(const std::string& display, double seconds);

}  // namespace testing_pc
