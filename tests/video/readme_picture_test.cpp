// The README's animated picture is the show, frame for frame: made once by
// scripts/make-readme-picture.sh, it must be made again when the show changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dac_colour.h"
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
                wrong += rgb[3 * i + c] != virtual_pc::expand_component(dac[3 * screen[i] + c]);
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
    // The number before the words and the one after them, its commas left out.
    std::string readme = testing_pc::read_file(README);
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const std::string words = " frames at 70 a second, ";
    auto at = readme.find(words);
    ASSERT_NE(at, std::string::npos) << "the README gives no frames and bytes of its picture";
    auto start = readme.find_last_not_of("0123456789", at - 1) + 1;
    std::string frames = readme.substr(start, at - start), bytes;
    for (size_t i = at + words.size();
         i < readme.size() &&
         (std::isdigit(static_cast<unsigned char>(readme[i])) || readme[i] == ',');
         ++i)
        if (readme[i] != ',') bytes += readme[i];
    ASSERT_FALSE(frames.empty() || bytes.empty());
    EXPECT_EQ(std::stoul(frames), decoded.out.size() / (3 * 64000));
    EXPECT_EQ(std::stoul(bytes), std::filesystem::file_size(README_PICTURE));
}

}  // namespace
