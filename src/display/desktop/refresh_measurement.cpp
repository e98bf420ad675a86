/*
 * Judges by the median, which a minority of instant returns cannot drag down to zero.
 */
#include "refresh_measurement.h"

#include <algorithm>

namespace host::desktop {

double measured_refresh_rate(double quickest_unpaced_ms, std::vector<double> paced_ms) {
    if (paced_ms.empty()) return 0;
    std::sort(paced_ms.begin(), paced_ms.end());
    double paced = paced_ms[paced_ms.size() / 2];
    // With 5 ms unpaced, a median of 8 gives 0 and one of 16 gives 62.5 Hz.
    if (paced < 1 || paced < 2 * quickest_unpaced_ms) return 0;
    return 1000 / paced;
}

}  // namespace host::desktop
