/*
 * Reads the boot clock as fractional seconds, falling back to the monotonic clock on failure.
 */
#include "coach/Uptime.h"

#include <time.h>

namespace pm::coach {

double systemUptime()
{
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace pm::coach
