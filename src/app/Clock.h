#pragma once

#include "devices/UptimeClock.h"

// Seconds of system uptime for the ride loop and everything it compares with: the same clock
// that stamps the arrival of Bluetooth readings. In production CLOCK_BOOTTIME, which counts time
// spent in suspend, so a sleep of the computer reads as a gap.
namespace pm::app {

using Clock = pm::devices::UptimeClock;

// A clock that moves only when told; for tests and preview renderers.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(double start = 1000.0) : m_now(start) {}
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};

} // namespace pm::app
