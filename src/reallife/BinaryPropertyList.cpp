#include "reallife/BinaryPropertyList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>

namespace pm::bplist {

namespace {

constexpr QByteArrayView magic("bplist00");
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;

// Object kinds: the high nibble of an object's marker byte.
enum : std::uint8_t { kindInteger = 0x1, kindReal = 0x2, kindData = 0x4, kindASCII = 0x5, kindUTF16 = 0x6, kindDictionary = 0xD };

// The smallest of 1, 2, 4 and 8 bytes that holds v.
int widthFor(std::uint64_t v)
{
    return v < 0x100 ? 1 : v < 0x10000 ? 2 : v < 0x100000000 ? 4 : 8;
}

void appendBigEndian(QByteArray &out, std::uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Integers of 1, 2 and 4 bytes are unsigned; negative values take the signed 8-byte form.
void appendInteger(QByteArray &out, std::int64_t v)
{
    const int width = v < 0 ? 8 : widthFor(std::uint64_t(v));
    out.append(char((kindInteger << 4) | std::countr_zero(unsigned(width))));
    appendBigEndian(out, std::uint64_t(v), width);
}

// A marker with its count: in the low nibble below 15, else as an integer object that follows.
void appendMarker(QByteArray &out, std::uint8_t kind, std::uint64_t count)
{
    if (count < 15) {
        out.append(char((kind << 4) | count));
    } else {
        out.append(char((kind << 4) | 0x0f));
        appendInteger(out, std::int64_t(count));
    }
}

void appendString(QByteArray &out, const QString &s)
{
    const bool ascii = std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendMarker(out, kindASCII, std::uint64_t(s.size()));
        out.append(s.toLatin1());
        return;
    }
    appendMarker(out, kindUTF16, std::uint64_t(s.size()));
    for (QChar c : s)
        appendBigEndian(out, c.unicode(), 2);
}

void appendValue(QByteArray &out, const Value &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        appendInteger(out, *i);
    } else if (const auto *r = std::get_if<double>(&value)) {
        out.append(char((kindReal << 4) | 3));
        appendBigEndian(out, std::bit_cast<std::uint64_t>(*r), 8);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        appendString(out, *s);
    } else {
        const QByteArray &data = std::get<QByteArray>(value);
        appendMarker(out, kindData, std::uint64_t(data.size()));
        out.append(data);
    }
}

// The reader over one property list. Every position it hands out lies inside the object area,
// bytes [headerSize, m_tableOffset).
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    std::optional<Dictionary> read(std::size_t maxEntries)
    {
        if (!readTrailer() || !checkOffsets())
            return std::nullopt;
        const auto top = header(m_top);
        if (!top || top->kind != kindDictionary || top->count > maxEntries)
            return std::nullopt;
        Dictionary entries;
        entries.reserve(size_t(top->count));
        QSet<QString> seen;
        for (std::uint64_t k = 0; k < top->count; ++k) {
            const std::uint64_t keyRef = bigEndian(top->payload + qsizetype(k) * m_refSize, m_refSize);
            const std::uint64_t valueRef = bigEndian(top->payload + qsizetype(top->count + k) * m_refSize, m_refSize);
            auto key = scalar(keyRef);
            auto value = scalar(valueRef);
            if (!key || !value || !std::holds_alternative<QString>(*key))
                return std::nullopt;
            QString name = std::get<QString>(*key);
            if (seen.contains(name))
                return std::nullopt;
            seen.insert(name);
            entries.emplace_back(std::move(name), std::move(*value));
        }
        return entries;
    }

private:
    struct Header {
        std::uint8_t kind;
        std::uint8_t low;
        std::uint64_t count; // element count of a sized object
        qsizetype payload;   // position of the first byte after the marker (and its count)
    };

    std::uint64_t bigEndian(qsizetype at, int width) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | std::uint8_t(m_bytes[at + i]);
        return v;
    }

    bool readTrailer()
    {
        const qsizetype size = m_bytes.size();
        // The header, at least one object byte, one offset byte and the trailer.
        if (size < headerSize + 2 + trailerSize || m_bytes.first(headerSize) != magic)
            return false;
        const qsizetype t = size - trailerSize;
        m_offsetSize = std::uint8_t(m_bytes[t + 6]);
        m_refSize = std::uint8_t(m_bytes[t + 7]);
        m_count = bigEndian(t + 8, 8);
        m_top = bigEndian(t + 16, 8);
        const std::uint64_t tableOffset = bigEndian(t + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        if (m_count < 1 || m_top >= m_count)
            return false;
        // The object count must fit a reference of the stated width.
        if (m_refSize < 8 && m_count >= (std::uint64_t(1) << (8 * m_refSize)))
            return false;
        // The objects lie between the header and the offset table, which ends at the trailer.
        if (tableOffset <= std::uint64_t(headerSize) || tableOffset >= std::uint64_t(t))
            return false;
        if (m_count > std::uint64_t(t) || tableOffset + m_count * m_offsetSize != std::uint64_t(t))
            return false;
        m_tableOffset = qsizetype(tableOffset);
        return true;
    }

    // Every entry of the offset table points into the object area.
    bool checkOffsets() const
    {
        for (std::uint64_t i = 0; i < m_count; ++i) {
            const std::uint64_t offset = offsetOf(i);
            if (offset < std::uint64_t(headerSize) || offset >= std::uint64_t(m_tableOffset))
                return false;
        }
        return true;
    }

    std::uint64_t offsetOf(std::uint64_t index) const
    {
        return bigEndian(m_tableOffset + qsizetype(index) * m_offsetSize, m_offsetSize);
    }

    // The object's marker, count and payload position, with the payload checked to end inside
    // the object area. Integers and reals carry their width in the low nibble instead of a count.
    std::optional<Header> header(std::uint64_t index) const
    {
        if (index >= m_count)
            return std::nullopt;
        const qsizetype at = qsizetype(offsetOf(index));
        const std::uint8_t marker = std::uint8_t(m_bytes[at]);
        Header h{std::uint8_t(marker >> 4), std::uint8_t(marker & 0x0f), 0, at + 1};
        const qsizetype room = m_tableOffset - h.payload;
        switch (h.kind) {
        case kindInteger:
        case kindReal: {
            const int width = 1 << h.low;
            if (h.low > 3 || width > room)
                return std::nullopt;
            return h;
        }
        case kindData:
        case kindASCII:
        case kindUTF16:
        case kindDictionary:
            break;
        default:
            return std::nullopt;
        }
        h.count = h.low;
        if (h.low == 0x0f) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (room < 1)
                return std::nullopt;
            const std::uint8_t countMarker = std::uint8_t(m_bytes[h.payload]);
            const int width = 1 << (countMarker & 0x0f);
            if ((countMarker >> 4) != kindInteger || (countMarker & 0x0f) > 3 || 1 + width > room)
                return std::nullopt;
            h.count = bigEndian(h.payload + 1, width);
            h.payload += 1 + width;
        }
        const std::uint64_t left = std::uint64_t(m_tableOffset - h.payload);
        const std::uint64_t unit = h.kind == kindUTF16 ? 2 : h.kind == kindDictionary ? 2 * m_refSize : 1;
        if (h.count > left || h.count * unit > left)
            return std::nullopt;
        return h;
    }

    // A non-container value. Each object is decoded once, so many references to one large
    // object cost no more memory than the object itself.
    std::optional<Value> scalar(std::uint64_t index)
    {
        if (const auto it = m_decoded.constFind(index); it != m_decoded.cend())
            return *it;
        const auto h = header(index);
        if (!h)
            return std::nullopt;
        std::optional<Value> value;
        switch (h->kind) {
        case kindInteger:
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16-byte integers are refused.
            value = std::int64_t(bigEndian(h->payload, 1 << h->low));
            break;
        case kindReal:
            if (h->low == 2)
                value = double(std::bit_cast<float>(std::uint32_t(bigEndian(h->payload, 4))));
            else if (h->low == 3)
                value = std::bit_cast<double>(bigEndian(h->payload, 8));
            break;
        case kindData:
            value = QByteArray(m_bytes.data() + h->payload, qsizetype(h->count));
            break;
        case kindASCII:
            value = ascii(h->payload, qsizetype(h->count));
            break;
        case kindUTF16:
            value = utf16(h->payload, qsizetype(h->count));
            break;
        default:
            // A container below the top, including a reference back to the top itself.
            break;
        }
        if (value)
            m_decoded.insert(index, *value);
        return value;
    }

    std::optional<Value> ascii(qsizetype at, qsizetype count) const
    {
        const QByteArrayView bytes = m_bytes.sliced(at, count);
        if (!std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; }))
            return std::nullopt;
        return QString::fromLatin1(bytes);
    }

    // Big-endian UTF-16; a lone or reversed surrogate is refused.
    std::optional<Value> utf16(qsizetype at, qsizetype count) const
    {
        QString s(count, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        for (qsizetype i = 0; i < count; ++i)
            out[i] = char16_t(bigEndian(at + 2 * i, 2));
        for (qsizetype i = 0; i < count; ++i) {
            if (QChar::isHighSurrogate(out[i])) {
                if (i + 1 == count || !QChar::isLowSurrogate(out[i + 1]))
                    return std::nullopt;
                ++i;
            } else if (QChar::isLowSurrogate(out[i])) {
                return std::nullopt;
            }
        }
        return s;
    }

    QByteArrayView m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    qsizetype m_tableOffset = 0;
    QHash<std::uint64_t, Value> m_decoded;
};

} // namespace

QByteArray write(const Dictionary &top)
{
    const std::uint64_t count = 1 + 2 * std::uint64_t(top.size());
    const int refSize = widthFor(count);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(size_t(count));
    QByteArray out(magic.data(), magic.size());

    offsets.push_back(std::uint64_t(out.size()));
    appendMarker(out, kindDictionary, top.size());
    for (std::uint64_t k = 0; k < top.size(); ++k)
        appendBigEndian(out, 1 + k, refSize);
    for (std::uint64_t k = 0; k < top.size(); ++k)
        appendBigEndian(out, 1 + top.size() + k, refSize);
    for (const auto &entry : top) {
        offsets.push_back(std::uint64_t(out.size()));
        appendString(out, entry.first);
    }
    for (const auto &entry : top) {
        offsets.push_back(std::uint64_t(out.size()));
        appendValue(out, entry.second);
    }

    const std::uint64_t tableOffset = std::uint64_t(out.size());
    const int offsetSize = widthFor(tableOffset);
    for (std::uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

std::optional<Dictionary> read(QByteArrayView bytes, std::size_t maxEntries)
{
    return Reader(bytes).read(maxEntries);
}

} // namespace pm::bplist
