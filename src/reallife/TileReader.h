#pragma once

#include "reallife/RealMapFeature.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace pm {

class RealTrack;
class TrackMap;

// An allocator whose lists leave new elements of trivial types uninitialised on resize, for
// lists that are lengthened first and written after.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// The scenery's reader of vector map tiles (protobuf-encoded layers of features). It reads
// only what the scenery uses and fails a whole tile with RealTileError::malformed on any
// structural fault or exceeded limit. A cursor over the bytes of one message.
class TileReader {
public:
    struct Field {
        std::int64_t key = 0; // field number
        std::uint64_t n = 0; // varint or fixed value; 0 for a length-delimited field
        std::span<const std::uint8_t> data; // a length-delimited field's payload
    };

    static constexpr std::array<const char *, 9> keptLayers{
        "building", "transportation", "water", "waterway", "landcover", "landuse", "park", "place", "poi"};
    static constexpr std::array<const char *, 9> keptTags{
        "render_height", "render_min_height", "colour", "hide_3d", "class", "subclass", "name", "brunnel", "surface"};

    static constexpr std::int64_t maxTileBytes = 6000000;
    static constexpr int maxLayerFeatures = 60000;
    static constexpr int maxLayerKeys = 2048;
    static constexpr int maxLayerValues = 80000;
    static constexpr std::int64_t maxExtent = 65536;
    static constexpr int maxTextBytes = 512;
    static constexpr std::int64_t coordinateBudget = 320000;
    static constexpr int maxTileFeatures = 90000;

    explicit TileReader(std::span<const std::uint8_t> bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    bool atEnd() const { return m_at == m_end; }
    std::size_t left() const { return std::size_t(m_end - m_at); }
    // Varints of one and two bytes (most of a tile's) are read here, longer ones out of line.
    [[gnu::always_inline]] std::uint64_t varint()
    {
        if (m_at != m_end) {
            const std::uint64_t b0 = m_at[0];
            if (b0 < 0x80) {
                ++m_at;
                return b0;
            }
            if (m_end - m_at >= 2 && m_at[1] < 0x80) {
                const std::uint64_t v = (b0 & 0x7F) | (std::uint64_t(m_at[1]) << 7);
                m_at += 2;
                return v;
            }
        }
        std::uint64_t v;
        m_at = longVarint(m_at, m_end, v);
        return v;
    }
    [[gnu::always_inline]] Field field()
    {
        const std::uint64_t key = varint();
        if (key >= (std::uint64_t(1) << 32) || key <= 7)
            malformed();
        Field f;
        // Tested in turn rather than through a table: the fields of a feature alternate
        // between varints and length-delimited ones, which conditional branches predict.
        const unsigned wire = unsigned(key & 7);
        if (wire == 2) {
            const std::uint64_t length = varint();
            if (length > 4294967295u || length > left())
                malformed();
            f.data = std::span<const std::uint8_t>(m_at, std::size_t(length));
            m_at += length;
        } else if (wire == 0) {
            f.n = varint();
        } else {
            f.n = fixedValue(wire);
        }
        f.key = std::int64_t(key >> 3);
        return f;
    }
    // The whole of this reader as one Value message, as text.
    QString value();
    void value(QString &into); // the same written over `into`
    // The first 512 bytes as UTF-8, invalid sequences replaced.
    static QString text(std::span<const std::uint8_t> bytes);
    static void text(std::span<const std::uint8_t> bytes, QString &into);

    // The kept features of a tile (zoom, x, y) in the route's local plane, in tile order.
    // Throws RealTileException (malformed), or TrackCancelledException once `cancelled` is set.
    static std::vector<RealMapFeature> features(const QByteArray &data, int zoom, int x, int y, const RealTrack &track,
                                                const std::atomic<bool> *cancelled = nullptr);
    // The same for a route's map (TrackMap) alone.
    static std::vector<RealMapFeature> features(const QByteArray &data, int zoom, int x, int y, const TrackMap &map,
                                                const std::atomic<bool> *cancelled = nullptr);

    // One feature as the tile encodes it: every layer and attribute, the geometry in tile units
    // (x right, y down) with its paths as the commands cut them. Under the same checks and
    // limits as features(); for inspecting tiles and checking the reader.
    struct EncodedFeature {
        QString layer;
        std::int64_t extent = 0;
        std::int64_t type = 0;
        std::vector<std::pair<QString, QString>> tags;
        std::vector<std::vector<std::array<std::int64_t, 2>>> paths;
    };
    static std::vector<EncodedFeature> encodedFeatures(const QByteArray &data);

    // The same in flat lists: a feature's tags index its layer's keys and values, its paths
    // index `pathEnds` (path p holds the points from the end of path p - 1 up to pathEnds[p]).
    struct EncodedTile {
        struct Layer {
            QString name;
            std::int64_t extent = 0;
            std::vector<QString> keys;
            std::vector<QString> values;
        };
        struct Feature {
            std::uint32_t layer = 0;
            std::int64_t type = 0;
            std::uint32_t tagBegin = 0, tagEnd = 0;
            std::uint32_t pathBegin = 0, pathEnd = 0;
        };
        std::vector<Layer> layers;
        std::vector<Feature> features;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> tags;
        std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> pathEnds;
        std::vector<std::array<std::int32_t, 2>, UninitialisedAllocator<std::array<std::int32_t, 2>>> points;
        std::vector<QString> spareTexts; // strings kept for the next encodedTile(data, *this)
    };
    static EncodedTile encodedTile(const QByteArray &data);

    // Decodes into `into`, reusing the memory of its lists (for decoding many tiles in a row);
    // on failure `into` is left in an unspecified state.
    static void encodedTile(const QByteArray &data, EncodedTile &into);

private:
    // Takes and gives the position rather than `this`, so that a reader kept in registers
    // stays there.
    static const std::uint8_t *longVarint(const std::uint8_t *at, const std::uint8_t *end, std::uint64_t &value);
    std::uint64_t fixed(std::size_t size);
    [[gnu::noinline]] std::uint64_t fixedValue(unsigned wire); // a fixed64 or fixed32 field's value; else malformed
    [[noreturn]] static void malformed();

    const std::uint8_t *m_at;
    const std::uint8_t *m_end;
};

} // namespace pm
