/*
 * Joins CLOCK_BOOTTIME's seconds and nanoseconds into one double, in seconds.
 */
#include "app/Clock.h"

#include <time.h>

namespace pm::app {

double BootClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace pm::app
