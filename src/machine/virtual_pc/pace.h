// How the show is paced: by the VGA's own 70.086 Hz, or by the refresh of the display it is
// shown on, as on a PC whose monitor refreshes at that rate.
//
// The VGA's pace is exact speed, but a display refreshing at another rate shows some frames
// twice or drops some (at 60 Hz one frame in seven never reaches the screen). In the display's
// pace every frame is shown exactly once, one frame for each refresh or each N on fast displays,
// and the show runs at the display's rate (at 60 Hz 14% slower).
#pragma once

namespace virtual_pc {

enum class Pace { vga, display };

// What INTRO_PACE asks for (auto, the default, when unset), in the order of its values.
enum class PaceSetting { automatic, display, vga };

struct PaceChoice {
    Pace pace = Pace::vga;
    int refreshes = 0;  // in the display's pace, the refreshes a frame is shown for; else 0
    // Where the choice is not what was asked for, a line for the user (without the program's
    // name); else null.
    const char* note = nullptr;
};

// The whole number N of refreshes that brings `refresh_hz` / N nearest the VGA's 70.086 Hz
// (60 Hz: 1, 120 Hz: 2, 144 Hz: 2, 240 Hz: 3); 0 for no refresh rate.
int refreshes_per_frame(double refresh_hz);

// The pace for a display refreshing at `refresh_hz` (0 where it does not say), as `setting`
// asks: display or vga forces one; by default the display's, where its rate divided by N lies
// within 20% of 70.086 Hz, else the VGA's. Where the display's pace is asked for but the
// display does not say when it refreshes, the VGA's, with a note saying so.
PaceChoice choose_pace(PaceSetting setting, double refresh_hz);

}  // namespace virtual_pc
