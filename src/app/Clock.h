#pragma once

// Seconds of system uptime for the ride loop and everything it compares with. The production
// clock counts time spent in suspend, so a sleep of the computer reads as a gap.
namespace pm::app {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// clock_gettime(CLOCK_BOOTTIME) in seconds.
class BootClock final : public Clock
{
public:
    double now() const override;
};

// A clock that moves only when told; for tests and for preview renderers.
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
