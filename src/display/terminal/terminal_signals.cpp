#include "terminal_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "terminal_modes.h"

namespace host::terminal {

namespace {

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspend_asked = 0;
volatile sig_atomic_t continued = 0;
bool suspend_taken = false;  // SIGTSTP was left to its default: the display suspends
void (*volatile ending_hook)() = nullptr;
void (*volatile noted_hook)() = nullptr;

void tell_noted() {
    if (auto hook = noted_hook) hook();
}

constexpr int ending_signals[] = {SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The program's to handle (Ctrl+C comes as SIGINT); ending signals where it does not.
constexpr int quit_signals[] = {SIGINT, SIGTERM};
bool quit_signal_taken[NSIG];
struct sigaction previous_actions[NSIG];
sigset_t previous_mask;  // of the thread that took the signals

// SIGTSTP and SIGCONT: taken by the painter's thread alone, in the order they come.
sigset_t stop_and_continue() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

sigset_t suspend_only() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    return set;
}

void hold_suspend(int how) {
    sigset_t set = suspend_only();
    pthread_sigmask(how, &set, nullptr);
}

void on_resize(int) {
    resized = 1;
    tell_noted();
}

void on_suspend(int) {
    suspend_asked = 1;
    tell_noted();
}

// A stop asked for and not yet made is made by whatever stopped the program meanwhile (the
// kernel drops a pending SIGTSTP on SIGCONT likewise).
void on_continue(int) {
    continued = 1;
    suspend_asked = 0;
    tell_noted();
}

void on_ending_signal(int signal_number) {
    if (auto hook = ending_hook) hook();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Then the handler that was there before (the default, or the sanitizers' report) takes over:
// a fault happens again on return, a signal sent is sent again.
void on_crash(int signal_number, siginfo_t* info, void*) {
    TerminalModes::leave_from_signal_handler();
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    if (info->si_code <= 0) raise(signal_number);
}

// `held`: the signals that wait while the handler runs.
void install(int signal_number, void (*handler)(int), const sigset_t* held = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    if (held) {
        action.sa_mask = *held;
    } else {
        sigemptyset(&action.sa_mask);
    }
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, &previous_actions[signal_number]);
}

void install(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(signal_number, &action, &previous_actions[signal_number]);
}

void uninstall(int signal_number) {
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
}

}  // namespace

void take_signals(void (*end_suddenly)(), void (*noted)()) {
    ending_hook = end_suddenly;
    noted_hook = noted;
    // Held from here on, by the threads started from here on too, but the one that stops.
    sigset_t set = stop_and_continue();
    pthread_sigmask(SIG_BLOCK, &set, &previous_mask);
    resized = 1;
    for (int signal_number : ending_signals)
        install(signal_number, on_ending_signal);
    for (int signal_number : crash_signals)
        install(signal_number, on_crash);
    for (int signal_number : quit_signals) {
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        quit_signal_taken[signal_number] = current.sa_handler == SIG_DFL;
        if (quit_signal_taken[signal_number]) install(signal_number, on_ending_signal);
    }
    install(SIGWINCH, on_resize);
    suspend_asked = 0;
    continued = 0;
    struct sigaction current {};
    sigaction(SIGTSTP, nullptr, &current);
    suspend_taken = current.sa_handler == SIG_DFL;
    // Each waits for the other's handler: a SIGCONT after a SIGTSTP takes it back, never one
    // before it.
    if (suspend_taken) install(SIGTSTP, on_suspend, &set);
    install(SIGCONT, on_continue, &set);
}

void release_signals() {
    for (int signal_number : ending_signals)
        uninstall(signal_number);
    for (int signal_number : crash_signals)
        uninstall(signal_number);
    for (int signal_number : quit_signals) {
        if (quit_signal_taken[signal_number]) uninstall(signal_number);
    }
    uninstall(SIGWINCH);
    uninstall(SIGCONT);
    noted_hook = nullptr;
    if (suspend_taken) uninstall(SIGTSTP);
    // One that came as the display closed is taken now: the terminal is given back by now.
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    if (suspend_taken && take_suspend()) raise(SIGTSTP);
}

void take_suspend_here() {
    sigset_t set = stop_and_continue();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool resize_pending() {
    return resized != 0;
}

bool take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

bool suspend_pending() {
    return suspend_asked != 0;
}

bool take_suspend() {
    if (!suspend_asked) return false;
    suspend_asked = 0;
    return true;
}

void stop_here() {
    // SIGTSTP at its default, raised on this thread, and taken as this thread lets it through:
    // the program has stopped (or, with no shell to continue it, dropped the stop) before that
    // call returns. Taken by another thread, the stop would begin only once that thread had
    // come back from the kernel's look at the process group, when this one may have taken the
    // terminal over again.
    hold_suspend(SIG_BLOCK);
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    suspend_asked = 0;  // those that came as the terminal was given back: this stop
    raise(SIGTSTP);
    hold_suspend(SIG_UNBLOCK);  // stops here
    hold_suspend(SIG_BLOCK);
    sigaction(SIGTSTP, &ours, nullptr);
    hold_suspend(SIG_UNBLOCK);  // one that came meanwhile: another suspend
}

bool continued_pending() {
    return continued != 0;
}

bool take_continued() {
    if (!continued) return false;
    continued = 0;
    return true;
}

}  // namespace host::terminal
