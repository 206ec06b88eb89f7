#pragma once

namespace pm::coach {

// Seconds since the machine started, counting suspend (CLOCK_BOOTTIME): the same clock in every
// process, used for design request deadlines.
double systemUptime();

} // namespace pm::coach
