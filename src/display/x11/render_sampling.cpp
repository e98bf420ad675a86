#include "render_sampling.h"

#include <cmath>
#include <numeric>

#include "picture_scaler.h"

namespace host::x11 {

namespace {

constexpr int64_t one = 65536;  // a source pixel in 16.16 fixed point
// How far from a source pixel's edge every sample must stay, in fixed-point units: past the
// server's own rounding (under one unit) and a GPU's float arithmetic (a unit or two).
constexpr int64_t margin = 16;

// Twice the exact fixed-point source coordinate of the centre of pixel u of a band.
int64_t doubled_centre(int32_t scale, int32_t offset, int u) {
    return int64_t{scale} * (2 * int64_t{u} + 1) + 2 * int64_t{offset};
}

bool samples_clear(int32_t scale, int32_t offset, int u, int source) {
    int64_t at = doubled_centre(scale, offset, u);
    int64_t edge = 2 * one * source;
    return at >= edge + 2 * margin && at <= edge + 2 * one - 2 * margin;
}

}  // namespace

int sampled_pixel(int32_t scale, int32_t offset, int u) {
    // pixman: v = (scale * (u + 1/2) * 65536 + 0x8000) >> 16, plus offset, less 1, floored.
    int64_t centre = int64_t{scale} * u + (int64_t{scale} + 1) / 2 + offset - 1;
    return static_cast<int>(centre >= 0 ? centre / one : -((-centre + one - 1) / one));
}

std::optional<SampledAxis> exact_sampling(int out_size, int source_size, size_t most_bands) {
    if (out_size <= 0 || source_size <= 0) return std::nullopt;
    SampledAxis axis;
    axis.scale = static_cast<int32_t>((int64_t{source_size} * one + out_size / 2) / out_size);
    // The true centres, (2 out + 1) * source_size / (2 out_size), are whole multiples of
    // 1 / steps; half a step above them they stay farthest from every edge.
    int64_t steps = 2 * int64_t{out_size} / std::gcd(int64_t{source_size}, 2 * int64_t{out_size});
    for (int first = 0; first < out_size;) {
        if (axis.bands.size() == most_bands) return std::nullopt;
        double centre =
            (double(2 * first + 1) * source_size / (2.0 * out_size) + 0.5 / double(steps)) * one;
        auto offset = static_cast<int32_t>(std::llround(centre - axis.scale / 2.0));
        int end = first;
        while (end < out_size && samples_clear(axis.scale, offset, end - first,
                                               desktop::source_of(end, out_size, source_size)))
            ++end;
        if (end == first) return std::nullopt;
        axis.bands.push_back(SampledBand{first, end, offset});
        first = end;
    }
    return axis;
}

}  // namespace host::x11
