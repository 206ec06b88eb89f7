#pragma once

// Readers for the four standard Bluetooth LE measurement records the app uses: Heart Rate
// Measurement, Indoor Bike Data, Cycling Power Measurement and CSC Measurement. Plain C++ with no
// Qt dependency so the fuzz harness can build them on their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pm::devices {

using Bytes = std::span<const std::uint8_t>;

// One reading taken from Indoor Bike Data or crank data; every field may be absent.
struct BikeReading {
    std::optional<int> watts;
    std::optional<int> cadence;      // whole crank revolutions per minute
    std::optional<double> speedKPH;
    std::optional<int> heartRate;
    std::optional<double> rpm;       // cadence before rounding

    bool operator==(const BikeReading &) const = default;
};

// Previous Cumulative Crank Revolutions and Last Crank Event Time (1/1024 s) of one sensor.
struct CrankCounter {
    struct Sample {
        std::uint16_t revolutions = 0;
        std::uint16_t ticks = 0;
        bool operator==(const Sample &) const = default;
    };
    std::optional<Sample> last;

    // Cadence in rpm from the previous sample to this one; stores this one as `last`.
    std::optional<double> update(std::uint16_t revolutions, std::uint16_t ticks);
};

// Highest cadence a crank counter reports (rpm) and the power range a power field accepts.
inline constexpr double kMaxCrankRPM = 300.0;
inline constexpr int kMaxPowerMagnitude = 4999;
inline constexpr int kMaxCadenceRaw = 599;

std::optional<int> parseHeartRate(Bytes payload);
std::optional<BikeReading> parseIndoorBikeData(Bytes payload);
// A Cycling Power Measurement when `cyclingPower` is set, a CSC Measurement otherwise.
std::optional<BikeReading> parseCrankData(Bytes payload, bool cyclingPower, CrankCounter &counter);

} // namespace pm::devices
