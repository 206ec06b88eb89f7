#include "reallife/TileReader.h"

#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__clang__)
#include <tmmintrin.h>
#define PM_TILE_SSSE3 1
#endif

namespace pm {

namespace {

[[noreturn]] void malformed() { throw RealTileException(RealTileError::malformed); }

using Bytes = std::span<const std::uint8_t>;

std::int64_t cappedInt(std::uint64_t n)
{
    return n > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                       : std::int64_t(n);
}

std::int64_t zigzag(std::uint64_t n) { return std::int64_t(n >> 1) ^ -std::int64_t(n & 1); }

// The eight bytes at p as a little-endian number.
std::uint64_t littleWord(const std::uint8_t *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

// Eight ASCII bytes as UTF-16 units.
[[gnu::always_inline]] inline void widenAscii(const std::uint8_t *p, char16_t *out)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k)
        out[k] = char16_t(p[k]);
#endif
}

// Room for n UTF-16 units in a string, reusing its memory when it holds it alone; a string
// written over that needs more memory gets room for the usual key or value at once.
char16_t *room(QString &into, std::size_t n)
{
    if (!into.isDetached() || qsizetype(n) > into.capacity()) [[unlikely]] {
        const qsizetype size = into.isNull() ? qsizetype(n) : std::max<qsizetype>(qsizetype(n), 32);
        into = QString();
        into.reserve(size);
    }
    // What resize() does for a string that holds its memory alone and has the room, inline.
    QString::DataPointer &d = into.data_ptr();
    d.size = qsizetype(n);
    if (d->allocatedCapacity())
        d.data()[n] = u'\0';
    return reinterpret_cast<char16_t *>(d.data());
}

// ASCII text into a string.
void setLatin1(QString &into, const char *text, std::size_t n)
{
    char16_t *out = room(into, n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = char16_t(static_cast<unsigned char>(text[i]));
}

constexpr std::size_t notDecoded = std::size_t(-1);

// Well-formed UTF-8 as UTF-16 units; the number of units (at most n), or notDecoded for
// anything QString::fromUtf8 might read otherwise (malformed sequences, which it repairs,
// and, to be safe, byte order marks and noncharacters).
std::size_t utf16(const std::uint8_t *p, std::size_t n, char16_t *out)
{
    const std::uint8_t *const end = p + n;
    char16_t *const start = out;
    const auto tail = [](std::uint8_t b) { return (b & 0xC0) == 0x80; };
    while (p != end) {
        const unsigned b = *p;
        if (b < 0x80) {
            *out++ = char16_t(b);
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || !tail(p[1]))
                return notDecoded;
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || !tail(p[1]) || !tail(p[2]))
                return notDecoded;
            const unsigned c = ((b & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFEFF || c >= 0xFFFE)
                return notDecoded;
            *out++ = char16_t(c);
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (end - p < 4 || !tail(p[1]) || !tail(p[2]) || !tail(p[3]))
                return notDecoded;
            const unsigned c = ((b & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (c < 0x10000 || c > 0x10FFFF || (c & 0xFFFE) == 0xFFFE)
                return notDecoded;
            *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return notDecoded;
        }
    }
    return std::size_t(out - start);
}

// Shortest text that reads back as the same value; integral values keep a ".0".
template <class Float>
void floatText(Float v, QString &into)
{
    char buffer[64];
    char *end = std::to_chars(buffer, buffer + sizeof buffer - 2, v).ptr;
    if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e' || c == 'E' || c == 'n'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    setLatin1(into, buffer, std::size_t(end - buffer));
}

template <class Integer>
void integerText(Integer v, QString &into)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    setLatin1(into, buffer, std::size_t(result.ptr - buffer));
}

struct Cancel {
    const std::atomic<bool> *flag;
    void check() const
    {
        if (flag && flag->load(std::memory_order_relaxed))
            throw TrackCancelledException();
    }
};

// Two varints of one or two bytes each at p, where eight bytes can be read: moves p past
// them, or gives false (p unchanged) when either is longer. Branch-free past two one-byte
// varints.
[[gnu::always_inline]] inline bool twoShortVarints(const std::uint8_t *&p, std::uint64_t &a, std::uint64_t &b)
{
    const std::uint64_t w = littleWord(p);
    if (!(w & 0x8080)) [[likely]] {
        a = w & 0xFF;
        b = (w >> 8) & 0xFF;
        p += 2;
        return true;
    }
    // A varint of three bytes or more has two continuation bits in a row among the four
    // bytes; two short ones have none.
    if (w & (w >> 8) & 0x808080) [[unlikely]]
        return false;
    const std::uint64_t c0 = (w >> 7) & 1; // the first takes two bytes
    const std::uint64_t w1 = w >> (8 + 8 * c0);
    const std::uint64_t c1 = (w1 >> 7) & 1;
    a = (w & 0x7F) | (((w >> 1) & 0x3F80) * c0);
    b = (w1 & 0x7F) | (((w1 >> 1) & 0x3F80) * c1);
    p += 2 + c0 + c1;
    return true;
}

// A point's two zigzag deltas, as twoShortVarints() reads them but without branching on
// their lengths (geometry mixes one- and two-byte deltas).
[[gnu::always_inline]] inline bool shortDeltas(const std::uint8_t *&p, std::int64_t &dx, std::int64_t &dy)
{
    const std::uint64_t w = littleWord(p);
    if (w & (w >> 8) & 0x808080) [[unlikely]]
        return false;
    // The second varint starts past the first's one or two bytes; its own continuation bit
    // is then that of its first byte (no two bytes in a row continue).
    const std::uint64_t b0 = (w >> 7) & 1;
    const std::uint64_t w1 = w >> (8 + 8 * b0);
    const std::uint64_t c1 = (w1 >> 7) & 1;
    // Zigzag decoded with the value's lowest bit taken from its first byte.
    dx = std::int64_t((((w >> 1) & 0x3F80) * b0 | (w & 0x7E)) >> 1) ^ -std::int64_t(w & 1);
    dy = std::int64_t((((w1 >> 1) & 0x3F80) * c1 | (w1 & 0x7E)) >> 1) ^ -std::int64_t(w1 & 1);
    p += 2 + b0 + c1;
    return true;
}

#if defined(PM_TILE_SSSE3)
// Two points (four varints of one or two bytes) in eight bytes, by the bytes' continuation
// bits: where each varint's bytes go in the four 32-bit lanes, and the bytes they take (0
// where a varint is longer).
struct PointPairStep {
    alignas(16) std::uint8_t shuffle[16];
    std::uint8_t length;
};

// The bytes that `varints` varints of one or two bytes take, by the continuation bits of
// their bytes; 0 where one is longer.
constexpr std::uint8_t shortVarintsLength(unsigned mask, unsigned varints)
{
    unsigned at = 0;
    for (unsigned k = 0; k < varints; ++k) {
        const bool two = (mask >> at) & 1;
        if (two && ((mask >> (at + 1)) & 1))
            return 0;
        at += two ? 2 : 1;
    }
    return std::uint8_t(at);
}

constexpr std::array<PointPairStep, 256> pointPairSteps()
{
    std::array<PointPairStep, 256> steps{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        PointPairStep step{};
        unsigned at = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const bool two = (mask >> at) & 1;
            step.shuffle[4 * k] = std::uint8_t(at);
            step.shuffle[4 * k + 1] = two ? std::uint8_t(at + 1) : 0x80;
            step.shuffle[4 * k + 2] = 0x80;
            step.shuffle[4 * k + 3] = 0x80;
            at += two ? 2 : 1;
        }
        step.length = shortVarintsLength(mask, 4);
        steps[mask] = step;
    }
    return steps;
}

constexpr std::array<PointPairStep, 256> pointPairStep = pointPairSteps();

// The bytes of one point (two varints of one or two bytes) by the continuation bits of its
// first four bytes, 0 where a varint is longer; its varints go where pointPairStep puts them.
constexpr std::array<std::uint8_t, 16> pointLengths()
{
    std::array<std::uint8_t, 16> lengths{};
    for (unsigned mask = 0; mask < 16; ++mask)
        lengths[mask] = shortVarintsLength(mask, 2);
    return lengths;
}

constexpr std::array<std::uint8_t, 16> pointLength = pointLengths();

const bool haveSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// Up to `pairs` pairs of LineTo points with short deltas from p, where eight bytes can be read
// at every pair, each moving the cursor (checked as moveCursor() does) and written to out:
// the number of points taken, p moved past them.
__attribute__((target("ssse3"))) std::int64_t pointPairs(const std::uint8_t *&p, std::int64_t pairs, std::int64_t &cx,
                                                        std::int64_t &cy, std::int64_t below,
                                                        std::array<std::int32_t, 2> *out)
{
    const std::uint8_t *at = p;
    // |c| <= below, the cursor's values fitting 32 bits.
    const __m128i high = _mm_set1_epi32(std::int32_t(below));
    const __m128i low = _mm_set1_epi32(-std::int32_t(below));
    const __m128i low7 = _mm_set1_epi32(0x7F), high7 = _mm_set1_epi32(0x3F80), one = _mm_set1_epi32(1);
    __m128i cursor = _mm_setr_epi32(std::int32_t(cx), std::int32_t(cy), std::int32_t(cx), std::int32_t(cy));
    std::int64_t n = 0;
    for (; n < pairs; ++n) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(at));
        const PointPairStep &step = pointPairStep[unsigned(_mm_movemask_epi8(bytes))];
        if (step.length == 0)
            break;
        const __m128i lanes = _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i *>(step.shuffle)));
        const __m128i v = _mm_or_si128(_mm_and_si128(lanes, low7), _mm_and_si128(_mm_srli_epi32(lanes, 1), high7));
        const __m128i d = _mm_xor_si128(_mm_srli_epi32(v, 1), _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(v, one)));
        const __m128i c = _mm_add_epi32(_mm_add_epi32(d, _mm_slli_si128(d, 8)), cursor);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(c, high), _mm_cmpgt_epi32(low, c))))
            malformed();
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * n), c);
        cursor = _mm_shuffle_epi32(c, _MM_SHUFFLE(3, 2, 3, 2));
        at += step.length;
    }
    cx = _mm_cvtsi128_si32(cursor);
    cy = _mm_cvtsi128_si32(_mm_srli_si128(cursor, 4));
    p = at;
    return 2 * n;
}

// One point as pointPairs() reads them, where eight bytes can be read: false (p unchanged)
// when a delta is longer.
__attribute__((target("ssse3"))) bool onePoint(const std::uint8_t *&p, std::int64_t &cx, std::int64_t &cy,
                                               std::int64_t below, std::array<std::int32_t, 2> *out)
{
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    const unsigned mask = unsigned(_mm_movemask_epi8(bytes)) & 0xF;
    const unsigned length = pointLength[mask];
    if (length == 0)
        return false;
    const __m128i lanes =
        _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i *>(pointPairStep[mask].shuffle)));
    const __m128i v = _mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi32(0x7F)),
                                   _mm_and_si128(_mm_srli_epi32(lanes, 1), _mm_set1_epi32(0x3F80)));
    const __m128i d =
        _mm_xor_si128(_mm_srli_epi32(v, 1), _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(v, _mm_set1_epi32(1))));
    const __m128i c = _mm_add_epi32(d, _mm_setr_epi32(std::int32_t(cx), std::int32_t(cy), 0, 0));
    const __m128i outOfReach = _mm_or_si128(_mm_cmpgt_epi32(c, _mm_set1_epi32(std::int32_t(below))),
                                              _mm_cmpgt_epi32(_mm_set1_epi32(-std::int32_t(below)), c));
    if (_mm_movemask_epi8(outOfReach) & 0xFF)
        malformed();
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), c);
    cx = _mm_cvtsi128_si32(c);
    cy = _mm_cvtsi128_si32(_mm_srli_si128(c, 4));
    p += length;
    return true;
}
#endif

// Moves the cursor (cx, cy) by (dx, dy), failing the tile where it leaves the tile's reach:
// |c| < 8·extent exactly when c + below, for below = 8·extent − 1, lies in 0 … span = 2·below.
[[gnu::always_inline]] inline void moveCursor(std::int64_t &cx, std::int64_t &cy, std::int64_t dx, std::int64_t dy,
                                              std::int64_t below, std::uint64_t span)
{
    cx += dx;
    cy += dy;
    if ((std::uint64_t(cx + below) > span) | (std::uint64_t(cy + below) > span))
        malformed();
}

// Moves the cursor by a point read from p, looking for the end.
[[gnu::always_inline]] inline void movePoint(const std::uint8_t *&p, const std::uint8_t *end, std::int64_t &cx,
                                             std::int64_t &cy, std::int64_t below, std::uint64_t span)
{
    TileReader reader(Bytes(p, std::size_t(end - p)));
    const std::uint64_t dx = reader.varint();
    const std::uint64_t dy = reader.varint();
    if ((dx | dy) >> 32)
        malformed();
    p = end - reader.left();
    moveCursor(cx, cy, zigzag(dx), zigzag(dy), below, span);
}

// Decodes one feature's geometry commands into a sink: add(cx, cy) for a MoveTo point (the
// cursor, tile units), cut() where a path ends (at MoveTo, ClosePath and the end; the sink
// ignores a cut of an empty path), and for a run of n LineTo points line(n), which gives
// where to write them, point(cx, cy) to write and lineDone(end) after the last; gives the
// sink back. Every point takes two bytes or more.
//
// A command's points take four bytes at most when their varints are short, and a command is
// checked first to hold no more points than its bytes can. So where that many bytes and eight
// more can be read (up to `readable`, the tile's end), the points' short varints are read
// without looking for the geometry's end, which is checked after them. With PointPairs (for
// processors with SSSE3), runs of LineTo points are read two at a time by pointPairs(), and
// a lone point (of a MoveTo, or left of a run) by onePoint().
template <bool PointPairs = false, class Sink>
Sink geometry(Bytes bytes, const std::uint8_t *readable, std::int64_t extent, std::int64_t &budgetLeft, Sink &&taken)
{
    // The sink kept here while it is written, out of memory the compiler must keep current.
    Sink sink(std::move(taken));
    const std::uint8_t *p = bytes.data();
    const std::uint8_t *const end = p + bytes.size();
    std::int64_t budget = budgetLeft;
    std::int64_t cx = 0, cy = 0;
    const std::int64_t below = 8 * extent - 1;
    const std::uint64_t span = std::uint64_t(2 * below);
    // Where as many bytes as the geometry's and eight more can be read past its end, every
    // command's points can.
    const bool readAhead = std::uint64_t(readable - end) >= bytes.size() + 8;
    while (p != end) {
        std::uint64_t command = *p;
        if (command < 0x80) {
            ++p;
        } else {
            TileReader reader(Bytes(p, std::size_t(end - p)));
            command = reader.varint();
            p = end - reader.left();
            if (command >= (std::uint64_t(1) << 32))
                malformed();
        }
        const unsigned id = unsigned(command & 7);
        const std::int64_t count = std::int64_t(command >> 3);
        if (id != 1 && id != 2) {
            if (id != 7 || count == 0)
                malformed();
            sink.cut(); // ClosePath
            continue;
        }
        // MoveTo or LineTo, of 1 … (bytes left) / 2 points: too few bytes for the points fails
        // here rather than at the end.
        budget -= count;
        if ((budget < 0) | (std::uint64_t(count - 1) >= std::uint64_t(end - p) / 2))
            malformed();
        const bool ahead = readAhead || std::uint64_t(readable - p) >= 4 * std::uint64_t(count) + 4;
        std::int64_t i = 0;
        std::int64_t dx, dy;
        if (id == 2) {
            auto *out = sink.line(std::size_t(count));
            if (ahead) {
#if defined(PM_TILE_SSSE3)
                if constexpr (PointPairs) {
                    if (count >= 2) {
                        i = pointPairs(p, count / 2, cx, cy, below, out);
                        out += i;
                    }
                    if (i == count - 1 && onePoint(p, cx, cy, below, out)) {
                        ++out;
                        ++i;
                    }
                }
#endif
                for (; i < count && shortDeltas(p, dx, dy); ++i) {
                    moveCursor(cx, cy, dx, dy, below, span);
                    *out++ = sink.point(cx, cy);
                }
                if (p > end)
                    malformed();
            }
            for (; i < count; ++i) {
                movePoint(p, end, cx, cy, below, span);
                *out++ = sink.point(cx, cy);
            }
            sink.lineDone(out);
        } else {
            if (ahead) {
#if defined(PM_TILE_SSSE3)
                if constexpr (PointPairs) {
                    if (count == 1) {
                        sink.cut();
                        if (onePoint(p, cx, cy, below, sink.at)) {
                            ++sink.at;
                            ++i;
                        }
                    }
                }
#endif
                for (; i < count && shortDeltas(p, dx, dy); ++i) {
                    moveCursor(cx, cy, dx, dy, below, span);
                    sink.cut();
                    sink.add(cx, cy);
                }
                if (p > end)
                    malformed();
            }
            for (; i < count; ++i) {
                movePoint(p, end, cx, cy, below, span);
                sink.cut();
                sink.add(cx, cy);
            }
        }
    }
    sink.cut();
    budgetLeft = budget;
    return sink;
}

// Paths as nested lists of projected points.
template <class Point, class Project>
struct NestedPaths {
    Project project;
    std::vector<std::vector<Point>> paths;
    std::vector<Point> path;

    void cut()
    {
        if (!path.empty())
            paths.push_back(std::exchange(path, {}));
    }
    void add(std::int64_t cx, std::int64_t cy) { path.push_back(project(cx, cy)); }
    Point *line(std::size_t n)
    {
        path.resize(path.size() + n);
        return path.data() + path.size() - n;
    }
    Point point(std::int64_t cx, std::int64_t cy) { return project(cx, cy); }
    void lineDone(Point *) {}
};

// Paths appended to an encoded tile's flat point list. The list is kept long enough for the
// points the feature's geometry can hold (a point takes two bytes or more, and no more than
// the budget allows) past the `used` ones, written through a pointer; the caller cuts it to
// the points used when the tile is done.
struct FlatPaths {
    using Point = std::array<std::int32_t, 2>;
    Point *base; // the tile's first point
    Point *at; // where the next point goes
    Point *open; // first point of the current path
    std::uint32_t *end; // where the next path's end goes

    // Past `points` and `ends` in use, room for `room` points and as many paths.
    FlatPaths(TileReader::EncodedTile &tile, std::size_t points, std::size_t ends, std::size_t room)
    {
        if (tile.points.size() < points + room)
            tile.points.resize(std::max(points + room, 2 * tile.points.size()));
        if (tile.pathEnds.size() < ends + room)
            tile.pathEnds.resize(std::max(ends + room, 2 * tile.pathEnds.size()));
        base = tile.points.data();
        at = open = base + points;
        end = tile.pathEnds.data() + ends;
    }
    [[gnu::always_inline]] void cut()
    {
        if (at != open) {
            *end++ = std::uint32_t(at - base);
            open = at;
        }
    }
    void add(std::int64_t cx, std::int64_t cy) { *at++ = point(cx, cy); }
    Point *line(std::size_t) { return at; }
    static Point point(std::int64_t cx, std::int64_t cy) { return {std::int32_t(cx), std::int32_t(cy)}; }
    void lineDone(Point *last) { at = last; }
};

#if defined(PM_TILE_SSSE3)
// The geometry of a feature with runs of LineTo points decoded in pairs, for processors with
// SSSE3: compiled for them as a whole, so that the pairs' decoding is inlined in its loop.
__attribute__((target("ssse3"))) FlatPaths flatGeometrySsse3(Bytes bytes, const std::uint8_t *readable,
                                                             std::int64_t extent, std::int64_t &budget, FlatPaths &&sink)
{
    return geometry<true>(bytes, readable, extent, budget, std::move(sink));
}
#endif

using Tags = std::vector<std::pair<QString, QString>>;
// A feature's tags as indexes into its layer's keys and values, each key at most once.
using TagIndexes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using TagSpan = std::span<const std::pair<std::uint32_t, std::uint32_t>>;

// A layer's keys and values. Their strings are written over from one layer to the next to
// reuse their memory; strings left over wait in `spare`.
struct LayerTable {
    std::vector<QString> keys;
    std::vector<QString> values;
    std::vector<QString> spare;

    // The string at i, the list's end at most.
    QString &at(std::vector<QString> &list, std::size_t i)
    {
        if (i < list.size()) [[likely]]
            return list[i];
        if (spare.empty()) {
            list.emplace_back();
        } else {
            list.push_back(std::move(spare.back()));
            spare.pop_back();
        }
        return list.back();
    }
    void cut(std::vector<QString> &list, std::size_t n)
    {
        for (std::size_t i = n; i < list.size(); ++i)
            spare.push_back(std::move(list[i]));
        list.resize(std::min(n, list.size()));
    }
};

Tags tagTexts(TagSpan indexes, const LayerTable &table)
{
    Tags tags;
    tags.reserve(indexes.size());
    for (const auto &[k, v] : indexes)
        tags.emplace_back(table.keys[k], table.values[v]);
    return tags;
}

// Walks the layers and features of a tile under the structural checks and limits; the rules
// choose the layers and tag keys and take each feature with its tags and geometry bytes.
template <class Rules>
void scanTile(const QByteArray &data, Rules &rules, Cancel cancel)
{
    if (data.isEmpty() || data.size() > TileReader::maxTileBytes)
        malformed();
    const Bytes tile(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
    const std::uint8_t *const tileEnd = tile.data() + tile.size();
    TileReader top(tile);
    LayerTable table;
    std::vector<std::int32_t> keyClass; // per key: the first key of the same text, or -1 when not kept
    QHash<QString, std::int32_t> firstOfText;
    std::vector<Bytes> features;
    // Per kept key: the feature whose tags hold its class (a running number), and where.
    std::vector<std::uint32_t> seenIn, place;
    std::uint32_t serial = 0;
    rules.start(table);
    while (!top.atEnd()) {
        cancel.check();
        const TileReader::Field layerField = top.field();
        if (layerField.key != 3)
            continue;
        QString name;
        std::int64_t extent = 4096;
        // The table's strings are written over, to reuse their memory, and cut to the
        // layer's counts after its fields.
        std::size_t keyCount = 0, valueCount = 0;
        features.clear();
        bool skipped = false;
        bool kept = rules.keepLayer(name);
        TileReader layer(layerField.data);
        while (!layer.atEnd()) {
            const TileReader::Field f = layer.field();
            switch (f.key) {
            case 1:
                name = TileReader::text(f.data);
                kept = rules.keepLayer(name);
                break;
            case 2: features.push_back(f.data); break;
            case 3: TileReader::text(f.data, table.at(table.keys, keyCount++)); break;
            case 4: TileReader(f.data).value(table.at(table.values, valueCount++)); break;
            case 5: extent = cappedInt(f.n); break;
            default: break;
            }
            if (features.size() > std::size_t(TileReader::maxLayerFeatures) ||
                keyCount > std::size_t(TileReader::maxLayerKeys) || valueCount > std::size_t(TileReader::maxLayerValues))
                malformed();
            if (!name.isEmpty() && !kept) {
                skipped = true;
                break;
            }
        }
        if (skipped || !kept || extent < 1 || extent > TileReader::maxExtent)
            continue;
        table.cut(table.keys, keyCount);
        table.cut(table.values, valueCount);
        rules.layer(name, extent, table);
        keyClass.assign(keyCount, -1);
        seenIn.assign(keyCount, 0);
        place.resize(keyCount);
        firstOfText.clear();
        for (std::size_t k = 0; k < keyCount; ++k) {
            const QString &key = table.keys[k];
            if (!rules.keepTag(key))
                continue;
            // Layers have few keys, mostly distinct: compare them directly, hash only many.
            if (keyCount <= 64) {
                std::size_t j = 0;
                while (j < k && (keyClass[j] < 0 || table.keys[j] != key))
                    ++j;
                keyClass[k] = j < k ? keyClass[j] : std::int32_t(k);
            } else {
                auto first = firstOfText.constFind(key);
                if (first == firstOfText.constEnd())
                    first = firstOfText.insert(key, std::int32_t(k));
                keyClass[k] = first.value();
            }
        }
        for (std::size_t i = 0; i < features.size(); ++i) {
            if (i % 128 == 0)
                cancel.check();
            TileReader feature(features[i]);
            std::int64_t type = 0;
            Bytes geometryBytes;
            // The rules' list, which takes this feature's tags at its end.
            TagIndexes &tags = rules.tagList();
            const std::size_t firstTag = tags.size();
            ++serial;
            while (!feature.atEnd()) {
                const TileReader::Field f = feature.field();
                if (f.key == 2) {
                    const std::uint8_t *at = f.data.data();
                    const std::uint8_t *const end = at + f.data.size();
                    while (at != end) {
                        std::uint64_t k, v;
                        // Short pairs read ahead of the end, which is checked after them.
                        if (tileEnd - at >= 8 && twoShortVarints(at, k, v)) [[likely]] {
                            if (at > end)
                                malformed();
                        } else {
                            TileReader run(Bytes(at, std::size_t(end - at)));
                            k = run.varint();
                            if (run.atEnd())
                                malformed();
                            v = run.varint();
                            at = end - run.left();
                        }
                        if (k >= keyCount)
                            malformed();
                        if (v >= valueCount)
                            malformed();
                        const std::int32_t c = keyClass[k];
                        if (c < 0)
                            continue;
                        if (seenIn[std::size_t(c)] == serial) {
                            tags[place[std::size_t(c)]].second = std::uint32_t(v);
                        } else {
                            seenIn[std::size_t(c)] = serial;
                            place[std::size_t(c)] = std::uint32_t(tags.size());
                            tags.emplace_back(std::uint32_t(k), std::uint32_t(v));
                        }
                    }
                } else if (f.key == 3) {
                    type = cappedInt(f.n);
                } else if (f.key == 4) {
                    geometryBytes = f.data;
                }
            }
            rules.feature(name, extent, type, TagSpan(tags).subspan(firstTag), table, geometryBytes, tileEnd);
        }
        rules.layerDone(table);
    }
    rules.finish(table);
}

bool isKept(const QString &text, const std::array<const char *, 9> &list)
{
    return std::any_of(list.begin(), list.end(), [&](const char *k) { return text == QLatin1String(k); });
}

// The scenery's rules: kept layers and tags, drop rules, polygons grouped by winding, points
// in the route's plane.
struct SceneryRules {
    int zoom;
    int x;
    int y;
    const TrackMap &map;
    std::int64_t budget = TileReader::coordinateBudget;
    std::vector<RealMapFeature> out;

    bool keepLayer(const QString &name) const { return isKept(name, TileReader::keptLayers); }
    void layer(const QString &, std::int64_t, const LayerTable &) {}
    void start(LayerTable &) {}
    void layerDone(LayerTable &) {}
    void finish(LayerTable &) {}
    TagIndexes tags; // the feature's
    TagIndexes &tagList()
    {
        tags.clear();
        return tags;
    }
    bool keepTag(const QString &key) const { return isKept(key, TileReader::keptTags); }

    static const QString *find(TagSpan tags, const LayerTable &table, QLatin1String key)
    {
        for (const auto &[k, v] : tags)
            if (table.keys[k] == key)
                return &table.values[v];
        return nullptr;
    }

    bool dropped(const QString &layer, TagSpan tags, const LayerTable &table) const
    {
        if (const QString *b = find(tags, table, QLatin1String("brunnel")); b && *b == QLatin1String("tunnel"))
            return true;
        if (layer == QLatin1String("poi")) {
            const QString *c = find(tags, table, QLatin1String("class"));
            if (c && *c == QLatin1String("tree"))
                return false;
            const QString *s = find(tags, table, QLatin1String("subclass"));
            return !(s && *s == QLatin1String("tree"));
        }
        if (layer == QLatin1String("building")) {
            const QString *h = find(tags, table, QLatin1String("hide_3d"));
            return h && (*h == QLatin1String("1") || *h == QLatin1String("true"));
        }
        return false;
    }

    void add(const QString &layer, int kind, const Tags &tags, std::vector<std::vector<Double2>> paths)
    {
        RealMapFeature f{layer, kind, tags, std::move(paths), {}, {}};
        Double2 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        Double2 hi{-lo.x, -lo.y};
        for (const auto &path : f.paths)
            for (const Double2 &p : path) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
        f.lo = lo;
        f.hi = hi;
        out.push_back(std::move(f));
    }

    void feature(const QString &layer, std::int64_t extent, std::int64_t type, TagSpan indexes,
                 const LayerTable &table, Bytes bytes, const std::uint8_t *readable)
    {
        if (type <= 0 || type >= 4 || dropped(layer, indexes, table))
            return;
        // Latitude and longitude of tile point (fx, fy): y' = π(1 − 2(y + fy)/n) gives
        // sin φ = tanh y' and cos φ = 1 / cosh y' for φ = atan(sinh y').
        const double n = std::ldexp(1.0, zoom);
        const double e = double(extent);
        constexpr double degree = std::numbers::pi / 180.0;
        auto project = [&](std::int64_t cx, std::int64_t cy) {
            const double t = std::numbers::pi * (1 - 2 * (y + double(cy) / e) / n);
            const double lambda = ((x + double(cx) / e) / n * 360 - 180) * degree;
            return map.point(std::tanh(t), 1 / std::cosh(t), lambda - map.longitude0());
        };
        auto paths = geometry(bytes, readable, extent, budget, NestedPaths<Double2, decltype(project)>{project, {}, {}}).paths;
        if (paths.empty())
            return;
        const Tags tags = tagTexts(indexes, table);
        if (type != 3) {
            for (auto &path : paths)
                add(layer, int(type), tags, {std::move(path)});
        } else {
            std::vector<std::vector<Double2>> group;
            for (auto &ring : paths) {
                if (ring.size() < 3)
                    continue;
                double area = 0;
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const Double2 a = ring[i], b = ring[(i + 1) % ring.size()];
                    area += a.x * b.y - a.y * b.x;
                }
                if (area < 0 && !group.empty()) {
                    add(layer, 3, tags, std::move(group));
                    group = {};
                }
                group.push_back(std::move(ring));
            }
            if (!group.empty())
                add(layer, 3, tags, std::move(group));
        }
        if (out.size() >= std::size_t(TileReader::maxTileFeatures))
            malformed();
    }
};

struct EncodedRules {
    TileReader::EncodedTile &out;
    std::size_t layers = 0; // layers of `out` in use; those past it keep their lists' memory
    std::size_t points = 0; // points of `out` in use; the list is longer while decoding
    std::size_t ends = 0; // the same for path ends
    std::int64_t budget = TileReader::coordinateBudget;

    bool keepLayer(const QString &) const { return true; }
    bool keepTag(const QString &) const { return true; }
    void layer(const QString &name, std::int64_t extent, const LayerTable &)
    {
        if (layers == out.layers.size())
            out.layers.emplace_back();
        out.layers[layers].name = name;
        out.layers[layers].extent = extent;
        ++layers;
    }
    // The strings of the tile decoded before into `out` are written over by this one.
    void start(LayerTable &table)
    {
        table.spare = std::move(out.spareTexts);
        for (TileReader::EncodedTile::Layer &layer : out.layers) {
            table.cut(layer.keys, 0);
            table.cut(layer.values, 0);
        }
    }
    // The layer's keys and values move into the output once its features are read; the
    // table takes the output's emptied lists to fill next.
    void layerDone(LayerTable &table)
    {
        std::swap(out.layers[layers - 1].keys, table.keys);
        std::swap(out.layers[layers - 1].values, table.values);
    }
    void finish(LayerTable &table)
    {
        table.cut(table.keys, 0);
        table.cut(table.values, 0);
        out.spareTexts = std::move(table.spare);
    }
    // Tags go straight to the output's list.
    TagIndexes &tagList() { return out.tags; }
    void feature(const QString &, std::int64_t extent, std::int64_t type, TagSpan indexes, const LayerTable &,
                 Bytes bytes, const std::uint8_t *readable)
    {
        TileReader::EncodedTile::Feature f;
        f.layer = std::uint32_t(layers - 1);
        f.type = type;
        f.tagBegin = std::uint32_t(indexes.data() - out.tags.data());
        f.tagEnd = std::uint32_t(out.tags.size());
        f.pathBegin = std::uint32_t(ends);
        FlatPaths room(out, points, ends, std::min(bytes.size() / 2, std::size_t(budget)));
#if defined(PM_TILE_SSSE3)
        const FlatPaths sink = haveSsse3 ? flatGeometrySsse3(bytes, readable, extent, budget, std::move(room))
                                         : geometry(bytes, readable, extent, budget, std::move(room));
#else
        const FlatPaths sink = geometry(bytes, readable, extent, budget, std::move(room));
#endif
        points = std::size_t(sink.at - out.points.data());
        ends = std::size_t(sink.end - out.pathEnds.data());
        f.pathEnd = std::uint32_t(ends);
        out.features.push_back(f);
        if (out.features.size() >= std::size_t(TileReader::maxTileFeatures))
            malformed();
    }
};

} // namespace

void TileReader::malformed() { throw RealTileException(RealTileError::malformed); }

const std::uint8_t *TileReader::longVarint(const std::uint8_t *at, const std::uint8_t *end, std::uint64_t &value)
{
    value = 0;
    for (int i = 0; i < 10; ++i) {
        if (at == end)
            malformed();
        const std::uint8_t b = *at++;
        if (i == 9 && b > 1)
            malformed();
        value |= std::uint64_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return at;
    }
    malformed();
}

std::uint64_t TileReader::fixedValue(unsigned wire)
{
    if (wire == 1)
        return fixed(8);
    if (wire == 5)
        return fixed(4);
    malformed();
}

std::uint64_t TileReader::fixed(std::size_t size)
{
    if (left() < size)
        malformed();
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < size; ++i)
        n |= std::uint64_t(m_at[i]) << (8 * i);
    m_at += size;
    return n;
}

QString TileReader::text(std::span<const std::uint8_t> bytes)
{
    QString s;
    text(bytes, s);
    return s;
}

void TileReader::text(std::span<const std::uint8_t> bytes, QString &into)
{
    const std::size_t n = std::min<std::size_t>(bytes.size(), maxTextBytes);
    const std::uint8_t *const p = bytes.data();
    if (n == 0) {
        into = QString::fromUtf8(reinterpret_cast<const char *>(p), 0);
        return;
    }
    char16_t *const out = room(into, n);
    // ASCII widened eight bytes at a time, then byte by byte.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (littleWord(p + i) & 0x8080808080808080u)
            break;
        widenAscii(p + i, out + i);
    }
    while (i < n && p[i] < 0x80) {
        out[i] = char16_t(p[i]);
        ++i;
    }
    if (i == n)
        return;
    // Decoded here into the string's own memory when well-formed, else repaired by Qt.
    const std::size_t units = utf16(p + i, n - i, out + i);
    if (units == notDecoded)
        into = QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(n));
    else if (i + units != n)
        into.resize(qsizetype(i + units));
}

QString TileReader::value()
{
    QString s;
    value(s);
    return s;
}

void TileReader::value(QString &into)
{
    // Mostly a string (field 1) under 128 bytes.
    if (left() >= 2 && m_at[0] == 0x0A && m_at[1] < 0x80 && m_at[1] <= left() - 2) {
        text(std::span<const std::uint8_t>(m_at + 2, m_at[1]), into);
        return;
    }
    if (atEnd()) {
        into = QStringLiteral("");
        return;
    }
    const Field f = field();
    switch (f.key) {
    case 1: text(f.data, into); break;
    case 2: {
        const auto bits = std::uint32_t(f.n);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        floatText(v, into);
        break;
    }
    case 3: {
        double v;
        std::memcpy(&v, &f.n, sizeof v);
        floatText(v, into);
        break;
    }
    case 4: integerText(std::int64_t(f.n), into); break;
    case 6: integerText(zigzag(f.n), into); break;
    case 7: into = f.n ? QStringLiteral("true") : QStringLiteral("false"); break;
    default: integerText(f.n, into); break;
    }
}

std::vector<RealMapFeature> TileReader::features(const QByteArray &data, int zoom, int x, int y, const RealTrack &track,
                                                 const std::atomic<bool> *cancelled)
{
    return features(data, zoom, x, y, track.map(), cancelled);
}

std::vector<RealMapFeature> TileReader::features(const QByteArray &data, int zoom, int x, int y, const TrackMap &map,
                                                 const std::atomic<bool> *cancelled)
{
    SceneryRules rules{zoom, x, y, map, TileReader::coordinateBudget, {}, {}};
    scanTile(data, rules, Cancel{cancelled});
    return std::move(rules.out);
}

TileReader::EncodedTile TileReader::encodedTile(const QByteArray &data)
{
    EncodedTile tile;
    encodedTile(data, tile);
    return tile;
}

void TileReader::encodedTile(const QByteArray &data, EncodedTile &into)
{
    into.features.clear();
    into.tags.clear();
    // Room enough for most tiles without moving (a point takes 2 bytes or more, a tag pair 2);
    // memory only reserved is not touched, and a result written over already has it.
    const std::size_t size = std::size_t(std::clamp<qsizetype>(data.size(), 0, maxTileBytes));
    into.points.reserve(size / 4);
    into.tags.reserve(size / 8);
    into.features.reserve(size / 32);
    into.pathEnds.reserve(size / 16);
    EncodedRules rules{into};
    scanTile(data, rules, Cancel{nullptr});
    into.layers.resize(rules.layers);
    into.points.resize(rules.points);
    into.pathEnds.resize(rules.ends);
}

std::vector<TileReader::EncodedFeature> TileReader::encodedFeatures(const QByteArray &data)
{
    const EncodedTile tile = encodedTile(data);
    std::vector<EncodedFeature> out;
    out.reserve(tile.features.size());
    for (const EncodedTile::Feature &f : tile.features) {
        const EncodedTile::Layer &layer = tile.layers[f.layer];
        EncodedFeature e{layer.name, layer.extent, f.type, {}, {}};
        for (std::uint32_t t = f.tagBegin; t < f.tagEnd; ++t)
            e.tags.emplace_back(layer.keys[tile.tags[t].first], layer.values[tile.tags[t].second]);
        for (std::uint32_t p = f.pathBegin; p < f.pathEnd; ++p) {
            const std::uint32_t from = p == 0 ? 0 : tile.pathEnds[p - 1];
            e.paths.emplace_back();
            for (std::uint32_t i = from; i < tile.pathEnds[p]; ++i)
                e.paths.back().push_back({tile.points[i][0], tile.points[i][1]});
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace pm
