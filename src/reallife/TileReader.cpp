#include "reallife/TileReader.h"

#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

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

// Shortest text that reads back as the same value; integral values keep a ".0".
template <class Float>
QString floatText(Float v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

template <class Integer>
QString integerText(Integer v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

struct Cancel {
    const std::atomic<bool> *flag;
    void check() const
    {
        if (flag && flag->load(std::memory_order_relaxed))
            throw TrackCancelledException();
    }
};

// Decodes one feature's geometry commands into a sink: add(cx, cy) for every point (the
// cursor, tile units), cut() where a path ends (at MoveTo, ClosePath and the end; the sink
// ignores a cut of an empty path) and reserve(n) before a run of n LineTo points.
template <bool moveTo, class Sink>
void geometryRun(TileReader &reader, std::int64_t count, std::int64_t limit, std::int64_t &cx, std::int64_t &cy,
                 Sink &sink)
{
    // |c| < limit exactly when c + limit - 1 lies in 0 … 2·limit − 2.
    const std::uint64_t span = std::uint64_t(2 * limit - 2);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint64_t dx = reader.varint();
        const std::uint64_t dy = reader.varint();
        if ((dx | dy) >> 32)
            malformed();
        cx += zigzag(dx);
        cy += zigzag(dy);
        if ((std::uint64_t(cx + limit - 1) > span) | (std::uint64_t(cy + limit - 1) > span))
            malformed();
        if constexpr (moveTo)
            sink.cut();
        sink.add(cx, cy);
    }
}

template <class Sink>
void geometry(Bytes bytes, std::int64_t extent, std::int64_t &budget, Sink &sink)
{
    TileReader reader(bytes);
    std::int64_t cx = 0, cy = 0;
    const std::int64_t limit = 8 * extent;
    while (!reader.atEnd()) {
        const std::uint64_t command = reader.varint();
        if (command >= (std::uint64_t(1) << 32))
            malformed();
        const unsigned id = unsigned(command & 7);
        const std::int64_t count = std::int64_t(command >> 3);
        if (count == 0)
            malformed();
        if (id == 7) {
            sink.cut();
            continue;
        }
        if (id != 1 && id != 2)
            malformed();
        budget -= count;
        if (budget < 0)
            malformed();
        // A point takes two bytes or more: a longer run would run out of bytes.
        if (std::uint64_t(count) > reader.left() / 2)
            malformed();
        if (id == 1) {
            geometryRun<true>(reader, count, limit, cx, cy, sink);
        } else {
            sink.reserve(count);
            geometryRun<false>(reader, count, limit, cx, cy, sink);
        }
    }
    sink.cut();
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
    void reserve(std::int64_t n) { path.reserve(path.size() + std::size_t(n)); }
    void add(std::int64_t cx, std::int64_t cy) { path.push_back(project(cx, cy)); }
};

// Room for `more` items at the end of a list, growing it geometrically.
template <class T>
void reserveMore(std::vector<T> &list, std::size_t more)
{
    const std::size_t need = list.size() + more;
    if (need > list.capacity())
        list.reserve(std::max(need, 2 * list.capacity()));
}

// Paths appended to an encoded tile's flat point list.
struct FlatPaths {
    TileReader::EncodedTile &tile;
    std::size_t open; // first point of the current path

    void cut()
    {
        if (tile.points.size() > open) {
            tile.pathEnds.push_back(std::uint32_t(tile.points.size()));
            open = tile.points.size();
        }
    }
    void reserve(std::int64_t n) { reserveMore(tile.points, std::size_t(n)); }
    void add(std::int64_t cx, std::int64_t cy) { tile.points.push_back({std::int32_t(cx), std::int32_t(cy)}); }
};

using Tags = std::vector<std::pair<QString, QString>>;
// A feature's tags as indexes into its layer's keys and values, each key at most once.
using TagIndexes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct LayerTable {
    std::vector<QString> keys;
    std::vector<QString> values;
};

Tags tagTexts(const TagIndexes &indexes, const LayerTable &table)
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
    TileReader top(tile);
    LayerTable table;
    std::vector<std::int32_t> keyClass; // per key: the first key of the same text, or -1 when not kept
    QHash<QString, std::int32_t> firstOfText;
    std::vector<Bytes> features;
    TagIndexes tags;
    while (!top.atEnd()) {
        cancel.check();
        const TileReader::Field layerField = top.field();
        if (layerField.key != 3)
            continue;
        QString name;
        std::int64_t extent = 4096;
        table.keys.clear();
        table.values.clear();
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
            case 3: table.keys.push_back(TileReader::text(f.data)); break;
            case 4: table.values.push_back(TileReader(f.data).value()); break;
            case 5: extent = cappedInt(f.n); break;
            default: break;
            }
            if (features.size() > std::size_t(TileReader::maxLayerFeatures) ||
                table.keys.size() > std::size_t(TileReader::maxLayerKeys) ||
                table.values.size() > std::size_t(TileReader::maxLayerValues))
                malformed();
            if (!name.isEmpty() && !kept) {
                skipped = true;
                break;
            }
        }
        if (skipped || !kept || extent < 1 || extent > TileReader::maxExtent)
            continue;
        rules.layer(name, extent, table);
        const std::size_t keyCount = table.keys.size(), valueCount = table.values.size();
        keyClass.assign(keyCount, -1);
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
            tags.clear();
            while (!feature.atEnd()) {
                const TileReader::Field f = feature.field();
                if (f.key == 2) {
                    TileReader run(f.data);
                    while (!run.atEnd()) {
                        const std::uint64_t k = run.varint();
                        if (run.atEnd())
                            malformed();
                        const std::uint64_t v = run.varint();
                        if (k >= keyCount || v >= valueCount)
                            malformed();
                        const std::int32_t c = keyClass[k];
                        if (c < 0)
                            continue;
                        auto same = std::find_if(tags.begin(), tags.end(),
                                                 [&](const auto &t) { return keyClass[t.first] == c; });
                        if (same != tags.end())
                            same->second = std::uint32_t(v);
                        else
                            tags.emplace_back(std::uint32_t(k), std::uint32_t(v));
                    }
                } else if (f.key == 3) {
                    type = cappedInt(f.n);
                } else if (f.key == 4) {
                    geometryBytes = f.data;
                }
            }
            rules.feature(name, extent, type, tags, table, geometryBytes);
        }
        rules.layerDone(table);
    }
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
    void layerDone(LayerTable &) {}
    bool keepTag(const QString &key) const { return isKept(key, TileReader::keptTags); }

    static const QString *find(const TagIndexes &tags, const LayerTable &table, QLatin1String key)
    {
        for (const auto &[k, v] : tags)
            if (table.keys[k] == key)
                return &table.values[v];
        return nullptr;
    }

    bool dropped(const QString &layer, const TagIndexes &tags, const LayerTable &table) const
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

    void feature(const QString &layer, std::int64_t extent, std::int64_t type, const TagIndexes &indexes,
                 const LayerTable &table, Bytes bytes)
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
        NestedPaths<Double2, decltype(project)> sink{project, {}, {}};
        geometry(bytes, extent, budget, sink);
        auto paths = std::move(sink.paths);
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
    // The layer's keys and values move into the output once its features are read; the
    // table takes the lists the output held before, to fill them again.
    void layerDone(LayerTable &table)
    {
        TileReader::EncodedTile::Layer &layer = out.layers[layers - 1];
        std::swap(layer.keys, table.keys);
        std::swap(layer.values, table.values);
    }
    void feature(const QString &, std::int64_t extent, std::int64_t type, const TagIndexes &indexes, const LayerTable &,
                 Bytes bytes)
    {
        TileReader::EncodedTile::Feature f;
        f.layer = std::uint32_t(layers - 1);
        f.type = type;
        f.tagBegin = std::uint32_t(out.tags.size());
        out.tags.insert(out.tags.end(), indexes.begin(), indexes.end());
        f.tagEnd = std::uint32_t(out.tags.size());
        f.pathBegin = std::uint32_t(out.pathEnds.size());
        FlatPaths sink{out, out.points.size()};
        geometry(bytes, extent, budget, sink);
        f.pathEnd = std::uint32_t(out.pathEnds.size());
        out.features.push_back(f);
        if (out.features.size() >= std::size_t(TileReader::maxTileFeatures))
            malformed();
    }
};

} // namespace

void TileReader::malformed() { throw RealTileException(RealTileError::malformed); }

std::uint64_t TileReader::longVarint()
{
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (m_at == m_end)
            malformed();
        const std::uint8_t b = *m_at++;
        if (i == 9 && b > 1)
            malformed();
        value |= std::uint64_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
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
    const std::size_t n = std::min<std::size_t>(bytes.size(), maxTextBytes);
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), qsizetype(n));
}

QString TileReader::value()
{
    if (atEnd())
        return QStringLiteral("");
    const Field f = field();
    switch (f.key) {
    case 1: return text(f.data);
    case 2: {
        const auto bits = std::uint32_t(f.n);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return floatText(v);
    }
    case 3: {
        double v;
        std::memcpy(&v, &f.n, sizeof v);
        return floatText(v);
    }
    case 4: return integerText(std::int64_t(f.n));
    case 6: return integerText(zigzag(f.n));
    case 7: return f.n ? QStringLiteral("true") : QStringLiteral("false");
    default: return integerText(f.n);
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
    SceneryRules rules{zoom, x, y, map, TileReader::coordinateBudget, {}};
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
    into.pathEnds.clear();
    into.points.clear();
    EncodedRules rules{into};
    scanTile(data, rules, Cancel{nullptr});
    into.layers.resize(rules.layers);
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
