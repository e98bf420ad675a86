#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "eventually.h"
#include "run_program.h"

namespace testing_pc {

PtyProgram::PtyProgram(const std::string& path, const PtyOptions& options) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{
        static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns),
        static_cast<unsigned short>(options.width), static_cast<unsigned short>(options.height)};
    ioctl(slave_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &at_start_);
    int err[2];
    if (slave_ < 0 || pipe2(err, O_CLOEXEC) != 0) return;
    err_ = err[0];
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        if (options.controlling) ioctl(slave_, TIOCSCTTY, 0);
        int in = options.stdin_is_terminal ? slave_ : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(slave_, 1);
        dup2(err[1], 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("COLORTERM");
        unsetenv("INTRO_TERMINAL");
        for (const std::string& variable : options.environment)
            putenv(strdup(variable.c_str()));
        exec_program(path, options.arguments);
    }
    close(err[1]);
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, err_}) {
        if (fd >= 0) close(fd);
    }
}

bool PtyProgram::read_until(double seconds, const std::function<bool(const std::string&)>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done(output_)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return false;
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool PtyProgram::full() const {
    pollfd out{slave_, POLLOUT, 0};
    return poll(&out, 1, 0) == 0;
}

void PtyProgram::type(const std::string& bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return;
}

void PtyProgram::send(int signal_number) const {
    if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

std::optional<int> PtyProgram::wait_for_exit(double seconds) {
    eventually(seconds, [&] {
        int status = 0;
        if (!status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_.has_value();
    });
    return status_;
}

std::string PtyProgram::err() {
    std::string text;
    if (!status_) return text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(err_, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

termios PtyProgram::settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describe(const termios& t) {
    std::ostringstream out;
    out << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
        << " lflag " << t.c_lflag;
    return out.str();
}

}  // namespace testing_pc
