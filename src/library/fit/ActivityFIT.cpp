/*
 * Encodes typed field values into the binary FIT format. Callers build field lists, RecordBuffer
 * turns each into a message and writes a kind's layout before its first use, and fileData finally
 * wraps the collected bytes with header and checksums. The buffer remembers which kinds it has
 * described, so messages must be appended in file order to one buffer. The rest are helpers
 * without state: the CRC, the conversion of coordinates and two makers of common field lists.
 */
#include "library/fit/ActivityFIT.h"

#include "ride/Numeric.h"

#include <cmath>

namespace pm {

namespace ActivityFIT {

namespace {

inline void put8(QByteArray &out, std::uint8_t v) { out.append(static_cast<char>(v)); }

// Low byte first whatever the host's byte order, as the definition messages announce.
inline void put16(QByteArray &out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

inline void put32(QByteArray &out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(b, 4);
}

// One entry for each four-bit value; crc16 looks up here instead of looping over bits.
constexpr std::uint16_t crcTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                        0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                        0x5000, 0x9C01, 0x8801, 0x4400};

} // namespace

std::optional<Message> messageFromNumber(int number)
{
    switch (number) {
    case 0: return Message::fileID;
    case 18: return Message::session;
    case 19: return Message::lap;
    case 20: return Message::record;
    case 21: return Message::event;
    case 34: return Message::activity;
    default: return std::nullopt;
    }
}

// The codes of the FIT base types; the high bit marks types of more than one byte.
std::uint8_t Value::baseType() const
{
    switch (kind) {
    case Kind::option: return 0x00;
    case Kind::u8: return 0x02;
    case Kind::u16: return 0x84;
    case Kind::s16: return 0x83;
    case Kind::u32: return 0x86;
    case Kind::s32: return 0x85;
    case Kind::serial: return 0x8C;
    case Kind::text: return 0x07;
    }
    return 0x00;
}

// Must match what appendValue writes, because a reader steps through the data by these sizes. A
// text counts its closing zero.
int Value::size() const
{
    switch (kind) {
    case Kind::option:
    case Kind::u8: return 1;
    case Kind::u16:
    case Kind::s16: return 2;
    case Kind::u32:
    case Kind::s32:
    case Kind::serial: return 4;
    case Kind::text: return static_cast<int>(text.size()) + 1;
    }
    return 1;
}

// For the u8, u16, s16 and u32 kinds, an absent or out-of-range number becomes the type's invalid
// value: a u16 of 70000 is written as 65535.
void appendValue(QByteArray &out, const Value &value)
{
    const std::int64_t n = value.number;
    switch (value.kind) {
    // Written without a look at `present` or the range, as are s32 and serial below, so callers
    // must supply a number that fits.
    case Value::Kind::option:
        put8(out, static_cast<std::uint8_t>(n));
        break;
    case Value::Kind::u8:
        put8(out, value.present && n >= 0 && n <= 0xFF ? static_cast<std::uint8_t>(n) : 0xFF);
        break;
    case Value::Kind::u16:
        put16(out, value.present && n >= 0 && n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0xFFFF);
        break;
    case Value::Kind::s16:
        put16(out, value.present && n >= -32768 && n <= 32767
                       ? static_cast<std::uint16_t>(static_cast<std::int16_t>(n))
                       : 0x7FFF);
        break;
    case Value::Kind::u32:
        put32(out, value.present && n >= 0 && n <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(n)
                                                                 : 0xFFFFFFFFu);
        break;
    case Value::Kind::s32:
        put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
        break;
    case Value::Kind::serial:
        put32(out, static_cast<std::uint32_t>(n));
        break;
    case Value::Kind::text:
        out.append(value.text);
        put8(out, 0);
        break;
    }
}

// -1 marks a message kind that has no local number yet.
RecordBuffer::RecordBuffer() { m_locals.fill(-1); }

// The first message of a kind also writes its definition: field numbers, sizes and types. Later
// ones write data only, so they must pass the same fields in the same order and with the same
// sizes, texts included.
void RecordBuffer::appendMessage(Message message, const Fields &fields)
{
    const auto global = static_cast<std::uint8_t>(message);
    int local = m_locals[global];
    if (local < 0) {
        // Local numbers are given out in order of first use. They share a byte with the 0x40 flag
        // and have four bits there, so at most 16 kinds fit.
        local = m_kinds++;
        m_locals[global] = static_cast<std::int16_t>(local);
        put8(m_bytes, static_cast<std::uint8_t>(0x40 | local));
        put8(m_bytes, 0);  // reserved
        put8(m_bytes, 0);  // little-endian
        put16(m_bytes, global);
        put8(m_bytes, static_cast<std::uint8_t>(fields.size()));
        for (const auto &[number, value] : fields) {
            put8(m_bytes, number);
            put8(m_bytes, static_cast<std::uint8_t>(value.size()));
            put8(m_bytes, value.baseType());
        }
    }
    // Without the 0x40 flag, the byte announces data laid out by that local number's definition.
    put8(m_bytes, static_cast<std::uint8_t>(local));
    for (const auto &field : fields)
        appendValue(m_bytes, field.second);
}

// Passing an earlier result as `crc` continues the checksum over further bytes. In each byte the
// low nibble goes first.
std::uint16_t crc16(const char *data, qsizetype size, std::uint16_t crc)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<std::uint8_t>(data[i]);
        // Two nibble steps of the table form give the same result as the bitwise CRC-16/ARC.
        std::uint16_t tmp = crcTable[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ crcTable[byte & 0xF];
        tmp = crcTable[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ crcTable[(byte >> 4) & 0xF];
    }
    return crc;
}

// The header's 14 bytes are 1 + 1 + 2 + 4 + 4 + 2. Its own checksum covers the first 12; the
// closing one covers the header and all records. The stored size counts the records alone.
QByteArray fileData(const QByteArray &records)
{
    QByteArray out;
    out.reserve(records.size() + 16);
    put8(out, 14);
    put8(out, 0x20);
    put16(out, 21223);
    put32(out, static_cast<std::uint32_t>(records.size()));
    out.append(".FIT", 4);
    put16(out, crc16(out));
    out.append(records);
    put16(out, crc16(out));
    return out;
}

std::optional<Position> position(double latitude, double longitude, double altitude)
{
    // Negated comparisons also refuse NaN. The altitude limits keep (altitude + 500) * 5 between 0
    // and 47500, inside 16 bits; 100 m becomes 3000.
    if (!(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)
        || !(altitude >= -500.0 && altitude <= 9000.0))
        return std::nullopt;
    constexpr double semicircles = 11930464.711111112;  // 2^31 / 180
    using numeric::Rounding;
    const auto lat = numeric::toInteger(latitude * semicircles, Rounding::nearest, std::nullopt);
    const auto lon = numeric::toInteger(longitude * semicircles, Rounding::nearest, std::nullopt);
    const auto alt = numeric::toInteger((altitude + 500.0) * 5.0, Rounding::nearest, std::nullopt);
    if (!lat || !lon || !alt)
        return std::nullopt;
    Position p;
    p.latitude = static_cast<std::int32_t>(*lat);  // |lat| ≤ 2^30
    // 180 degrees east gives 2^31, one too many for the type, so it is written as -2^31, the same
    // meridian from the west. 2147483647 goes the same way because it is the invalid value of this
    // type.
    p.longitude = *lon >= 2147483647 ? std::int32_t(-2147483647 - 1) : static_cast<std::int32_t>(*lon);
    p.altitude = static_cast<int>(*alt);
    return p;
}

Fields eventFields(std::int64_t time, int type)
{
    return {
        {253, Value::u32(time)},
        {0, Value::option(0)},
        {1, Value::option(type)},
        {3, Value::u32(0)},
        {4, Value::u8(0)},
    };
}

// Numbers the values by position: `first` 13 with nine values gives 13 to 21. Leaving out a value
// would shift all that follow, so an unknown one stays in the list as absent.
Fields numberedFields(int first, const std::vector<Value> &values)
{
    Fields fields;
    fields.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        fields.emplace_back(static_cast<std::uint8_t>(first + static_cast<int>(i)), values[i]);
    return fields;
}

} // namespace ActivityFIT

} // namespace pm
