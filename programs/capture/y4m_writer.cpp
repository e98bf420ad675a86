#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "dac_colour.h"
#include "frame_writer.h"
#include "output_file.h"
#include "scaled_screen.h"

namespace capture {

namespace {

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 in limited range: Y from 16 to 235, U and V from 16 to 240 around 128.
Yuv bt601(uint8_t red, uint8_t green, uint8_t blue) {
    double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v)); };
    return Yuv{byte(16 + 65.481 * r + 128.553 * g + 24.966 * b),
               byte(128 - 37.797 * r - 74.203 * g + 112.0 * b),
               byte(128 + 112.0 * r - 93.786 * g - 18.214 * b)};
}

class Y4mWriter final : public FrameWriter {
  public:
    Y4mWriter(const std::string& path, Scale scale) : file_(path, true), scaled_(scale) {
        // A scaled pixel is 5 x scale.y wide for every 6 x scale.x of its height.
        uint32_t across = 5 * scale.y;
        uint32_t down = 6 * scale.x;
        uint32_t common = std::gcd(across, down);
        std::string header = "YUV4MPEG2 W" + std::to_string(scaled_.width()) + " H" +
                             std::to_string(scaled_.height()) + " F70086:1000 Ip A" +
                             std::to_string(across / common) + ":" + std::to_string(down / common) +
                             " C444 XCOLORRANGE=LIMITED\n";
        file_.write(header.data(), header.size());
        planes_.resize(3 * static_cast<size_t>(scaled_.width()) *
                       static_cast<size_t>(scaled_.height()));
    }

    void write(const virtual_pc::Frame& frame) override {
        Yuv colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = bt601(virtual_pc::expand_component(frame.dac[3 * i]),
                               virtual_pc::expand_component(frame.dac[3 * i + 1]),
                               virtual_pc::expand_component(frame.dac[3 * i + 2]));
        }
        const uint8_t* pixels = scaled_.enlarge(frame.screen);
        const size_t count = planes_.size() / 3;
        uint8_t* y = planes_.data();
        uint8_t* u = y + count;
        uint8_t* v = u + count;
        for (size_t i = 0; i < count; ++i) {
            Yuv c = colours[pixels[i]];
            y[i] = c.y;
            u[i] = c.u;
            v[i] = c.v;
        }
        file_.write("FRAME\n", 6);
        file_.write(planes_.data(), planes_.size());
    }
    void finish() override { file_.commit(); }

  private:
    OutputFile file_;
    ScaledScreen scaled_;
    std::vector<uint8_t> planes_;  // Y, then U, then V
};

}  // namespace

std::unique_ptr<FrameWriter> make_y4m_writer(const std::string& path, Scale scale) {
    return std::make_unique<Y4mWriter>(path, scale);
}

}  // namespace capture
