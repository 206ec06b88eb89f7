#include "reallife/XmlScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pm {

namespace {

// Byte classes of the scanner.
enum : std::uint8_t {
    nameStartByte = 1, // ASCII name start, or a byte of a multi-byte sequence (checked apart)
    nameByte = 2,      // ASCII name character, or a byte of a multi-byte sequence
    spaceByte = 4,
    textStopByte = 8,  // ends a run of plain character data: < & ]
    valueStopByte = 16, // ends a run of plain attribute value: < & " ' tab LF CR
};

constexpr std::array<std::uint8_t, 256> byteClasses = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == ':' || c >= 0x80)
            t[c] |= nameStartByte | nameByte;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            t[c] |= nameByte;
    }
    for (int c : {' ', '\t', '\n', '\r'})
        t[c] |= spaceByte | valueStopByte;
    for (int c : {'<', '&', ']'})
        t[c] |= textStopByte;
    for (int c : {'<', '&', '"', '\''})
        t[c] |= valueStopByte;
    return t;
}();

bool is(char c, std::uint8_t cls)
{
    return byteClasses[static_cast<unsigned char>(c)] & cls;
}

bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges)
{
    for (const auto &[low, high] : ranges) {
        if (c >= low && c <= high)
            return true;
    }
    return false;
}

bool isNameStart(char32_t c)
{
    return inRanges(c, {{':', ':'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x2FF},
                        {0x370, 0x37D}, {0x37F, 0x1FFF}, {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
                        {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}});
}

bool isNameCharacter(char32_t c)
{
    return isNameStart(c) || inRanges(c, {{'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});
}

// The character of the UTF-8 sequence at `p` (valid UTF-8) and its length in bytes.
char32_t decode(const char *p, int &length)
{
    const unsigned char lead = static_cast<unsigned char>(*p);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length == 1)
        return lead;
    char32_t c = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    return c;
}

// Whether `text` (not empty) starts with a character a name may start with.
bool startsName(std::string_view text)
{
    int length;
    return isNameStart(decode(text.data(), length));
}

// Whether a character reference may name c (XML's Char production).
bool isCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Appends character data with its line ends as "\n" ("\r\n" and a lone "\r" alike).
void appendLines(std::string &out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
}

// Whether a document whose declaration names this encoding reads the same as UTF-8 where it
// is valid UTF-8: UTF-8 itself and the common encodings that keep ASCII as it is. Unknown names
// and the encodings of two or more bytes per character (UTF-16, UTF-32) are refused.
bool readsAsUtf8(std::string_view name)
{
    std::string key;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            key += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
        else if (c != '-' && c != '_' && c != '.')
            return false;
    }
    static constexpr std::string_view known[] = {"utf8", "usascii", "ascii", "latin1", "koi8r", "koi8u", "shiftjis",
                                                 "sjis", "eucjp", "euckr", "gb2312", "gbk", "gb18030", "big5"};
    if (std::find(std::begin(known), std::end(known), key) != std::end(known))
        return true;
    const auto numbered = [&](std::string_view stem, int low, int high) {
        if (!key.starts_with(stem) || key.size() == stem.size() || key.size() > stem.size() + 2)
            return false;
        int n = 0;
        for (char c : std::string_view(key).substr(stem.size())) {
            if (c < '0' || c > '9')
                return false;
            n = n * 10 + (c - '0');
        }
        return n >= low && n <= high;
    };
    return numbered("iso8859", 1, 16) || numbered("windows125", 0, 8) || numbered("cp125", 0, 8);
}

constexpr std::string_view xmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlnsNamespace = "http://www.w3.org/2000/xmlns/";

[[noreturn]] void malformed()
{
    throw XmlScanner::Malformed{};
}

// Reads a reference after its '&' at `p` and returns the character it stands for; `p` ends
// after the ';'.
char32_t readReference(const char *&p, const char *end)
{
    ++p;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        char32_t value = 0;
        int digits = 0;
        for (; p < end && *p != ';'; ++p, ++digits) {
            int d;
            if (*p >= '0' && *p <= '9')
                d = *p - '0';
            else if (hex && *p >= 'a' && *p <= 'f')
                d = *p - 'a' + 10;
            else if (hex && *p >= 'A' && *p <= 'F')
                d = *p - 'A' + 10;
            else
                malformed();
            value = value * (hex ? 16 : 10) + char32_t(d);
            if (value > 0x10FFFF)
                malformed();
        }
        if (p == end || digits == 0 || !isCharacter(value))
            malformed();
        ++p;
        return value;
    }
    static constexpr std::pair<std::string_view, char> named[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    const std::string_view rest(p, std::size_t(end - p));
    for (const auto &[name, c] : named) {
        if (rest.starts_with(name)) {
            p += name.size();
            return char32_t(c);
        }
    }
    // Any other name would need a document type to declare it, and there is none.
    malformed();
}

class Scanner {
public:
    Scanner(std::string_view document, XmlScanner::Handler &handler)
        : m_p(document.data()), m_end(document.data() + document.size()), m_handler(handler)
    {
        m_bindings.push_back({"xml", std::string(xmlNamespace), -1, false});
        m_prefixes.emplace("xml", 0);
    }

    void run();

private:
    // A namespace binding in scope: prefix (empty: the default namespace) and URI.
    struct Binding {
        std::string_view prefix;
        std::string uri;
        int previous; // the binding of the same prefix that this one hides; -1: none
        bool root;    // the URI is the root element's namespace
    };
    struct Open {
        std::string_view name;
        std::size_t bindings; // m_bindings.size() before the element's declarations
        int defaultBinding;   // the default namespace binding outside the element
    };

    bool startsWith(std::string_view text) const
    {
        return std::size_t(m_end - m_p) >= text.size() && std::memcmp(m_p, text.data(), text.size()) == 0;
    }
    bool skipSpace()
    {
        const char *from = m_p;
        while (m_p < m_end && is(*m_p, spaceByte))
            ++m_p;
        return m_p != from;
    }
    // Finds `text` from m_p on and moves past it.
    void skipPast(std::string_view text)
    {
        const void *at = memmem(m_p, std::size_t(m_end - m_p), text.data(), text.size());
        if (!at)
            malformed();
        m_p = static_cast<const char *>(at) + text.size();
    }
    std::string_view name();
    void declaration();
    void misc();
    void comment();
    void processingInstruction();
    void startTag();
    void endTag();
    void close(std::string_view localName);
    void content();
    void attributeValue(XmlScanner::Attribute &attribute);
    int bindingOf(std::string_view prefix) const;
    void bind(std::string_view prefix, std::string uri);
    void text(std::string_view piece);

    const char *m_p;
    const char *m_end;
    XmlScanner::Handler &m_handler;
    std::vector<Open> m_open;
    std::vector<Binding> m_bindings;
    std::unordered_map<std::string_view, int> m_prefixes; // prefix -> its binding in scope
    int m_default = -1;                                   // the default namespace binding; -1: none
    bool m_rootStarted = false;
    std::string m_rootNamespace;
    std::vector<XmlScanner::Attribute> m_attributes;
    std::vector<std::string_view> m_names;
    std::string m_text;
};

std::string_view Scanner::name()
{
    const char *from = m_p;
    if (m_p == m_end || !is(*m_p, nameStartByte))
        malformed();
    bool first = true;
    while (m_p < m_end && is(*m_p, nameByte)) {
        if (static_cast<unsigned char>(*m_p) < 0x80) {
            ++m_p;
        } else {
            int length;
            const char32_t c = decode(m_p, length);
            if (!(first ? isNameStart(c) : isNameCharacter(c)))
                break;
            m_p += length;
        }
        first = false;
    }
    if (m_p == from)
        malformed();
    return {from, std::size_t(m_p - from)};
}

// Splits a qualified name at its colon; a name with an empty part or two colons is refused.
std::pair<std::string_view, std::string_view> splitName(std::string_view qualified)
{
    const auto colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {{}, qualified};
    const std::string_view prefix = qualified.substr(0, colon), local = qualified.substr(colon + 1);
    if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos || !startsName(local))
        malformed();
    return {prefix, local};
}

void Scanner::run()
{
    if (startsWith("\xEF\xBB\xBF"))
        m_p += 3;
    if (startsWith("<?xml") && m_end - m_p > 5 && (is(m_p[5], spaceByte) || m_p[5] == '?'))
        declaration();
    misc();
    if (m_p == m_end)
        malformed(); // no root element
    startTag();
    content();
    misc();
    if (m_p != m_end)
        malformed();
}

// <?xml version="1.0" encoding="..." standalone="yes|no"?>
void Scanner::declaration()
{
    m_p += 5;
    const auto pseudoAttribute = [&](std::string_view key, bool required, auto valid) {
        const char *back = m_p;
        if (!skipSpace() || !startsWith(key)) {
            if (required)
                malformed();
            m_p = back;
            return;
        }
        m_p += key.size();
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            malformed();
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            malformed();
        const char quote = *m_p++;
        const char *from = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        if (m_p == m_end || !valid(std::string_view(from, std::size_t(m_p - from))))
            malformed();
        ++m_p;
    };
    pseudoAttribute("version", true, [](std::string_view v) { return v == "1.0"; });
    pseudoAttribute("encoding", false, [](std::string_view v) { return readsAsUtf8(v); });
    pseudoAttribute("standalone", false, [](std::string_view v) { return v == "yes" || v == "no"; });
    skipSpace();
    if (!startsWith("?>"))
        malformed();
    m_p += 2;
}

// White space, comments and processing instructions, as may stand before and after the root.
void Scanner::misc()
{
    for (;;) {
        skipSpace();
        if (startsWith("<!--"))
            comment();
        else if (startsWith("<?"))
            processingInstruction();
        else
            return;
    }
}

void Scanner::comment()
{
    m_p += 4;
    skipPast("--");
    if (m_p == m_end || *m_p != '>')
        malformed(); // "--" inside a comment
    ++m_p;
}

void Scanner::processingInstruction()
{
    m_p += 2;
    const std::string_view target = name();
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        malformed(); // reserved, and a declaration only at the very start
    if (target.find(':') != std::string_view::npos)
        malformed();
    if (startsWith("?>")) {
        m_p += 2;
        return;
    }
    if (!skipSpace())
        malformed();
    skipPast("?>");
}

void Scanner::attributeValue(XmlScanner::Attribute &attribute)
{
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
        malformed();
    const char quote = *m_p++;
    const char *from = m_p;
    bool plain = true;
    for (;;) {
        while (m_p < m_end && !is(*m_p, valueStopByte))
            ++m_p;
        if (m_p == m_end || *m_p == '<')
            malformed();
        if (*m_p == quote)
            break;
        if (*m_p == '&') {
            readReference(m_p, m_end);
            plain = false;
        } else {
            if (is(*m_p, spaceByte))
                plain = false; // normalised to a space
            ++m_p; // or the other quote
        }
    }
    attribute.raw = {from, std::size_t(m_p - from)};
    attribute.plain = plain;
    ++m_p;
}

int Scanner::bindingOf(std::string_view prefix) const
{
    const auto it = m_prefixes.find(prefix);
    if (it == m_prefixes.end() || it->second < 0)
        malformed(); // an undeclared prefix
    return it->second;
}

void Scanner::bind(std::string_view prefix, std::string uri)
{
    if (prefix == "xmlns" || (prefix == "xml") != (uri == xmlNamespace) || uri == xmlnsNamespace)
        malformed();
    if (!prefix.empty() && uri.empty())
        malformed(); // only the default namespace may be undeclared
    int &current = prefix.empty() ? m_default : m_prefixes.try_emplace(prefix, -1).first->second;
    const bool root = m_rootStarted && uri == m_rootNamespace;
    m_bindings.push_back({prefix, std::move(uri), current, root});
    current = int(m_bindings.size()) - 1;
}

void Scanner::startTag()
{
    if (m_p == m_end || *m_p != '<')
        malformed();
    ++m_p;
    const std::string_view qualified = name();
    m_attributes.clear();
    Open open{qualified, m_bindings.size(), m_default};
    bool empty = false;
    for (;;) {
        const bool space = skipSpace();
        if (m_p == m_end)
            malformed();
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                malformed();
            m_p += 2;
            empty = true;
            break;
        }
        if (!space)
            malformed();
        XmlScanner::Attribute attribute;
        attribute.name = name();
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            malformed();
        ++m_p;
        skipSpace();
        attributeValue(attribute);
        m_attributes.push_back(attribute);
    }

    // Qualified names may not repeat.
    m_names.clear();
    for (const auto &a : m_attributes)
        m_names.push_back(a.name);
    std::sort(m_names.begin(), m_names.end());
    if (std::adjacent_find(m_names.begin(), m_names.end()) != m_names.end())
        malformed();

    // Namespace declarations first, as they apply to the element's own names.
    std::size_t kept = 0;
    for (const auto &a : m_attributes) {
        if (a.name == "xmlns")
            bind({}, XmlScanner::value(a));
        else if (a.name.starts_with("xmlns:"))
            bind(splitName(a.name).second, XmlScanner::value(a));
        else
            m_attributes[kept++] = a;
    }
    m_attributes.resize(kept);

    const auto [prefix, local] = splitName(qualified);
    if (prefix == "xmlns")
        malformed();
    const int binding = prefix.empty() ? m_default : bindingOf(prefix);
    if (!m_rootStarted) {
        m_rootStarted = true;
        m_rootNamespace = binding < 0 ? std::string() : m_bindings[std::size_t(binding)].uri;
        for (Binding &b : m_bindings)
            b.root = b.uri == m_rootNamespace;
    }
    const bool inRoot = binding < 0 ? m_rootNamespace.empty() : m_bindings[std::size_t(binding)].root;

    // Prefixed attributes: bound prefixes, and no two with the same namespace and local name.
    std::vector<std::pair<std::string_view, std::string_view>> expanded;
    for (const auto &a : m_attributes) {
        const auto [p, l] = splitName(a.name);
        if (!p.empty())
            expanded.emplace_back(m_bindings[std::size_t(bindingOf(p))].uri, l);
    }
    if (expanded.size() > 1) {
        std::sort(expanded.begin(), expanded.end());
        if (std::adjacent_find(expanded.begin(), expanded.end()) != expanded.end())
            malformed();
    }

    m_open.push_back(open);
    m_handler.startElement(local, inRoot, m_attributes);
    if (empty)
        close(local);
}

// Ends the innermost open element and the namespace declarations it made.
void Scanner::close(std::string_view localName)
{
    const Open open = m_open.back();
    m_handler.endElement(localName);
    m_open.pop_back();
    while (m_bindings.size() > open.bindings) {
        const Binding &b = m_bindings.back();
        if (!b.prefix.empty())
            m_prefixes[b.prefix] = b.previous;
        m_bindings.pop_back();
    }
    m_default = open.defaultBinding;
}

void Scanner::endTag()
{
    m_p += 2; // "</"
    const std::string_view qualified = name();
    skipSpace();
    if (m_p == m_end || *m_p != '>' || m_open.empty() || m_open.back().name != qualified)
        malformed();
    ++m_p;
    close(splitName(qualified).second);
}

void Scanner::text(std::string_view piece)
{
    if (!m_handler.wantsText || piece.empty())
        return;
    m_text.clear();
    appendLines(m_text, piece);
    m_handler.text(m_text);
}

// The content of the open elements, until the root element ends.
void Scanner::content()
{
    while (!m_open.empty()) {
        const char *from = m_p;
        while (m_p < m_end && !is(*m_p, textStopByte))
            ++m_p;
        text({from, std::size_t(m_p - from)});
        if (m_p == m_end)
            malformed(); // the document ends inside an element
        if (*m_p == ']') {
            if (startsWith("]]>"))
                malformed();
            text("]");
            ++m_p;
        } else if (*m_p == '&') {
            const char32_t c = readReference(m_p, m_end);
            if (m_handler.wantsText) {
                m_text.clear();
                appendUtf8(m_text, c);
                m_handler.text(m_text);
            }
        } else if (m_end - m_p < 2) {
            malformed();
        } else if (m_p[1] == '/') {
            endTag();
        } else if (m_p[1] == '?') {
            processingInstruction();
        } else if (startsWith("<!--")) {
            comment();
        } else if (startsWith("<![CDATA[")) {
            m_p += 9;
            const char *data = m_p;
            skipPast("]]>");
            text({data, std::size_t(m_p - 3 - data)});
        } else {
            startTag();
        }
    }
}

} // namespace

void XmlScanner::scan(std::string_view document, Handler &handler)
{
    Scanner(document, handler).run();
}

std::string XmlScanner::value(const Attribute &attribute)
{
    if (attribute.plain)
        return std::string(attribute.raw);
    std::string out;
    const char *p = attribute.raw.data();
    const char *end = p + attribute.raw.size();
    while (p < end) {
        if (*p == '&') {
            appendUtf8(out, readReference(p, end));
        } else if (*p == '\r' && p + 1 < end && p[1] == '\n') {
            out += ' ';
            p += 2;
        } else {
            out += is(*p, spaceByte) ? ' ' : *p;
            ++p;
        }
    }
    return out;
}

bool XmlScanner::isValidText(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    // Sixteen bytes side by side (GCC vector extensions): a run of 64 bytes that are all ASCII
    // and no control character other than tab, line feed and carriage return passes at once.
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const auto plainRun = [&](std::size_t at) {
        Bytes suspect{};
        for (std::size_t j = 0; j < 64; j += 16) {
            Bytes v;
            std::memcpy(&v, data + at + j, 16);
            suspect |= (Bytes)((v < 0x20) & (v != '\t') & (v != '\n') & (v != '\r')) | (Bytes)(v >= 0x80);
        }
        std::uint64_t halves[2];
        std::memcpy(halves, &suspect, 16);
        return (halves[0] | halves[1]) == 0;
    };
    const auto continuation = [&](std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < size && data[at] >= low && data[at] <= high;
    };
    std::size_t i = 0;
    while (i < size) {
        if (i + 64 <= size && plainRun(i)) {
            i += 64;
            continue;
        }
        const unsigned char c = data[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (!continuation(i + 1))
                return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // No overlong form, no surrogate.
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2))
                return false;
            if (c == 0xEF && data[i + 1] == 0xBF && data[i + 2] >= 0xBE)
                return false; // U+FFFE, U+FFFF
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // No overlong form, nothing beyond U+10FFFF.
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace pm
