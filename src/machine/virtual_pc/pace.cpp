#include "pace.h"

#include <cmath>

#include "vga_timing.h"

namespace virtual_pc {

namespace {

constexpr double fit = 0.2;  // how far from the VGA's rate the display's pace may lie

}  // namespace

int refreshes_per_frame(double refresh_hz) {
    if (!(refresh_hz > 0)) return 0;
    int best = 1;
    for (int n = 2; refresh_hz / n > vga_frame_rate / 2; ++n) {
        if (std::fabs(refresh_hz / n - vga_frame_rate) <
            std::fabs(refresh_hz / best - vga_frame_rate)) {
            best = n;
        }
    }
    return best;
}

PaceChoice choose_pace(PaceSetting setting, double refresh_hz) {
    int n = refreshes_per_frame(refresh_hz);
    PaceChoice display{Pace::display, n};
    PaceChoice vga{Pace::vga, 0};
    switch (setting) {
        case PaceSetting::vga:
            return vga;
        case PaceSetting::display:
            if (n > 0) return display;
            vga.note =
                "INTRO_PACE is 'display', but the display does not say when it refreshes; "
                "paced by the VGA's 70.086 Hz";
            return vga;
        case PaceSetting::automatic:
            break;
    }
    if (n > 0 && std::fabs(refresh_hz / n - vga_frame_rate) <= fit * vga_frame_rate) return display;
    return vga;
}

}  // namespace virtual_pc
