/*
 * Reads the kernel's boot-time clock as seconds in a double, through one process-wide instance
 * built on first use.
 */
#include "devices/UptimeClock.h"

#include <time.h>

namespace pm::devices {

double SystemUptimeClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

SystemUptimeClock &SystemUptimeClock::instance()
{
    static SystemUptimeClock clock;
    return clock;
}

} // namespace pm::devices
