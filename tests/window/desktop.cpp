#include "desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace testing_pc {

namespace {

using namespace std::chrono_literals;

std::string make_temp_dir() {
    char pattern[] = "/tmp/intro-window-test-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

}  // namespace

XServer::XServer(int width, int height, const std::string& without) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string fd = std::to_string(fds[1]);
        std::vector<const char*> args{"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                      screen.c_str(), "-nolisten",  "tcp",      "-noreset"};
        if (!without.empty()) args.insert(args.end(), {"-extension", without.c_str()});
        args.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number it found free once it is ready for clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::optional<Picture> screenshot(const std::string& display) {
    std::string dir = make_temp_dir();
    std::string path = dir + "/shot.ppm";
    setenv("DISPLAY", display.c_str(), 1);
    auto result = run_program(X11_PROBE, {"shot", path});
    std::string data = read_file(path);
    std::filesystem::remove_all(dir);
    if (result.exit_code != 0) return std::nullopt;

    Picture picture;
    char magic[3] = {};
    int max = 0;
    int header = 0;
    if (std::sscanf(data.c_str(), "%2s %d %d %d%n", magic, &picture.width, &picture.height, &max,
                    &header) != 4) {
        return std::nullopt;
    }
    size_t bytes = 3 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (std::string(magic) != "P6" || data.size() != static_cast<size_t>(header) + 1 + bytes) {
        return std::nullopt;
    }
    picture.rgb.assign(data.begin() + header + 1, data.end());
    return picture;
}

BackgroundProgram::BackgroundProgram(const std::string& path, const std::vector<std::string>& args,
                                     const std::string& display, const Environment& env,
                                     bool own_group)
    : dir_(make_temp_dir()) {
    std::string out = dir_ + "/out";
    std::string err = dir_ + "/err";
    pid_ = fork();
    if (pid_ == 0) {
        if (own_group) setpgid(0, 0);
        if (display.empty()) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        exec_program(path, args);
    }
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
}

void BackgroundProgram::reap(int status) {
    pid_ = -1;
    if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) killed_by_ = WTERMSIG(status);
}

bool BackgroundProgram::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) reap(status);
    return pid_ > 0;
}

void BackgroundProgram::send(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
}

bool BackgroundProgram::wait(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void BackgroundProgram::stop() {
    send(SIGTERM);
    wait(5);
}

std::string BackgroundProgram::out() const {
    return read_file(dir_ + "/out");
}
std::string BackgroundProgram::err() const {
    return read_file(dir_ + "/err");
}

int BackgroundProgram::threads_named(const std::string& prefix) const {
    int count = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
        if (read_file(task.path().string() + "/comm").starts_with(prefix)) ++count;
    }
    return count;
}

bool BackgroundProgram::stopped() const {
    std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
    size_t at = stat.rfind(')');  // after the name, the state
    return at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'T';
}

WindowManager::WindowManager(const std::string& display) {
    // openbox runs its start-up command once it has started up, not when it first says it runs.
    const std::string started = scratch_.path("started");
    program_ = std::make_unique<BackgroundProgram>(
        "/usr/bin/openbox",
        std::vector<std::string>{"--sm-disable", "--startup", "/usr/bin/touch " + started},
        display);
    ready_ = wait_for(30,
                      [&] {
                          if (!program_->running()) return true;
                          if (!std::filesystem::exists(started)) return false;
                          setenv("DISPLAY", display.c_str(), 1);
                          return run_program("/usr/bin/wmctrl", {"-m"}).exit_code == 0;
                      }) &&
             program_->running();
}

Weston::Weston(const std::string& display, int width, int height, WestonOptions options)
    : display_(display) {
    static int count = 0;
    socket_ = "intro-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    std::vector<std::string> args{
        options.headless ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--socket=" + socket_, "--width=" + std::to_string(width / options.scale),
        "--height=" + std::to_string(height / options.scale), "--idle-time=0"};
    if (options.scale != 1) args.push_back("--scale=" + std::to_string(options.scale));
    if (options.pixman) args.push_back("--use-pixman");
    program_ = std::make_unique<BackgroundProgram>(
        "/usr/bin/weston", args, options.headless ? "" : display,
        Environment{{"XDG_RUNTIME_DIR", runtime_.path()}});
    std::string socket_path = runtime_.path(socket_);
    wait_for(30, [&] {
        if (!program_->running()) return true;
        if (!std::filesystem::exists(socket_path)) return false;
        if (options.headless) {
            window_ = "headless";
            return true;
        }
        std::string ids = xdotool(display_, {"search", "--onlyvisible", "--class", "^Weston"});
        window_ = ids.substr(0, ids.find('\n'));
        return !window_.empty();
    });
}

Environment Weston::client_environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_.path()}};
}

void Weston::focus() const {
    xdotool(display_, {"windowfocus", "--sync", window_});
}

KWin::KWin(const std::string& display, int width, int height, double scale) {
    static int count = 0;
    socket_ = "intro-test-kwin-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // A copy, without the file capability the program is installed with (to raise its own
    // priority), which a sandbox may refuse to start a program with; its name must stay, as
    // its Qt platform plugin serves only a program of that name.
    std::string program = copy_.path("kwin_wayland");
    std::error_code error;
    std::filesystem::copy_file("/usr/bin/kwin_wayland", program, error);
    char scale_text[32];
    std::snprintf(scale_text, sizeof scale_text, "%g", scale);
    program_ = std::make_unique<BackgroundProgram>(
        program,
        std::vector<std::string>{"--x11-display", display, "--width", std::to_string(width),
                                 "--height", std::to_string(height), "--scale", scale_text,
                                 "--socket", socket_, "--no-lockscreen", "--no-global-shortcuts",
                                 "--no-kactivities"},
        display,
        Environment{{"XDG_RUNTIME_DIR", runtime_.path()},
                    {"KWIN_COMPOSE", "Q"},
                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_.path("no-bus")}});
    // Its clients wait for it from then on; what it shows, screenshots wait for.
    std::string socket_path = runtime_.path(socket_);
    ready_ =
        wait_for(30,
                 [&] { return !program_->running() || std::filesystem::exists(socket_path); }) &&
        program_->running();
}

Environment KWin::client_environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_.path()}};
}

std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    setenv("DISPLAY", display.c_str(), 1);
    return run_program("/usr/bin/xdotool", args).out;
}

std::string intro_window(const std::string& display, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::string ids = xdotool(display, {"search", "--onlyvisible", "--name", "^intro$"});
        if (!ids.empty()) return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return "";
}

}  // namespace testing_pc
