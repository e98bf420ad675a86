// exit-recorder FILE PROGRAM [ARGS...]: runs PROGRAM as its child and, when it ends, writes
// "exit N" or "signal N" to FILE (whole: written aside, then renamed) and ends the same way.
// SIGTERM, SIGINT and SIGHUP are passed on to the child. For programs that others start and
// stop, such as a screen saver's, whose ends the tests want to see.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

volatile sig_atomic_t child = 0;

void pass_on(int signal_number) {
    if (child > 0) kill(child, signal_number);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: exit-recorder FILE PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);  // no signal before the child's id is known
    struct sigaction action {};
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal_number, &action, nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
            signal(signal_number, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    child = pid;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string text = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                           : "exit " + std::to_string(WEXITSTATUS(status));
    std::string temp = std::string(argv[1]) + ".partial";
    if (std::FILE* file = std::fopen(temp.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        if (std::fclose(file) == 0) std::rename(temp.c_str(), argv[1]);
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WEXITSTATUS(status);
}
