/*
 * Scans the rising thresholds in order; exactly 0.75 gives 2, not 1.
 */
#include "ui/PowerZone.h"

namespace pm::ui {

int powerZone(double ratio)
{
    for (int i = 0; i < int(zoneThresholds.size()); ++i) {
        if (ratio < zoneThresholds[i])
            return i;
    }
    return int(zoneThresholds.size());
}

} // namespace pm::ui
