// Whether a window's present waits for the display's refresh, and at what rate, measured.
#pragma once

#include <vector>

namespace host::desktop {

// Whether showing a frame waits for the display's refresh, from how long a few shows of the
// black screen took: the quickest without the wait, and each of a few with it (the first one
// or two may return at once, queued for later refreshes). They wait where the median with the
// wait took at least 1 ms and twice the quickest without (without a GPU, drawing alone can take
// a good part of a refresh); then the display's rate is the one of that median, in Hz. Else 0.
double measured_refresh_rate(double quickest_unpaced_ms, std::vector<double> paced_ms);

}  // namespace host::desktop
