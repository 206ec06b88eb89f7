#pragma once

// The system uptime in seconds, a monotonic clock that also counts time asleep. Injectable so
// that tests can step time by hand.

namespace pm::devices {

class UptimeClock {
public:
    virtual ~UptimeClock() = default;
    virtual double now() const = 0;
};

// CLOCK_BOOTTIME.
class SystemUptimeClock final : public UptimeClock {
public:
    double now() const override;
    static SystemUptimeClock &instance();
};

} // namespace pm::devices
