/*
 * Parses JSON bytes in one recursive descent into a flat table of nodes linked by index, then
 * reads typed fields out of one object at a time. The parser only checks strings and notes where
 * they lie; their text is decoded on request from the original bytes, which must therefore outlive
 * the document. Index 0 means failure to the parser and "none" to the lookups. A field reader that
 * fails clears a shared flag and returns a neutral value, so a caller can read several fields and
 * check the flag once. Node tables are recycled through one spare per thread.
 */
#include "online/WireReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <cmath>

namespace pm {

namespace {

// A decimal number of at most 15 significant digits and a power of ten up to 22 either way is
// exactly the product or quotient of two exact doubles, so one operation rounds it correctly
// (the library's reader is far slower on this platform). Absent for anything else.
std::optional<double> fastDecimal(const char *first, const char *last)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *p = first;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    // Leading zeros are not counted: 0.05 has one digit, mantissa 5 and exponent -2. A very long
    // whole part can wrap the mantissa, but its digit count then makes the check below refuse it.
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
        if (digits > 0 || *p != '0')
            ++digits;
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    }
    if (p < last && *p == '.') {
        for (++p; p < last && *p >= '0' && *p <= '9'; ++p) {
            if (digits > 0 || *p != '0')
                ++digits;
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
            --exponent;
            if (digits > 15)
                return std::nullopt;
        }
    }
    if (p != last || digits > 15 || exponent < -22)
        return std::nullopt; // an exponent part, or too many digits
    // 12.5 arrives as mantissa 125 and exponent -1, so 125 / 10 gives 12.5.
    double value = double(mantissa) / powers[-exponent];
    return negative ? -value : value;
}

} // namespace

// A parsing method starts at the cursor `at` and moves it past what it accepts. On failure the
// cursor stays wherever it stopped, because one failure ends the whole parse.
class WireParser
{
public:
    WireParser(QByteArrayView bytes, std::vector<WireDocument::Node> &nodes) : s(bytes), nodes(nodes) {}

    bool document()
    {
        skipSpace();
        if (value(0) == 0)
            return false;
        // Only white space may follow the value, so "1 2" is refused.
        skipSpace();
        return at == s.size();
    }

private:
    using Node = WireDocument::Node;
    using Type = WireDocument::Type;
    static constexpr int maxDepth = 64;

    QByteArrayView s;
    std::vector<Node> &nodes;
    qsizetype at = 0;

    // Past the end this gives a zero byte, which matches no token, so the grammar checks need no
    // bounds test of their own.
    char peek() const { return at < s.size() ? s[at] : '\0'; }
    void skipSpace()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    bool literal(const char *word)
    {
        for (const char *c = word; *c; ++c, ++at)
            if (peek() != *c)
                return false;
        return true;
    }
    // Appending can move the table, so callers keep the returned index, not a reference, across
    // further parsing.
    std::uint32_t add(Node node)
    {
        nodes.push_back(node);
        return std::uint32_t(nodes.size() - 1);
    }

    // One value; its node index, 0 on failure.
    std::uint32_t value(int depth)
    {
        // The root has depth 0, so anything inside 64 enclosing containers is refused, a scalar
        // included. This bounds the recursion on hostile nesting.
        if (depth >= maxDepth)
            return 0;
        Node n;
        switch (peek()) {
        case '{': return container(depth, Type::object);
        case '[': return container(depth, Type::array);
        case '"': return string();
        case 't':
            n.type = Type::boolean;
            n.boolean = true;
            return literal("true") ? add(n) : 0;
        case 'f':
            n.type = Type::boolean;
            return literal("false") ? add(n) : 0;
        case 'n': return literal("null") ? add(n) : 0;
        default: return number();
        }
    }

    std::uint32_t string()
    {
        ++at; // the opening quote
        Node n;
        n.type = Type::string;
        n.begin = std::uint32_t(at);
        while (true) {
            if (at >= s.size())
                return 0;
            const auto c = static_cast<unsigned char>(s[at]);
            if (c == '"')
                break;
            if (c < 0x20)
                return 0;
            // Escapes are checked here but not decoded. The cursor ends on the last byte of the
            // escape and the shared step below moves past it, so an escaped quote does not close
            // the string.
            if (c == '\\') {
                n.escaped = true;
                ++at;
                const char e = peek();
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        const char h = at + i < s.size() ? s[at + i] : '\0';
                        if (!std::isxdigit(static_cast<unsigned char>(h)))
                            return 0;
                    }
                    at += 4;
                } else if (!(e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't')) {
                    return 0;
                }
            }
            ++at;
        }
        n.length = std::uint32_t(at - n.begin);
        ++at; // the closing quote
        return add(n);
    }

    std::uint32_t number()
    {
        const qsizetype start = at;
        if (peek() == '-')
            ++at;
        // A leading zero stands alone: in 012 the number ends after the 0, and the caller then
        // refuses the 1.
        if (peek() == '0') {
            ++at;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++at;
        } else {
            return 0;
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++at;
            if (!(peek() >= '0' && peek() <= '9'))
                return 0;
            while (peek() >= '0' && peek() <= '9')
                ++at;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++at;
            if (peek() == '+' || peek() == '-')
                ++at;
            if (!(peek() >= '0' && peek() <= '9'))
                return 0;
            while (peek() >= '0' && peek() <= '9')
                ++at;
        }
        const char *first = s.data() + start;
        const char *last = s.data() + at;
        Node n;
        n.type = Type::number;
        // Whole numbers stay exact as 64-bit integers. One that does not fit, such as
        // 9223372036854775808, falls through and is stored as a double.
        if (integral) {
            std::int64_t v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec == std::errc() && r.ptr == last) {
                n.integral = true;
                n.integer = v;
                return add(n);
            }
        }
        if (const auto fast = fastDecimal(first, last)) {
            n.number = *fast;
            return add(n);
        }
        const auto r = std::from_chars(first, last, n.number);
        if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return 0;
        // The text is still valid JSON, so the document stands. NaN later fails both the
        // whole-number comparison in requiredInt and the finite test in requiredDouble.
        if (r.ec == std::errc::result_out_of_range)
            n.number = std::numeric_limits<double>::quiet_NaN(); // beyond a double: no key reads it
        return add(n);
    }

    std::uint32_t container(int depth, Type type)
    {
        const char close = type == Type::object ? '}' : ']';
        ++at;
        Node n;
        n.type = type;
        // The container takes its index before its members do, which puts a root container at
        // index 1.
        const std::uint32_t self = add(n);
        std::uint32_t previous = 0;
        std::uint32_t count = 0;
        skipSpace();
        if (peek() == close) {
            ++at;
            return self;
        }
        // After a comma the loop demands another member, so a trailing comma fails.
        while (true) {
            skipSpace();
            std::uint32_t key = 0;
            if (type == Type::object) {
                if (peek() != '"' || (key = string()) == 0)
                    return 0;
                skipSpace();
                if (peek() != ':')
                    return 0;
                ++at;
                skipSpace();
            }
            const std::uint32_t v = value(depth + 1);
            if (v == 0)
                return 0;
            // Links are written by index after value() returns, since the table may have moved.
            // For {"a":1,"b":2} the object is node 1, the keys 2 and 4, the values 3 and 5: first
            // is 3, node 3 has key 2 and next 5, and length ends as 2. Key nodes are reached only
            // through `key`.
            nodes[v].key = key;
            if (previous)
                nodes[previous].next = v;
            else
                nodes[self].first = v;
            previous = v;
            ++count;
            skipSpace();
            if (peek() == ',') {
                ++at;
                continue;
            }
            if (peek() != close)
                return 0;
            ++at;
            nodes[self].length = count;
            return self;
        }
    }
};

namespace {

std::vector<WireDocument::Node> &spareNodes()
{
    static thread_local std::vector<WireDocument::Node> spare;
    return spare;
}

} // namespace

WireDocument::~WireDocument()
{
    std::vector<Node> &spare = spareNodes();
    // The spare keeps whichever table has the larger capacity; the smaller one is freed with this
    // document.
    if (m_nodes.capacity() > spare.capacity()) {
        m_nodes.clear();
        spare.swap(m_nodes);
    }
}

std::optional<WireDocument> WireDocument::parse(QByteArrayView bytes)
{
    // The message must be UTF-8 throughout (most are plain ASCII, which needs no decoding).
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        // The decoded text is dropped; only the error flag matters. Assigning to a QString is what
        // runs the conversion, and the stateless flag makes a sequence cut off at the end count as
        // an error.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError())
            return std::nullopt;
    }
    WireDocument d;
    d.m_bytes = bytes;
    // Taking the spare leaves an empty one behind, so a second document alive on the same thread
    // grows its own table. If parsing fails, the destructor hands the table back.
    d.m_nodes.swap(spareNodes());
    d.m_nodes.clear();
    d.m_nodes.reserve(std::size_t(bytes.size() / 6 + 8));
    // This fills index 0 before parsing starts, so the first real node lands where root() looks.
    d.m_nodes.emplace_back();
    WireParser parser(bytes, d.m_nodes);
    if (!parser.document())
        return std::nullopt;
    return d;
}

QString WireDocument::string(const Node &node) const
{
    const QByteArrayView raw = m_bytes.sliced(node.begin, node.length);
    if (!node.escaped)
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        // A backslash is a single ASCII byte, so cutting there cannot split a UTF-8 sequence. The
        // reads after it stay in range because the parser has already checked each escape.
        const qsizetype slash = raw.indexOf('\\', i);
        const qsizetype end = slash < 0 ? raw.size() : slash;
        out += QString::fromUtf8(raw.sliced(i, end - i));
        if (slash < 0)
            break;
        const char e = raw[slash + 1];
        i = slash + 2;
        switch (e) {
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u':
            // Each escape adds one UTF-16 unit: 00e9 becomes 0xE9, and a surrogate pair written as
            // two escapes joins up in the output.
            out += QChar(char16_t(QByteArray(raw.sliced(i, 4).data(), 4).toUShort(nullptr, 16)));
            i += 4;
            break;
        default: out += QLatin1Char(e); break;
        }
    }
    return out;
}

std::uint32_t WireDocument::member(const Node &object, QLatin1StringView key) const
{
    if (object.type != Type::object)
        return 0;
    std::uint32_t found = 0;
    // The walk does not stop at a match, which is how the last of several equal keys wins.
    for (std::uint32_t i = object.first; i != 0; i = m_nodes[i].next) {
        const Node &k = m_nodes[m_nodes[i].key];
        const bool same = k.escaped ? string(k) == key
                                    : m_bytes.sliced(k.begin, k.length) == QByteArrayView(key.data(), key.size());
        if (same)
            found = i;
    }
    return found;
}

// Null comes back both for an absent key and for a wrong type, but only the wrong type clears the
// flag. The pointer refers into the document's table.
const WireDocument::Node *WireIn::optional(QLatin1StringView key, WireDocument::Type type)
{
    const std::uint32_t i = m_doc.member(m_object, key);
    if (i == 0 || m_doc.node(i).type == WireDocument::Type::null)
        return nullptr;
    if (m_doc.node(i).type != type) {
        m_ok = false;
        return nullptr;
    }
    return &m_doc.node(i);
}

const WireDocument::Node *WireIn::required(QLatin1StringView key, WireDocument::Type type)
{
    const WireDocument::Node *n = optional(key, type);
    if (!n)
        m_ok = false;
    return n;
}

// A returned 0 may be a real value or a failure; only ok() tells them apart.
std::int64_t WireIn::requiredInt(QLatin1StringView key)
{
    const WireDocument::Node *n = required(key, WireDocument::Type::number);
    if (!n)
        return 0;
    if (n->integral)
        return n->integer;
    // A number with a fraction or exponent counts when it is whole and within 64 bits.
    const double d = n->number;
    // 1.5e3 passes as 1500, while 1.5 fails. The upper bound is strict because 2^63 itself does
    // not fit, whereas -2^63 does.
    if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return std::int64_t(d);
    m_ok = false;
    return 0;
}

double WireIn::requiredDouble(QLatin1StringView key)
{
    const WireDocument::Node *n = required(key, WireDocument::Type::number);
    const double v = n ? n->value() : 0;
    // A missing key has already failed in required(); this test catches the NaN stored for numbers
    // out of range.
    if (!std::isfinite(v))
        m_ok = false;
    return std::isfinite(v) ? v : 0;
}

QString WireIn::requiredString(QLatin1StringView key)
{
    const WireDocument::Node *n = required(key, WireDocument::Type::string);
    return n ? m_doc.string(*n) : QString();
}

bool WireIn::requiredBool(QLatin1StringView key)
{
    const WireDocument::Node *n = required(key, WireDocument::Type::boolean);
    return n && n->boolean;
}

// An absent result alone does not show whether the key was missing or had the wrong type; the flag
// does.
std::optional<QString> WireIn::optionalString(QLatin1StringView key)
{
    const WireDocument::Node *n = optional(key, WireDocument::Type::string);
    if (!n)
        return std::nullopt;
    return m_doc.string(*n);
}

std::optional<bool> WireIn::optionalBool(QLatin1StringView key)
{
    const WireDocument::Node *n = optional(key, WireDocument::Type::boolean);
    if (!n)
        return std::nullopt;
    return n->boolean;
}

// The entries are walked from the node's `first` along `next` until 0, through document().
const WireDocument::Node *WireIn::optionalArray(QLatin1StringView key)
{
    return optional(key, WireDocument::Type::array);
}

} // namespace pm
