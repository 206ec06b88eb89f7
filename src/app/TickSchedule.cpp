#include "app/TickSchedule.h"

#include "ride/Numeric.h"

#include <algorithm>

namespace pm::app {

int TickSchedule::delayAfter(double now)
{
    // The next tick takes the grid point after the one given out last, or, when the loop fell
    // a whole step or more behind, the first point after now.
    const std::int64_t current = numeric::floored((now - m_start) / m_step);
    m_index = std::max(m_index + 1, current + 1);
    double due = m_start + double(m_index) * m_step;
    if (!(due - now <= 1.5 * m_step)) {
        // The clock stood still or went back: count the grid afresh from now.
        m_start = now;
        m_index = 1;
        due = now + m_step;
    }
    return numeric::roundedInt(std::max(0.0, (due - now) * 1000.0));
}

} // namespace pm::app
