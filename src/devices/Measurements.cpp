/*
 * Turns raw heart rate, indoor bike, cycling power and cadence payloads into readings. The flags
 * at the start of each payload decide which fields follow, and a Reader walks them in order, so
 * every present field must be read or skipped for the later ones to line up. Crank cadence needs
 * two messages: the caller's CrankCounter keeps the previous sample, so each sensor needs its own.
 */
#include "devices/Measurements.h"

#include <cmath>

namespace pm::devices {

namespace {

// Reads little-endian fields from a payload; a field that does not fit gives no value.
class Reader {
public:
    explicit Reader(Bytes bytes) : m_bytes(bytes) {}

    std::optional<std::uint16_t> u16()
    {
        // skip() and seek() may move past the end; the first test keeps the unsigned subtraction
        // from wrapping.
        if (m_pos > m_bytes.size() || m_bytes.size() - m_pos < 2)
            return std::nullopt;
        const auto v = std::uint16_t(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }

    std::optional<std::uint8_t> u8()
    {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        return m_bytes[m_pos++];
    }

    // Signed 16-bit power within ±4999 W; negative values read as 0.
    std::optional<int> power()
    {
        const auto raw = u16();
        if (!raw)
            return std::nullopt;
        const int value = std::int16_t(*raw);
        if (value < -kMaxPowerMagnitude || value > kMaxPowerMagnitude)
            return std::nullopt;
        return value < 0 ? 0 : value;
    }

    void skip(std::size_t count) { m_pos += count; }
    void seek(std::size_t pos) { m_pos = pos; }

private:
    Bytes m_bytes;
    std::size_t m_pos = 0;
};

// Rounds a crank cadence (0…300 rpm, always finite here) halves away from zero.
int roundedCadence(double rpm)
{
    return int(std::lround(rpm));
}

} // namespace

// Unsigned 16-bit differences survive counter wraparound: ticks 65000 to 488 are 1024 apart, one
// second, so two revolutions give 120 rpm. Equal ticks would divide by zero. The sample is stored
// even when no rpm results.
std::optional<double> CrankCounter::update(std::uint16_t revolutions, std::uint16_t ticks)
{
    std::optional<double> result;
    if (last && last->ticks != ticks && last->revolutions != revolutions) {
        const unsigned revs = std::uint16_t(revolutions - last->revolutions);
        const unsigned dt = std::uint16_t(ticks - last->ticks);
        const double rpm = double(revs) * 60.0 * 1024.0 / double(dt);
        if (rpm <= kMaxCrankRPM)
            result = rpm;
    }
    last = Sample{revolutions, ticks};
    return result;
}

std::optional<int> parseHeartRate(Bytes payload)
{
    if (payload.empty())
        return std::nullopt;
    const std::uint8_t flags = payload[0];
    // Sensor contact is supported but not detected, so the rate is dropped.
    if ((flags & 0x06) == 0x04)
        return std::nullopt;
    Reader reader(payload);
    reader.skip(1);
    if (flags & 0x01) {
        const auto v = reader.u16();
        if (!v)
            return std::nullopt;
        return int(*v);
    }
    const auto v = reader.u8();
    if (!v)
        return std::nullopt;
    return int(*v);
}

std::optional<BikeReading> parseIndoorBikeData(Bytes payload)
{
    Reader reader(payload);
    const auto flagsRead = reader.u16();
    if (!flagsRead)
        return std::nullopt;
    const unsigned flags = *flagsRead;
    BikeReading reading;
    // This bit is inverted: clear means speed is present. With flags 0x0044, speed, cadence and
    // power start at bytes 2, 4 and 6.
    if (!(flags & 0x0001)) {
        const auto speed = reader.u16();
        if (!speed)
            return std::nullopt;
        if (*speed != 0xFFFF)
            reading.speedKPH = double(*speed) / 100.0;
    }
    if (flags & 0x0002)
        reader.skip(2);
    if (flags & 0x0004) {
        const auto cadence = reader.u16();
        if (!cadence)
            return std::nullopt;
        if (*cadence <= kMaxCadenceRaw) {
            // The raw unit is half a revolution per minute: 181 gives a cadence of 91, rounded up,
            // and an rpm of 90.5.
            reading.cadence = (int(*cadence) + 1) / 2;
            reading.rpm = double(*cadence) * 0.5;
        }
    }
    if (flags & 0x0008)
        reader.skip(2);
    if (flags & 0x0010)
        reader.skip(3);
    if (flags & 0x0020)
        reader.skip(2);
    // Missing or out-of-range power leaves only `watts` empty, whereas a cut-off speed or cadence
    // rejects the whole payload.
    if (flags & 0x0040)
        reading.watts = reader.power();
    if (flags & 0x0080)
        reader.skip(2);
    if (flags & 0x0100)
        reader.skip(5);
    if (flags & 0x0200) {
        const auto heart = reader.u8();
        if (heart && *heart != 0 && *heart != 255)
            reading.heartRate = int(*heart);
    }
    return reading;
}

std::optional<BikeReading> parseCrankData(Bytes payload, bool cyclingPower, CrankCounter &counter)
{
    Reader reader(payload);
    BikeReading reading;
    if (cyclingPower) {
        const auto flagsRead = reader.u16();
        if (!flagsRead)
            return std::nullopt;
        const unsigned flags = *flagsRead;
        const auto watts = reader.power();
        if (!watts)
            return std::nullopt;
        reading.watts = watts;
        if (!(flags & 0x20))
            return reading;
        // Steps over the optional fields ahead of the crank data; flags 0x30 put it at byte 10.
        if (flags & 0x01)
            reader.skip(1);
        if (flags & 0x04)
            reader.skip(2);
        if (flags & 0x10)
            reader.skip(6);
    } else {
        if (payload.empty())
            return std::nullopt;
        const std::uint8_t flags = payload[0];
        if (!(flags & 0x02))
            return std::nullopt;
        // Wheel data, when present, take six bytes after the flags.
        reader.seek((flags & 0x01) ? 7 : 1);
    }
    const auto revolutions = reader.u16();
    const auto ticks = reader.u16();
    // A cut-off crank pair keeps any power already read and leaves the counter unchanged.
    if (!revolutions || !ticks)
        return reading;
    if (const auto rpm = counter.update(*revolutions, *ticks)) {
        reading.rpm = *rpm;
        reading.cadence = roundedCadence(*rpm);
    }
    return reading;
}

} // namespace pm::devices
