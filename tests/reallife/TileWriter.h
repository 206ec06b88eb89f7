/*
 * Encodes vector tiles from the inside out: Message appends the basic protobuf forms, feature()
 * packs tags and geometry, Layer adds the key and value tables, and tile() joins the layers. Each
 * level is finished before the next embeds it, because protobuf puts the length ahead of the
 * content. Nothing is validated, so odd tiles can be written too.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// A small protobuf writer for hand-made vector tiles in tests.
namespace tilewriter {

struct Message {
    QByteArray bytes;

    Message &varint(std::uint64_t v)
    {
        // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes
        // AC 02. Testing at the end makes zero still write one byte.
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            if (v)
                b |= 0x80;
            bytes.append(char(b));
        } while (v);
        return *this;
    }
    Message &key(std::uint64_t field, int wire) { return varint((field << 3) | std::uint64_t(wire)); }
    Message &number(std::uint64_t field, std::uint64_t v) { return key(field, 0).varint(v); }
    Message &data(std::uint64_t field, const QByteArray &d)
    {
        key(field, 2).varint(std::uint64_t(d.size()));
        bytes += d;
        return *this;
    }
    Message &fixed(std::uint64_t field, std::uint64_t v, int size)
    {
        // Wire type 1 means eight bytes and 5 means four, so size has to be 8 or 4. The bytes go
        // out lowest first on any host.
        key(field, size == 8 ? 1 : 5);
        for (int i = 0; i < size; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

// Keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The result is cut to 32
// bits.
inline std::uint32_t zig(std::int64_t v) { return std::uint32_t((v << 1) ^ (v >> 63)); }

inline QByteArray packed(const std::vector<std::uint64_t> &values)
{
    Message m;
    for (auto v : values)
        m.varint(v);
    return m.bytes;
}

inline QByteArray stringValue(const QByteArray &text) { return Message().data(1, text).bytes; }

// Tags alternate between an index into the layer's keys and one into its values. A negative type
// leaves the type field out.
inline QByteArray feature(std::int64_t type, const std::vector<std::uint64_t> &tags, const std::vector<std::uint64_t> &geometry)
{
    Message m;
    m.number(1, 1);
    if (!tags.empty())
        m.data(2, packed(tags));
    if (type >= 0)
        m.number(3, std::uint64_t(type));
    m.data(4, packed(geometry));
    return m.bytes;
}

// MoveTo/LineTo of count points, then the zigzag pairs.
inline std::uint64_t command(int id, std::uint64_t count) { return (count << 3) | std::uint64_t(id); }

struct Layer {
    QByteArray name;
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values; // encoded Value messages
    std::vector<QByteArray> features;
    std::int64_t extent = 4096; // negative: no extent field

    QByteArray bytes() const
    {
        Message m;
        m.number(15, 2);
        m.data(1, name);
        for (const auto &f : features)
            m.data(2, f);
        // Tags refer to keys and values by position, so both tables are written in list order.
        for (const auto &k : keys)
            m.data(3, k);
        for (const auto &v : values)
            m.data(4, v);
        if (extent >= 0)
            m.number(5, std::uint64_t(extent));
        return m.bytes;
    }
};

inline QByteArray tile(std::initializer_list<Layer> layers)
{
    Message m;
    for (const auto &l : layers)
        m.data(3, l.bytes());
    return m.bytes;
}

} // namespace tilewriter
