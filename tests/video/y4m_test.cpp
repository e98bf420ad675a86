// intro-capture's video: YUV4MPEG2 that ffmpeg reads as it is, and the enlarged pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "png_file.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_pc::run_program;

const std::string credit = "\r\nCode by Quillbarrow.\r\n";
const std::string usual_header =
    "YUV4MPEG2 W320 H200 F70086:1000 Ip A5:6 C444 XCOLORRANGE=LIMITED\n";

class Video : public ::testing::Test {
  protected:
    static testing_pc::ProgramResult capture(const std::vector<std::string>& args) {
        return run_program(INTRO_CAPTURE, args);
    }
    std::string path(const std::string& name) const { return dir_.path(name); }
    static std::string read(const std::string& file) { return testing_pc::read_file(file); }

    testing_pc::ScratchDir dir_;
};

TEST_F(Video, FfmpegReadsTheStreamAndDecodesTheFramesColours) {
    ASSERT_EQ(capture({"--frames", "40", "--y4m", path("v.y4m"), "--png", path("png")}).exit_code,
              0);
    std::string video = read(path("v.y4m"));
    ASSERT_TRUE(video.starts_with(usual_header));
    const size_t frame_size = 6 + 3 * 64000;
    ASSERT_EQ(video.size(), usual_header.size() + 40 * frame_size);
    EXPECT_EQ(video.substr(usual_header.size(), 6), "FRAME\n");

    auto probe = run_program(
        FFPROBE, {"-v", "error", "-count_frames", "-show_streams", "-of", "flat", path("v.y4m")});
    ASSERT_EQ(probe.exit_code, 0) << probe.err;
    for (const char* field :
         {"width=320", "height=200", "pix_fmt=\"yuv444p\"", "r_frame_rate=\"35043/500\"",
          "sample_aspect_ratio=\"5:6\"", "color_range=\"tv\"", "nb_read_frames=\"40\""}) {
        EXPECT_NE(probe.out.find(std::string(".") + field), std::string::npos) << field << "\n"
                                                                               << probe.out;
    }

    // Frame 40 through ffmpeg's BT.601 back to RGB: the colours the DAC gives, to rounding.
    auto decoded =
        run_program(FFMPEG, {"-v", "error", "-i", path("v.y4m"), "-vf", "select=eq(n\\,39)",
                             "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    ASSERT_EQ(decoded.out.size(), 3u * 64000);
    auto frame = testing_pc::read_indexed_png(path("png/frame-000040.png"));
    ASSERT_TRUE(frame);
    int worst = 0;
    std::set<int> colours;
    for (size_t i = 0; i < 64000; ++i) {
        colours.insert(frame->pixels[i]);
        for (size_t c = 0; c < 3; ++c) {
            int want = frame->palette[3 * frame->pixels[i] + c];
            int got = static_cast<uint8_t>(decoded.out[3 * i + c]);
            worst = std::max(worst, std::abs(want - got));
        }
    }
    EXPECT_GE(colours.size(), 5u) << "stars, text and background";
    EXPECT_LE(worst, 3);

    // Black is Y 16, U and V 128 in limited range; pixel (0, 0) of the first frame is black.
    const size_t planes = usual_header.size() + 6;
    EXPECT_EQ(static_cast<uint8_t>(video[planes]), 16);
    EXPECT_EQ(static_cast<uint8_t>(video[planes + 64000]), 128);
    EXPECT_EQ(static_cast<uint8_t>(video[planes + 128000]), 128);
}

TEST_F(Video, ScaleEnlargesPngAndVideoByWholeFactorsAndMarksThePixelAspect) {
    ASSERT_EQ(capture({"--frames", "30", "--from", "30", "--png", path("one")}).exit_code, 0);
    auto original = testing_pc::read_indexed_png(path("one/frame-000030.png"));
    ASSERT_TRUE(original);
    struct Case {
        std::string scale;
        int across, down;
        std::string aspect;
    };
    const Case cases[] = {
        {"5x6", 5, 6, "A1:1"},  // square pixels, 1600x1200
        {"2x2", 2, 2, "A5:6"},
        {"3x1", 3, 1, "A5:18"},
        {"1x3", 1, 3, "A5:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        std::string png = path("png-" + c.scale), y4m = path(c.scale + ".y4m");
        auto r = capture(
            {"--frames", "30", "--from", "30", "--scale", c.scale, "--png", png, "--y4m", y4m});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        int w = 320 * c.across, h = 200 * c.down;
        std::string header = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) +
                             " F70086:1000 Ip " + c.aspect + " C444 XCOLORRANGE=LIMITED\n";
        std::string video = read(y4m);
        EXPECT_TRUE(video.starts_with(header)) << video.substr(0, video.find('\n'));
        EXPECT_EQ(video.size(), header.size() + 6 + 3 * static_cast<size_t>(w * h));

        auto image = testing_pc::read_indexed_png(png + "/frame-000030.png");
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, w);
        ASSERT_EQ(image->height, h);
        EXPECT_EQ(image->palette, original->palette);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(image->pixels[static_cast<size_t>(y * w + x)],
                          original->pixels[static_cast<size_t>(y / c.down * 320 + x / c.across)])
                    << x << "," << y;
            }
        }
    }
}

TEST_F(Video, ToStdoutTheConsoleTextGoesToStderr) {
    auto r = capture({"--esc-at", "3", "--y4m", "-"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, credit);
    ASSERT_TRUE(r.out.starts_with(usual_header));
    EXPECT_EQ(r.out.size(), usual_header.size() + (3 + 64) * (6 + 3 * 64000));
    EXPECT_EQ(fs::directory_iterator(dir_.path()), fs::directory_iterator());
}

TEST_F(Video, RejectsScalesThatAreNotTwoWholeFactorsFrom1To16) {
    for (std::string bad : {"0x1", "1x0", "17x1", "1x17", "5", "5x", "x6", "5x6x7", "-1x2", "2.5x2",
                            "5X6", "+5x6", ""}) {
        auto r = capture({"--frames", "1", "--scale", bad});
        EXPECT_EQ(r.exit_code, 2) << bad;
        EXPECT_NE(r.err.find("usage: intro-capture"), std::string::npos) << bad;
    }
    EXPECT_EQ(capture({"--frames", "1", "--scale", "16x16"}).exit_code, 0);
}

TEST_F(Video, AVideoThatCannotBeWrittenExitsWith1AndLeavesNothing) {
    for (std::string target : {path("missing/v.y4m"), std::string("/dev/full")}) {
        auto r = capture({"--frames", "5", "--y4m", target});
        EXPECT_EQ(r.exit_code, 1) << target;
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    }
    EXPECT_EQ(fs::directory_iterator(dir_.path()), fs::directory_iterator());
}

}  // namespace
