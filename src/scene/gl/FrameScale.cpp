/*
 * Collects the times between frame beginnings that count and turns the median of every 12 into at
 * most one step, then starts over with an empty list.
 */
#include "scene/gl/FrameScale.h"

#include <algorithm>
#include <cmath>

namespace pm {

FrameScale::FrameScale(double low, double high) : m_low(std::min(low, high)), m_high(high), m_scale(high) {}

bool FrameScale::frameBegins(double seconds, bool asked)
{
    const double gap = m_last < 0 ? -1 : seconds - m_last;
    m_last = seconds;
    if (gap < 0 || (!asked && gap >= faster) || m_low == m_high)
        return false;
    m_times.push_back(gap);
    if (int(m_times.size()) < window)
        return false;
    std::nth_element(m_times.begin(), m_times.begin() + window / 2, m_times.end());
    const double median = m_times[window / 2];
    m_times.clear();
    // With limits 0.5 and 1, a median of 0.05 s at scale 1 gives 11/12; one of 0.02 s stays at 1
    // and reports no change.
    const double next = median > slower ? std::max(m_low, m_scale - step) : median < faster ? std::min(m_high, m_scale + step) : m_scale;
    if (std::abs(next - m_scale) < 1e-9)
        return false;
    m_scale = next;
    return true;
}

} // namespace pm
