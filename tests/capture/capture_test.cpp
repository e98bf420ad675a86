// intro-capture end to end: its options, outputs, console text and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../terminal/eventually.h"
#include "png_file.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_pc::run_program;

constexpr size_t frame_bytes = 768 + 64000;
const std::string credit = "\r\nCode by Quillbarrow.\r\n";

class Capture : public ::testing::Test {
  protected:
    testing_pc::ProgramResult capture(const std::vector<std::string>& args,
                                      testing_pc::RunLimits limits = {}) {
        return run_program(INTRO_CAPTURE, args, limits);
    }
    std::string path(const std::string& name) const { return dir_.path(name); }
    static std::string read(const std::string& file) { return testing_pc::read_file(file); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_pc::ScratchDir dir_;
};

TEST_F(Capture, RejectsBadArgumentsWithUsageAndExitCode2) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},        {"--frames"},      {"--frames", "ten"},
        {"--frames", "-1"}, {"--esc-at", "0"}, {"--from", "0"},
        {"--key", "5"},     {"--key", "5:1"},  {"--key", "5:123"},
        {"--key", "0:01"},  {"--key", "5:zz"}, {"--png", ""},
        {"--frames", "1x"}, {"stray"},         {"--dump", "-", "--y4m", "-"},
    };
    for (const auto& args : bad) {
        auto r = capture(args);
        EXPECT_EQ(r.exit_code, 2) << args[0];
        EXPECT_NE(r.err.find("usage: intro-capture"), std::string::npos) << args[0];
        EXPECT_EQ(r.out, "");
    }
}

// A value with a line feed and an escape sequence in it is shown escaped, on the one line.
TEST_F(Capture, ValuesInMessagesAreQuotedWithTheirControlsEscaped) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
        int exit_code;
    };
    const Case cases[] = {
        {{"--frames", "1\n\x1b[31mred"},
         "intro-capture: --frames takes a number of frames, not '1\\n\\e[31mred'\n",
         2},
        {{"--bo\x1b]0;gus\x07"}, "intro-capture: unknown option '--bo\\e]0;gus\\x07'\n", 2},
        {{"--frames", "1", "--dump", "/nonexistent/a\nb"},
         "intro-capture: cannot create '/nonexistent/a\\nb': No such file or directory\n",
         1},
    };
    for (const Case& c : cases) {
        auto r = capture(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.line;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.line);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
}

TEST_F(Capture, HelpAndVersionGoToStdoutWithExitCode0) {
    const std::string version = "intro-capture " INTRO_VERSION "\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "usage: intro-capture [options]\n"},
        {{"-h"}, "usage: intro-capture [options]\n"},
        {{"--frames", "5", "--help"}, "usage: intro-capture [options]\n"},
        {{"--version"}, version},
        {{"--png", path("never"), "--version"}, version},
    };
    for (const auto& [args, first_line] : cases) {
        auto r = capture(args);
        EXPECT_EQ(r.exit_code, 0) << args.back();
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), first_line) << args.back();
        EXPECT_EQ(r.err, "") << args.back();
    }
    EXPECT_EQ(capture({"--version"}).out, version);
    EXPECT_NE(capture({"--help"}).out.find("  --version "), std::string::npos);
    EXPECT_FALSE(fs::exists(path("never")));
}

TEST_F(Capture, SaysSoWhenTheIntroIsStillRunningAfterTheLastFrame) {
    auto r = capture({"--frames", "50", "--dump", path("d")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "intro-capture: the intro is still running after frame 50\n");
    EXPECT_EQ(fs::file_size(path("d")), 50 * frame_bytes);
}

TEST_F(Capture, EscGivesTheFadeTheCreditLineAndTheIntrosReturnCode) {
    auto r = capture({"--esc-at", "30", "--dump", path("d")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, credit);
    EXPECT_EQ(r.err, "");
    std::string dump = read(path("d"));
    ASSERT_EQ(dump.size(), (30 + 64) * frame_bytes);
    // Frame 1 holds the intro's font red in register 2; the last frame is all black.
    EXPECT_EQ(dump[2 * 3], 52);
    std::string last_dac = dump.substr((30 + 63) * frame_bytes, 768);
    EXPECT_EQ(last_dac, std::string(768, '\0'));
    EXPECT_EQ(entries(), std::vector<std::string>{"d"});
}

TEST_F(Capture, FromWritesTheLaterFramesOnlyAndTheyMatchAFullRun) {
    ASSERT_EQ(capture({"--esc-at", "20", "--dump", path("all")}).exit_code, 0);
    auto r = capture({"--esc-at", "20", "--from", "80", "--dump", path("tail")});
    ASSERT_EQ(r.exit_code, 0);
    std::string all = read(path("all")), tail = read(path("tail"));
    ASSERT_EQ(tail.size(), 5 * frame_bytes);
    EXPECT_EQ(tail, all.substr(79 * frame_bytes));
}

TEST_F(Capture, KeysAtTheSameFrameAreLatchedInTheOrderGiven) {
    auto released = capture({"--frames", "40", "--key", "10:01", "--key", "10:81"});
    EXPECT_EQ(released.out, "");
    EXPECT_NE(released.err.find("still running"), std::string::npos);
    auto pressed = capture({"--frames", "100", "--key", "10:81", "--key", "10:01"});
    EXPECT_EQ(pressed.out, credit);
    EXPECT_EQ(pressed.exit_code, 0);
}

TEST_F(Capture, PngFramesAreIndexedWithTheDacExpandedAndMatchTheDump) {
    std::string frames = path("nested/frames");
    auto r = capture({"--frames", "3", "--png", frames, "--dump", path("d")});
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(frames))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000002.png",
                                               "frame-000003.png"}));
    std::string dump = read(path("d"));
    auto image = testing_pc::read_indexed_png(frames + "/frame-000003.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 200);
    ASSERT_EQ(image->palette.size(), 768u);
    for (size_t i = 0; i < 768; ++i) {
        auto v = static_cast<uint8_t>(dump[2 * frame_bytes + i]);
        ASSERT_EQ(image->palette[i], (v << 2) | (v >> 4)) << i;
    }
    EXPECT_EQ(image->palette[2 * 3], 211);  // 52 -> 211
    EXPECT_EQ(std::string(image->pixels.begin(), image->pixels.end()),
              dump.substr(2 * frame_bytes + 768, 64000));
}

// A video made from the folder must not mix two runs: the earlier run's frames go, the files
// that are not frames stay, and the frames keep their numbers with --from. Only
// frame-NNNNNN.png, six digits, is a frame: names of the same length or shape that differ by
// a character are the user's.
TEST_F(Capture, PngIntoAFolderOfAnEarlierRunLeavesOnlyTheNewFrames) {
    std::string frames = path("frames");
    ASSERT_EQ(capture({"--frames", "12", "--png", frames}).exit_code, 0);
    const std::vector<std::string> kept = {
        "notes.txt",        "frame-1.png",      "frame-0000001.png", "frame-backup.png",
        "frame-00001a.png", "frame-0000 1.png", "frame-+00001.png",  "frame-000001.jpg",
        "frame_000001.png", "Frame-000001.png", "frame-000001.png~", "xframe-000001.png"};
    for (const auto& name : kept)
        std::ofstream(frames + "/" + name) << "kept";
    ASSERT_EQ(capture({"--frames", "5", "--from", "3", "--png", frames}).exit_code, 0);
    std::vector<std::string> names, wanted = kept;
    for (const auto& e : fs::directory_iterator(frames))
        names.push_back(e.path().filename());
    for (const char* frame : {"frame-000003.png", "frame-000004.png", "frame-000005.png"})
        wanted.emplace_back(frame);
    std::sort(names.begin(), names.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(names, wanted);
}

TEST_F(Capture, AnOutputThatCannotBeWrittenExitsWith1AndLeavesNoFile) {
    ASSERT_EQ(mkdir(path("ro").c_str(), 0555), 0);
    std::ofstream(path("plain-file")) << "x";
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{"--dump", path("missing/d")}, path("missing/d")},
        {{"--png", path("plain-file/frames")}, path("plain-file/frames")},
        {{"--dump", "/dev/full"}, "/dev/full"},
    };
    for (const auto& c : cases) {
        auto r = capture(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(capture({"--dump", path("ro/d")}).exit_code, 1);
    }
}

// The file size limit of a shell's `ulimit -f`, which by default ends the program with
// SIGXFSZ.
TEST_F(Capture, AWriteThatFailsPartWayLeavesNoHalfWrittenFile) {
    std::ofstream(path("d")) << "earlier";
    auto r = capture({"--frames", "100", "--dump", path("d")}, {.max_file_bytes = 1 << 20});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(path("d")), std::string::npos);
    EXPECT_EQ(read(path("d")), "earlier");
    EXPECT_EQ(entries(), std::vector<std::string>{"d"});  // no partial file beside it
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
}

// A disk that fills up part way (ENOSPC): a 1 MB tmpfs, mounted in a user and mount namespace
// of the run's own, so that no root is needed.
TEST_F(Capture, AFullDiskLeavesNoHalfWrittenFile) {
    const std::string disk = path("disk");
    fs::create_directory(disk);
    const std::string script =
        "mount -t tmpfs -o size=1m tmpfs \"$2\" || exit 0\n"
        "\"$1\" --frames 100 --dump \"$2/d\"\n"
        "echo \"exit $?\"\n"
        "ls -A \"$2\"\n";
    auto r = run_program("/usr/bin/unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                                              script, "sh", INTRO_CAPTURE, disk});
    if (!r.out.starts_with("exit ")) GTEST_SKIP() << "no tmpfs of our own here: " << r.err;
    EXPECT_EQ(r.out, "exit 1\n");  // and nothing left on the disk
    EXPECT_EQ(r.err, "intro-capture: cannot write '" + disk + "/d': No space left on device\n");
}

TEST_F(Capture, StandardOutputThatCannotBeWrittenSaysWhyInOneLineAndExitsWith1) {
    using testing_pc::Stdout;
    const std::string full = "No space left on device", closed = "Bad file descriptor";
    const std::string text = "intro-capture: cannot write the intro's text to standard output: ";
    const std::string output = "intro-capture: cannot write standard output: ";
    struct Case {
        std::vector<std::string> args;
        Stdout to;
        std::string err;
    };
    const Case cases[] = {
        {{"--esc-at", "2"}, Stdout::full, text + full},
        {{"--esc-at", "2"}, Stdout::closed, text + closed},
        {{"--esc-at", "2", "--dump", "-"}, Stdout::full, output + full},
        {{"--esc-at", "2", "--dump", "-"}, Stdout::closed, output + closed},
        {{"--esc-at", "2", "--y4m", "-"}, Stdout::full, output + full},
        // The reader gone, as `| head -c 100` goes: the other file is not left half-written.
        {{"--esc-at", "2", "--dump", path("e"), "--y4m", "-"},
         Stdout::unread,
         output + "Broken pipe"},
        // Closed, stdout is not taken by the dump's file: the text is not written into it.
        {{"--esc-at", "2", "--dump", path("d")}, Stdout::closed, text + closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " stdout " + std::to_string(static_cast<int>(c.to)));
        auto r = capture(c.args, {.stdout_to = c.to});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.err + "\n");
    }
    EXPECT_EQ(fs::file_size(path("d")), (2 + 64) * frame_bytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"d"});  // nothing of "e"
}

TEST_F(Capture, DumpDashWritesTheFramesToStdoutAndTheTextToStderr) {
    ASSERT_EQ(capture({"--esc-at", "20", "--dump", path("d")}).exit_code, 0);
    auto r = capture({"--esc-at", "20", "--dump", "-"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, credit);
    EXPECT_TRUE(r.out == read(path("d"))) << r.out.size() << " bytes on stdout";
    EXPECT_EQ(entries(), std::vector<std::string>{"d"});  // no file named "-"
}

// A run stopped by a signal part way through its output: the temporary file beside the final
// name is removed, the signal named, and the exit code 128 + the signal's number.
TEST_F(Capture, AStopSignalLeavesNoFileBehind) {
    testing_pc::ScratchDir logs;
    const std::pair<int, std::string> signals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (const auto& [number, name] : signals) {
        SCOPED_TRACE(name);
        const std::string err = logs.path(name);
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            testing_pc::exec_program(INTRO_CAPTURE,
                                     {"--frames", "4000000000", "--dump", path("big")});
        }
        ASSERT_GT(pid, 0);
        // Under way: the temporary file holds frames.
        auto writing = [&] {
            for (const auto& e : fs::directory_iterator(dir_.path())) {
                if (fs::file_size(e.path()) >= 10 * frame_bytes) return true;
            }
            return false;
        };
        bool under_way = testing_pc::eventually(30, writing);
        kill(pid, number);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(under_way);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + number);
        EXPECT_EQ(read(err), "intro-capture: interrupted by " + name + "\n");
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

// A run waiting on an output when a stop signal comes (the open of a FIFO nobody reads, a
// write to a FIFO or to stdout whose reader has stopped reading) ends within a moment as any
// stopped run does, and leaves no file behind.
TEST_F(Capture, AStopSignalEndsARunWaitingOnAnOutput) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "FIFO" for the FIFO's path
        bool fifo_read;                 // the FIFO opened by a reader that never reads
        bool stdout_unread;             // stdout a pipe that is never read
    };
    const Case cases[] = {
        {"opening a FIFO", {"--frames", "100", "--dump", "FIFO"}, false, false},
        {"writing a FIFO", {"--frames", "100", "--dump", "FIFO"}, true, false},
        {"writing stdout, with a file beside it",
         {"--frames", "100", "--y4m", "-", "--dump", "d"},
         false,
         true},
    };
    testing_pc::ScratchDir logs;
    const std::string fifo = logs.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<int, std::string> signals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const Case& c : cases) {
        for (const auto& [number, name] : signals) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            std::vector<std::string> args;
            for (const std::string& arg : c.args)
                args.push_back(arg == "FIFO" ? fifo : arg == "d" ? path("d") : arg);
            int reader = c.fifo_read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            int out[2];
            ASSERT_EQ(pipe(out), 0);
            const std::string err = logs.path("err");
            pid_t pid = fork();
            if (pid == 0) {
                int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
                dup2(c.stdout_unread ? out[1] : open("/dev/null", O_WRONLY), 1);
                testing_pc::exec_program(INTRO_CAPTURE, args);
            }
            ASSERT_GT(pid, 0);
            close(out[1]);
            // Waiting, as nothing but an output makes it wait.
            bool waiting =
                testing_pc::eventually(30, [&] { return testing_pc::process_state(pid) == 'S'; });
            kill(pid, number);
            int status = 0;
            bool ended =
                testing_pc::eventually(10, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            close(out[0]);
            if (reader >= 0) close(reader);
            EXPECT_TRUE(waiting);
            ASSERT_TRUE(ended) << "still running after the signal";
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 128 + number);
            EXPECT_EQ(read(err), "intro-capture: interrupted by " + name + "\n");
            EXPECT_EQ(entries(), std::vector<std::string>{});
        }
    }
}

}  // namespace
