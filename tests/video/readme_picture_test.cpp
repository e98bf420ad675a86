// The README's animated picture is the show, frame for frame: made once by
// scripts/make-readme-picture.sh, it must be made again when the show changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "colour.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

using testing_pc::run_program;

TEST(ReadmePicture, HoldsEveryFrameOfTheShowsStartEscAndFadeExactly) {
    testing_pc::ScratchDir dir;
    auto captured = run_program(INTRO_CAPTURE,
                                {"--frames", "500", "--esc-at", "280", "--dump", dir.path("dump")});
    ASSERT_EQ(captured.exit_code, 0) << captured.err;
    std::string dump = testing_pc::read_file(dir.path("dump"));
    auto decoded =
        run_program(FFMPEG, {"-nostdin", "-v", "error", "-i", README_PICTURE, "-fps_mode",
                             "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;

    const size_t dump_frame = 768 + 64000, picture_frame = 3 * 64000;
    const size_t frames = dump.size() / dump_frame;
    const char* remake = "; scripts/make-readme-picture.sh makes it again";
    ASSERT_EQ(decoded.out.size(), frames * picture_frame)
        << "the picture has not the show's " << frames << " frames" << remake;
    for (size_t k = 0; k < frames; ++k) {
        const auto* dac = reinterpret_cast<const uint8_t*>(dump.data() + k * dump_frame);
        const uint8_t* screen = dac + 768;
        const auto* rgb = reinterpret_cast<const uint8_t*>(decoded.out.data() + k * picture_frame);
        size_t wrong = 0;
        for (size_t i = 0; i < 64000; ++i) {
            for (size_t c = 0; c < 3; ++c)
                wrong += rgb[3 * i + c] != host::expand_component(dac[3 * screen[i] + c]);
        }
        ASSERT_EQ(wrong, 0u) << "frame " << k + 1 << " differs from the show's" << remake;
    }
}

// The README says how many frames and bytes the picture holds ("344 frames at 70 a second,
// 286,397 bytes"): the picture's own figures.
TEST(ReadmePicture, TheReadmeGivesItsFramesAndBytes) {
    auto decoded =
        run_program(FFMPEG, {"-nostdin", "-v", "error", "-i", README_PICTURE, "-fps_mode",
                             "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    std::string readme = testing_pc::read_file(README);
    std::smatch said;
    ASSERT_TRUE(std::regex_search(
        readme, said, std::regex(R"(([0-9]+)\s+frames at 70 a second, ([0-9,]+) bytes)")))
        << "the README gives no frames and bytes of its picture";
    std::string bytes = said[2];
    std::erase(bytes, ',');
    EXPECT_EQ(std::stoul(said[1]), decoded.out.size() / (3 * 64000));
    EXPECT_EQ(std::stoul(bytes), std::filesystem::file_size(README_PICTURE));
}

}  // namespace
