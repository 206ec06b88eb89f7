#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

// A small strict JSON reader for the ride stream, several times faster than QJsonDocument on a
// room update: one pass over the bytes into a flat node table; strings are converted only when
// read. RFC 8259 grammar, nesting at most 64 deep; a key given twice reads as its last value.
class WireDocument
{
public:
    enum class Type : std::uint8_t { null, boolean, number, string, array, object };

    struct Node
    {
        Type type = Type::null;
        bool boolean = false;
        bool integral = false;    // a number written without fraction or exponent that fits 64 bits
        bool escaped = false;     // a string with backslash escapes
        std::uint32_t begin = 0;  // string: first byte inside the quotes
        std::uint32_t length = 0; // string: bytes inside the quotes; array/object: members
        std::uint32_t key = 0;    // member of an object: index of its key node, else 0
        std::uint32_t next = 0;   // next member of the same parent, 0 at the end
        std::uint32_t first = 0;  // array/object: first member, 0 when empty
        union {
            std::int64_t integer; // when integral
            double number = 0;    // otherwise
        };
        double value() const { return integral ? double(integer) : number; }
    };

    WireDocument() = default;
    WireDocument(const WireDocument &) = default;
    WireDocument(WireDocument &&) = default;
    WireDocument &operator=(const WireDocument &) = default;
    WireDocument &operator=(WireDocument &&) = default;
    // Hands the node table to the next document read on this thread, so that a stream of
    // messages allocates nothing.
    ~WireDocument();

    // The document, or absent when the bytes are not one JSON value.
    static std::optional<WireDocument> parse(QByteArrayView bytes);

    const Node &root() const { return m_nodes[1]; }
    const Node &node(std::uint32_t index) const { return m_nodes[index]; }
    // The member of an object under `key` (the last one when repeated); 0 when there is none.
    std::uint32_t member(const Node &object, QLatin1StringView key) const;
    QString string(const Node &node) const;

private:
    QByteArrayView m_bytes;
    std::vector<Node> m_nodes; // index 0 is unused so that 0 can mean "none"
    friend class WireParser;
};

// Typed reading of one object of a WireDocument, with the rules of the wire records: required
// keys present and not null with their JSON type, optional keys missing or null as absent,
// integers whole and within 64 bits. The first failure clears `ok`.
class WireIn
{
public:
    WireIn(const WireDocument &document, const WireDocument::Node &object) : m_doc(document), m_object(object) {}

    bool ok() const { return m_ok; }
    std::int64_t requiredInt(QLatin1StringView key);
    double requiredDouble(QLatin1StringView key);
    QString requiredString(QLatin1StringView key);
    bool requiredBool(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    std::optional<bool> optionalBool(QLatin1StringView key);
    // An optional array: its node, or absent when missing or null (a wrong type fails).
    const WireDocument::Node *optionalArray(QLatin1StringView key);
    const WireDocument &document() const { return m_doc; }
    void fail() { m_ok = false; }

private:
    const WireDocument::Node *required(QLatin1StringView key, WireDocument::Type type);
    const WireDocument::Node *optional(QLatin1StringView key, WireDocument::Type type);

    const WireDocument &m_doc;
    const WireDocument::Node &m_object;
    bool m_ok = true;
};

} // namespace pm
