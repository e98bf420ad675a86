// intro-capture.exe under Wine against the Linux build's intro-capture: the same options give
// the same files, byte for byte, the same console text and exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"
#include "wine.h"

namespace {

using namespace testing_pc;
namespace fs = std::filesystem;

// The options with each output named for one system or the other: "{}" in an argument
// becomes a path in that system's folder, Windows' written with a drive and backslashes.
std::vector<std::string> with_paths(std::vector<std::string> args, const std::string& dir) {
    for (auto& arg : args) {
        if (auto at = arg.find("{}"); at != std::string::npos) arg.replace(at, 2, dir);
    }
    return args;
}

TEST(IntroCaptureExe, WritesTheLinuxBuildsDumpPngsAndVideoByteForByte) {
    Wine wine;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;  // in the folder, besides stdout
    };
    const Case cases[] = {
        {{"--frames", "700", "--esc-at", "600", "--dump", "{}/frames.raw"}, {"frames.raw"}},
        {{"--frames", "12", "--from", "9", "--scale", "2x3", "--png", "{}/png"},
         {"png/frame-000009.png", "png/frame-000010.png", "png/frame-000011.png",
          "png/frame-000012.png"}},
        {{"--frames", "90", "--key", "5:1E", "--esc-at", "20", "--scale", "3x2", "--y4m", "-"}, {}},
        {{"--frames", "80", "--esc-at", "10", "--dump", "-"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ScratchDir linux_dir, windows_dir;
        auto linux = run_program(INTRO_CAPTURE, with_paths(c.args, linux_dir.path()));
        auto windows =
            wine.run(INTRO_CAPTURE_EXE, with_paths(c.args, windows_path(windows_dir.path())));
        EXPECT_EQ(windows.exit_code, linux.exit_code);
        EXPECT_TRUE(windows.out == linux.out)
            << "stdout differs: " << windows.out.size() << " bytes, not " << linux.out.size();
        EXPECT_EQ(windows.err, linux.err);
        for (const auto& file : c.files) {
            std::string expected = read_file(linux_dir.path(file));
            EXPECT_FALSE(expected.empty()) << file;
            EXPECT_TRUE(read_file(windows_dir.path(file)) == expected) << file << " differs";
        }
    }
}

// Files appear whole or not at all: no partial file is left beside them. A device (NUL, as
// /dev/null on Linux) is written as it is.
TEST(IntroCaptureExe, LeavesOnlyTheFinishedFilesAndReplacesOldOnes) {
    Wine wine;
    ScratchDir dir;
    std::string path = windows_path(dir.path("out.raw"));
    for (int run = 0; run < 2; ++run) {
        auto result =
            wine.run(INTRO_CAPTURE_EXE, {"--frames", std::to_string(3 + run), "--dump", path});
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    EXPECT_EQ(read_file(dir.path("out.raw")).size(), 4u * (768 + 64000));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    auto to_nul = wine.run(INTRO_CAPTURE_EXE, {"--frames", "3", "--dump", "NUL"});
    EXPECT_EQ(to_nul.exit_code, 0) << to_nul.err;
}

}  // namespace
