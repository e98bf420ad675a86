// How the X server's Render extension, asked to scale the 320x200 picture with its nearest
// filter, shows every output pixel the same source pixel as source_of() does. The server
// samples at the centre of each output pixel through a transform in 16.16 fixed point, so
// its scale is a little off the true one and the error grows across the screen; the area is
// cut into bands, each with a transform of its own, so that no sample lands near the edge of
// a source pixel, where the server's rounding (or a GPU's) could tip it into the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host::x11 {

// Output pixels [first, end) along one axis, sampled from `offset` + scale * (u + 1/2) for the
// band's u-th pixel, in units of 1/65536 of a source pixel.
struct SampledBand {
    int first, end;
    int32_t offset;
};

struct SampledAxis {
    int32_t scale = 0;  // source pixels per output pixel, 16.16
    std::vector<SampledBand> bands;
};

// The bands for `out_size` output pixels showing `source_size` source pixels, as few as can
// be exact; none (nullopt) when more than `most_bands` would be needed.
std::optional<SampledAxis> exact_sampling(int out_size, int source_size, size_t most_bands);

// The source pixel the server takes for pixel u of a band, with the same integer arithmetic
// as pixman's nearest filter: the centre transformed with rounding, less the smallest step.
int sampled_pixel(int32_t scale, int32_t offset, int u);

}  // namespace host::x11
