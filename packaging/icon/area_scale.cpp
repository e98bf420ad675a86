#include "area_scale.h"

#include <algorithm>
#include <cmath>

namespace icon {

namespace {

struct Tap {
    uint32_t index;  // of the source column or row
    double weight;
};

// For each of `count` result pixels across `length` source pixels from `start`: the source
// pixels it covers and their shares, the shares adding up to 1.
std::vector<std::vector<Tap>> taps(uint32_t start, uint32_t length, uint32_t count) {
    std::vector<std::vector<Tap>> result(count);
    const double step = static_cast<double>(length) / count;
    for (uint32_t i = 0; i < count; ++i) {
        const double from = i * step;
        const double to = from + step;
        for (auto s = static_cast<uint32_t>(from); s < length && s < to; ++s) {
            const double covered = std::min<double>(s + 1, to) - std::max<double>(s, from);
            if (covered > 0) result[i].push_back({start + s, covered / step});
        }
    }
    return result;
}

}  // namespace

RgbImage scale_area(const RgbImage& source, Area area, uint32_t width, uint32_t height) {
    const auto across = taps(area.x, area.width, width);
    const auto down = taps(area.y, area.height, height);

    // Across first, into one row of sums per source row of the area.
    std::vector<double> rows(static_cast<size_t>(area.height) * width * 3);
    for (uint32_t r = 0; r < area.height; ++r) {
        const uint8_t* in = &source.rgb[(static_cast<size_t>(area.y) + r) * source.width * 3];
        double* out = &rows[static_cast<size_t>(r) * width * 3];
        for (uint32_t c = 0; c < width; ++c) {
            for (const Tap& tap : across[c]) {
                for (uint32_t k = 0; k < 3; ++k)
                    out[3 * c + k] += tap.weight * in[3 * tap.index + k];
            }
        }
    }

    RgbImage result{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (uint32_t r = 0; r < height; ++r) {
        for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i) {
            double sum = 0;
            for (const Tap& tap : down[r]) {
                sum += tap.weight * rows[static_cast<size_t>(tap.index - area.y) * width * 3 + i];
            }
            result.rgb[static_cast<size_t>(r) * width * 3 + i] =
                static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return result;
}

}  // namespace icon
