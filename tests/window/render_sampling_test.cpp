// The X server's scaling through Render, sampled as the intro's own scaler samples.
#include <gtest/gtest.h>

#include <utility>

#include "picture_scaler.h"
#include "render_sampling.h"

namespace {

// The X server's nearest filter, through each band's transform, takes for every output pixel
// the source pixel that our own scaler shows there, and would still with its sample moved by
// half the margin kept from the pixels' edges (a GPU's rounding). The usual screens take one
// band each way; every size up to 2048 pixels can be sampled so in at most 16 bands (beyond,
// where the source pixels' edges lie too close to the centres of some output pixels, the
// intro scales the picture itself).
TEST(RenderSampling, TheServerShowsEveryOutputPixelAsOurScalerDoes) {
    for (int source : {320, 200}) {
        for (int out = 1; out <= 4000; ++out) {
            auto axis = host::x11::exact_sampling(out, source, 16);
            if (!axis) {
                ASSERT_GT(out, 2048) << "no bands for " << out << " pixels of " << source;
                continue;
            }
            ASSERT_EQ(axis->bands.front().first, 0);
            ASSERT_EQ(axis->bands.back().end, out);
            for (size_t b = 0; b < axis->bands.size(); ++b) {
                const auto& band = axis->bands[b];
                if (b > 0) {
                    ASSERT_EQ(band.first, axis->bands[b - 1].end);
                }
                for (int x = band.first; x < band.end; ++x) {
                    int expected = host::desktop::source_of(x, out, source);
                    for (int nudge : {-8, 0, 8}) {
                        ASSERT_EQ(host::x11::sampled_pixel(axis->scale, band.offset + nudge,
                                                           x - band.first),
                                  expected)
                            << "pixel " << x << " of " << out << ", nudged " << nudge;
                    }
                }
            }
        }
    }
    for (auto [w, h] :
         {std::pair{640, 480}, {800, 600}, {1440, 1080}, {1280, 960}, {1920, 1440}, {2880, 2160}}) {
        EXPECT_EQ(host::x11::exact_sampling(w, 320, 16)->bands.size(), 1u) << w;
        EXPECT_EQ(host::x11::exact_sampling(h, 200, 16)->bands.size(), 1u) << h;
    }
    EXPECT_FALSE(host::x11::exact_sampling(999, 320, 2));  // 4 bands needed
}

}  // namespace
