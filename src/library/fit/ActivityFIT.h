#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pm {

// The byte layer of the FIT activity export: definition and data records, the file header and
// its two CRCs. Writes FIT, never reads it. Every multi-byte value is little-endian.
namespace ActivityFIT {

// The message kinds the export writes; the value is the FIT global message number.
enum class Message : std::uint8_t {
    fileID = 0,
    session = 18,
    lap = 19,
    record = 20,
    event = 21,
    activity = 34,
};

// The kind for a global message number; nothing for any other number.
std::optional<Message> messageFromNumber(int number);

// One field value. The kind fixes the FIT base type, its size and how the payload is written.
struct Value {
    enum class Kind : std::uint8_t { option, u8, u16, s16, u32, s32, serial, text };

    Kind kind = Kind::u8;
    bool present = false;      // numeric kinds: false writes the base type's invalid value
    std::int64_t number = 0;   // numeric payload
    QByteArray text;           // UTF-8 bytes of a text field, without the terminating zero

    static Value option(int v) { return {Kind::option, true, v, {}}; }
    static Value u8(std::optional<std::int64_t> v) { return numeric(Kind::u8, v); }
    static Value u16(std::optional<std::int64_t> v) { return numeric(Kind::u16, v); }
    static Value s16(std::optional<std::int64_t> v) { return numeric(Kind::s16, v); }
    static Value u32(std::optional<std::int64_t> v) { return numeric(Kind::u32, v); }
    static Value s32(std::int32_t v) { return {Kind::s32, true, v, {}}; }
    static Value serial(std::uint32_t v) { return {Kind::serial, true, v, {}}; }
    static Value textValue(const QByteArray &utf8) { return {Kind::text, true, 0, utf8}; }

    // FIT base type code written in the definition.
    std::uint8_t baseType() const;
    // Size in bytes declared in the definition (text: UTF-8 length + 1).
    int size() const;

    friend bool operator==(const Value &, const Value &) = default;

private:
    static Value numeric(Kind k, std::optional<std::int64_t> v)
    {
        return {k, v.has_value(), v.value_or(0), {}};
    }
};

using Field = std::pair<std::uint8_t, Value>;
using Fields = std::vector<Field>;

// The state of one file being written: local message numbers and the records so far.
class RecordBuffer
{
public:
    RecordBuffer();

    // Appends the message's definition on the first message of its kind, then its data record.
    void appendMessage(Message message, const Fields &fields);

    // Local message number of a kind, or -1 when the kind has not been written yet.
    int localNumber(Message message) const { return m_locals[static_cast<std::uint8_t>(message)]; }

    const QByteArray &bytes() const { return m_bytes; }
    void reserve(qsizetype bytes) { m_bytes.reserve(bytes); }

private:
    std::array<std::int16_t, 256> m_locals;
    int m_kinds = 0;
    QByteArray m_bytes;
};

// Writes one value as its field's bytes.
void appendValue(QByteArray &out, const Value &value);

// The complete file: 14-byte header with its CRC, the records, and the file CRC.
QByteArray fileData(const QByteArray &records);

// CRC-16/ARC as FIT uses it (init 0, reflected polynomial 0xA001, no final XOR).
std::uint16_t crc16(const char *data, qsizetype size, std::uint16_t crc = 0);
inline std::uint16_t crc16(const QByteArray &bytes) { return crc16(bytes.constData(), bytes.size()); }

struct Position {
    std::int32_t latitude = 0;   // semicircles
    std::int32_t longitude = 0;  // semicircles
    int altitude = 0;            // (metres + 500) × 5
    friend bool operator==(const Position &, const Position &) = default;
};

// Degrees and metres to FIT semicircles and altitude code; nothing outside the FIT ranges.
std::optional<Position> position(double latitude, double longitude, double altitude);

// The fields of a timer event at `time` (seconds since the FIT epoch) with the given event type.
Fields eventFields(std::int64_t time, int type);

// Numbers values consecutively from `first`.
Fields numberedFields(int first, const std::vector<Value> &values);

} // namespace ActivityFIT

} // namespace pm
