/*
 * Supplies a clock that stands still until a test moves t.
 */
#pragma once

#include "devices/UptimeClock.h"

namespace pm::devices::test {

class ManualClock final : public UptimeClock {
public:
    double t = 1000.0;
    double now() const override { return t; }
};

} // namespace pm::devices::test
