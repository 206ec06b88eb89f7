// libFuzzer target for the measurement parsers: no input may crash them or yield a value outside
// the ranges the rest of the app relies on.
#include "devices/Measurements.h"

#include <cmath>
#include <cstdlib>

using namespace pm::devices;

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkReading(const std::optional<BikeReading> &r)
{
    if (!r)
        return;
    if (r->watts)
        check(*r->watts >= 0 && *r->watts <= kMaxPowerMagnitude);
    if (r->cadence)
        check(*r->cadence >= 0 && *r->cadence <= 300);
    if (r->rpm)
        check(std::isfinite(*r->rpm) && *r->rpm >= 0 && *r->rpm <= 300);
    if (r->speedKPH)
        check(std::isfinite(*r->speedKPH) && *r->speedKPH >= 0 && *r->speedKPH < 655.36);
    if (r->heartRate)
        check(*r->heartRate >= 1 && *r->heartRate <= 254);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Bytes bytes(data, size);
    if (const auto hr = parseHeartRate(bytes))
        check(*hr >= 0 && *hr <= 0xFFFF);
    checkReading(parseIndoorBikeData(bytes));
    // Feed the same bytes twice through each crank counter so cadence math runs.
    CrankCounter power, csc;
    checkReading(parseCrankData(bytes, true, power));
    checkReading(parseCrankData(bytes, true, power));
    checkReading(parseCrankData(bytes, false, csc));
    checkReading(parseCrankData(bytes, false, csc));
    return 0;
}
