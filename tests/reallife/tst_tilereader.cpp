/*
 * Tests the vector tile reader at each of its levels: single protobuf fields, text decoding,
 * encoded features in tile coordinates, and scenery features in the plane of a route. Expected
 * results come from three places: the JSON beside the fixture tiles, tiles and JSON made at run
 * time by a Node script, and small tiles assembled by hand around a limit or rule. The small
 * helpers at the top load files, decode the fixtures' geometry independently of the reader, and
 * turn a thrown tile error into a yes or no. Tests that need the npm packages skip themselves when
 * these are absent, while the hand-built ones run without them. The tests share no state, so their
 * order does not matter.
 */
#include "reallife/RealTrackError.h"
#include "reallife/TileReader.h"

#include "TileWriter.h"
#include "TrackFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace pm;
using namespace tilewriter;

namespace {

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file, and readJson turns
    // that into an empty object. Callers therefore guard with minimum counts, or compare sizes, so
    // that missing data does not pass as agreement.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject readJson(const QString &path) { return QJsonDocument::fromJson(readAll(path)).object(); }

// The route the map tiles are read for: its origin in the middle of Hamburg.
std::shared_ptr<const RealTrack> hamburg()
{
    // Every call builds a new track, so a test that needs the route's map for its own projection
    // keeps the pointer, as peerTiles does.
    auto samples = trackfixture::eastward(26, 4, [](int) { return 10.0; });
    return RealTrack::make(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("fedcba9876543210fedcba9876543210"),
                           QStringLiteral("Alster"), QString(), 100, TrackMap(53.5626, 10.0075), std::move(samples));
}

// The defaults address one tile of zoom 14. Its west edge lies at 8637 / 16384 * 360 - 180, about
// 9.778 degrees east, which is west of the route's origin at 10.0075. Hand-built tiles use this
// address too, so their local points are far from zero and tests compare them with each other
// instead of with fixed numbers.
std::vector<RealMapFeature> read(const QByteArray &tile, int zoom = 14, int x = 8637, int y = 5297)
{
    return TileReader::features(tile, zoom, x, y, *hamburg());
}

bool isMalformed(const QByteArray &tile)
{
    // False covers two outcomes: the tile was read, or it failed with a tile error other than
    // malformed. Exceptions of other types are not caught here and fail the running test.
    try {
        read(tile);
    } catch (const RealTileException &e) {
        return e.error() == RealTileError::malformed;
    }
    return false;
}

// The text a value of the corpus's JSON form reads as; numbers compared by value.
bool sameValue(const QJsonValue &expected, const QString &text)
{
    // The JSON type picks the comparison. Strings must match exactly, so a string "12" does not
    // match the text "12.0", while a JSON number 12 does.
    if (expected.isString())
        return expected.toString() == text;
    if (expected.isBool())
        return text == (expected.toBool() ? u"true" : u"false");
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The tolerance is relative above 1 and absolute below it: 1e-6 for 0.1, but 1 for a value of
    // 1000000. This leaves room for floats written with few digits and for integers too large for
    // a double. Text that does not parse as a number fails whatever the expected value is.
    return ok && std::abs(v - expected.toDouble()) <= 1e-6 * std::max(1.0, std::abs(v));
}

QJsonValue corpusValue(const QJsonObject &value)
{
    // A value object names its type by its key, and the first key found in this order wins. An
    // object with none of them gives a null value, which sameValue then treats as the number 0.
    for (const char *k : {"string_value", "float_value", "double_value", "int_value", "uint_value", "sint_value", "bool_value"})
        if (value.contains(QLatin1String(k)))
            return value.value(QLatin1String(k));
    return {};
}

// The paths of a command list as the corpus's JSON writes it: the cursor persists, MoveTo
// and ClosePath end a path.
std::vector<std::vector<std::array<std::int64_t, 2>>> corpusPaths(const QJsonArray &commands)
{
    std::vector<std::vector<std::array<std::int64_t, 2>>> paths;
    std::vector<std::array<std::int64_t, 2>> path;
    // The cursor lives outside the command loop because each delta is relative to the last point
    // of the whole feature, also across a MoveTo or a ClosePath.
    std::int64_t x = 0, y = 0;
    for (qsizetype i = 0; i < commands.size();) {
        const auto c = std::uint64_t(commands[i++].toDouble());
        // The low three bits are the command and the rest is its repeat count: 9 is MoveTo once (9
        // & 7 = 1, 9 >> 3 = 1), 26 is LineTo three times, and 15 is ClosePath once.
        const auto id = c & 7, count = c >> 3;
        // ClosePath takes no parameters and leaves the cursor where it is. The first point is not
        // repeated at the end of the ring, which is also how the reader is expected to deliver its
        // paths.
        if (id == 7) {
            if (!path.empty())
                paths.push_back(std::exchange(path, {}));
            continue;
        }
        // The second condition wants both x and y to be present, so a list cut short ends the run
        // instead of reading past the array.
        for (std::uint64_t k = 0; k < count && i + 1 < commands.size(); ++k) {
            const auto dx = std::uint64_t(commands[i++].toDouble()), dy = std::uint64_t(commands[i++].toDouble());
            // Undoes the zigzag coding, in which the lowest bit holds the sign: 5 gives 2 ^ -1 =
            // -3, and 6 gives 3 ^ 0 = 3.
            x += std::int64_t(dx >> 1) ^ -std::int64_t(dx & 1);
            y += std::int64_t(dy >> 1) ^ -std::int64_t(dy & 1);
            // Checked for each point and not once per command, so a MoveTo with count 3, a
            // multi-point, gives three paths of one point each.
            if (id == 1 && !path.empty())
                paths.push_back(std::exchange(path, {}));
            path.push_back({x, y});
        }
    }
    if (!path.empty())
        paths.push_back(path);
    return paths;
}

QString fixturesDir() { return pm::test::nodeModules() + QStringLiteral("/@mapbox/mvt-fixtures/fixtures"); }

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestTileReader : public QObject {
    Q_OBJECT

private slots:
    void corpus();
    void peerTiles();
    void sceneryRules();
    void limits_data();
    void limits();
    void valueTexts_data();
    void valueTexts();
    void polygonGrouping();
    void lineRuns_data();
    void lineRuns();
    void fields();
    void cancellation();
    void texts();
    void tilesInOneResult();
};

// Every tile of the fixture corpus: valid ones decode to what the corpus describes, invalid
// ones are refused as malformed or decode without touching memory they do not own (the
// sanitiser builds run this too).
void TestTileReader::corpus()
{
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    const QDir dir(fixturesDir());
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Guards against an empty or partly installed package, with which the loop below would check
    // little or nothing and still pass.
    QVERIFY(names.size() > 60);
    // Valid tiles the reader refuses by its own limits: coordinates far outside the tile (049,
    // 050), a MoveTo count past the tile's coordinate budget (057).
    const QStringList beyondLimits{QStringLiteral("049"), QStringLiteral("050"), QStringLiteral("057")};
    int valid = 0, refused = 0, invalid = 0;
    QStringList readInvalid;
    for (const QString &name : names) {
        const QJsonObject info = readJson(dir.filePath(name + QStringLiteral("/info.json")));
        const QJsonObject expected = readJson(dir.filePath(name + QStringLiteral("/tile.json")));
        const QByteArray bytes = readAll(dir.filePath(name + QStringLiteral("/tile.mvt")));
        // An entry without a v2 verdict counts as invalid, since toBool() gives false for a
        // missing value. It is then only decoded and not compared.
        const bool isValid = info.value(QStringLiteral("validity")).toObject().value(QStringLiteral("v2")).toBool();
        std::vector<TileReader::EncodedFeature> features;
        bool malformed = false;
        // Decoding comes before the look at validity, so that invalid tiles run through the reader
        // as well. A tile error of any other kind than malformed fails the test for every tile.
        try {
            features = TileReader::encodedFeatures(bytes);
        } catch (const RealTileException &e) {
            QCOMPARE(e.error(), RealTileError::malformed);
            malformed = true;
        }
        if (!isValid) {
            ++invalid;
            refused += malformed ? 1 : 0;
            // An invalid tile that decodes is no failure. It is collected with the corpus's own
            // description of its fault, so that the log line at the end shows which faults the
            // reader tolerates.
            if (!malformed)
                readInvalid << name + QLatin1Char(' ') + info.value(QStringLiteral("validity")).toObject().value(QStringLiteral("error")).toString();
            continue;
        }
        if (bytes.isEmpty()) { // a tile without layers: nothing to read, refused by size
            QVERIFY2(malformed, qPrintable(name));
            continue;
        }
        if (beyondLimits.contains(name)) {
            QVERIFY2(malformed, qPrintable(name));
            continue;
        }
        QVERIFY2(!malformed, qPrintable(name + QStringLiteral(" was refused")));
        ++valid;
        // Runs through the reader's flat feature list while the loops below walk the JSON layer by
        // layer. Both must be in the same order, and a skipped layer must not move it.
        std::size_t at = 0;
        for (const QJsonValue &l : expected.value(QStringLiteral("layers")).toArray()) {
            const QJsonObject layer = l.toObject();
            // A layer without an extent has 4096. Layers outside 1 to 65536 are expected to give
            // no features at all, so the loop passes over them without taking any from the
            // reader's list.
            const auto extent = std::int64_t(layer.value(QStringLiteral("extent")).toDouble(4096));
            if (extent < 1 || extent > 65536)
                continue;
            const QJsonArray keys = layer.value(QStringLiteral("keys")).toArray();
            const QJsonArray values = layer.value(QStringLiteral("values")).toArray();
            for (const QJsonValue &fv : layer.value(QStringLiteral("features")).toArray()) {
                const QJsonObject f = fv.toObject();
                QVERIFY2(at < features.size(), qPrintable(name));
                const TileReader::EncodedFeature &got = features[at++];
                QCOMPARE(got.layer, layer.value(QStringLiteral("name")).toString());
                QCOMPARE(got.extent, extent);
                QCOMPARE(got.type, std::int64_t(f.value(QStringLiteral("type")).toDouble(0)));
                const QJsonArray tags = f.value(QStringLiteral("tags")).toArray();
                // Tags are pairs of indexes into the layer's keys and values: [0, 0, 1, 2] means
                // key 0 with value 0 and key 1 with value 2, so four numbers make two decoded
                // tags.
                QCOMPARE(got.tags.size(), std::size_t(tags.size() / 2));
                for (qsizetype t = 0; t + 1 < tags.size(); t += 2) {
                    const QString key = keys[int(tags[t].toDouble())].toString();
                    const auto &pair = got.tags[std::size_t(t / 2)];
                    QCOMPARE(pair.first, key);
                    const QJsonValue value = corpusValue(values[int(tags[t + 1].toDouble())].toObject());
                    QVERIFY2(sameValue(value, pair.second), qPrintable(name + QStringLiteral(": ") + pair.second));
                }
                QVERIFY2(got.paths == corpusPaths(f.value(QStringLiteral("geometry")).toArray()), qPrintable(name));
            }
        }
        // Catches features the reader delivers beyond those described. The check at the head of
        // the feature loop only catches missing ones.
        QCOMPARE(at, features.size());
    }
    qInfo("%d valid tiles decode as described; %d of %d invalid tiles refused, these read: %s", valid, refused, invalid,
          qPrintable(readInvalid.join(QStringLiteral(", "))));
    // Lower bounds on both groups, so that a reader refusing nothing, or a corpus whose verdicts
    // no longer parse, cannot pass with the comparisons left out.
    QVERIFY(valid > 40);
    QVERIFY(refused > 10);
}

// Tiles made from GeoJSON by geojson-vt and vt-pbf decode as @mapbox/vector-tile decodes them.
void TestTileReader::peerTiles()
{
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    QTemporaryDir dir;
    QByteArray err;
    // The script must have finished before the directory is listed. It leaves a .json with the
    // decoded features beside each .mvt, and the loop pairs them by base name.
    QCOMPARE(pm::test::runNode(pm::test::sourcePath(QStringLiteral("tests/reallife/vector_tiles.mjs")),
                               {QStringLiteral("make"), dir.path()}, nullptr, &err),
             0);
    const QStringList tiles = QDir(dir.path()).entryList({QStringLiteral("*.mvt")}, QDir::Files, QDir::Name);
    QVERIFY(tiles.size() >= 5);
    for (const QString &file : tiles) {
        const QByteArray bytes = readAll(dir.filePath(file));
        const QJsonObject peer = readJson(dir.filePath(QString(file).replace(QStringLiteral(".mvt"), QStringLiteral(".json"))));
        const auto features = TileReader::encodedFeatures(bytes);
        std::size_t at = 0;
        for (const QJsonValue &l : peer.value(QStringLiteral("layers")).toArray()) {
            const QJsonObject layer = l.toObject();
            for (const QJsonValue &fv : layer.value(QStringLiteral("features")).toArray()) {
                const QJsonObject f = fv.toObject();
                QVERIFY(at < features.size());
                const auto &got = features[at++];
                QCOMPARE(got.layer, layer.value(QStringLiteral("name")).toString());
                QCOMPARE(got.type, std::int64_t(f.value(QStringLiteral("type")).toInt()));
                const QJsonObject props = f.value(QStringLiteral("properties")).toObject();
                // Comparing the counts first matters because the loop below starts from the
                // decoded tags and would not notice a property that the reader left out.
                QCOMPARE(got.tags.size(), std::size_t(props.size()));
                for (const auto &[k, v] : got.tags)
                    QVERIFY2(sameValue(props.value(k), v), qPrintable(k + QStringLiteral("=") + v));
                // The peer repeats a ring's first point at its ClosePath.
                const QJsonArray rings = f.value(QStringLiteral("geometry")).toArray();
                QCOMPARE(got.paths.size(), std::size_t(rings.size()));
                for (std::size_t r = 0; r < got.paths.size(); ++r) {
                    QJsonArray ring = rings[qsizetype(r)].toArray();
                    // Only polygons lose their repeated point. A line that ends where it began
                    // really has that point twice and must keep it.
                    if (got.type == 3 && ring.size() > 1 && ring.first() == ring.last())
                        ring.removeLast();
                    QCOMPARE(got.paths[r].size(), std::size_t(ring.size()));
                    for (std::size_t p = 0; p < got.paths[r].size(); ++p) {
                        const QJsonArray pt = ring[qsizetype(p)].toArray();
                        QCOMPARE(got.paths[r][p][0], std::int64_t(pt[0].toDouble()));
                        QCOMPARE(got.paths[r][p][1], std::int64_t(pt[1].toDouble()));
                    }
                }
            }
        }
        QCOMPARE(at, features.size());
    }

    // The scenery's reading of the whole tile: kept layers and tags, drop rules, points in the
    // route's plane where the peer's tile coordinates put them.
    const QJsonObject peer = readJson(dir.filePath(QStringLiteral("hamburg.json")));
    const auto route = hamburg();
    // The same bytes now go through the full scenery reading, which also filters and projects. The
    // tile address has to be the one the script cut the tile for, or the points would land
    // elsewhere.
    const auto scenery = TileReader::features(readAll(dir.filePath(QStringLiteral("hamburg.mvt"))), 14, 8637, 5297, *route);
    std::map<QString, int> perLayer;
    for (const auto &f : scenery) {
        ++perLayer[f.layer];
        for (const auto &tag : f.tags) {
            const QString &k = tag.first;
            QVERIFY2(std::find_if(TileReader::keptTags.begin(), TileReader::keptTags.end(), [&](const char *t) { return k == QLatin1String(t); }) !=
                         TileReader::keptTags.end(), qPrintable(k));
        }
        QVERIFY(f.tag(u"brunnel") != u"tunnel");
        QVERIFY(f.layer != u"building" || f.tag(u"hide_3d") != u"true");
    }
    int buildings = 0, roads = 0, lines = 0;
    for (const QJsonValue &l : peer.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject layer = l.toObject();
        for (const QJsonValue &fv : layer.value(QStringLiteral("features")).toArray()) {
            const QJsonObject p = fv.toObject().value(QStringLiteral("properties")).toObject();
            // Repeats the reader's drop rules on the peer's properties, which gives the expected
            // counts without fixing them to the script's data. A building without hide_3d counts,
            // since toBool() of a missing value is false.
            if (layer.value(QStringLiteral("name")).toString() == u"building" && !p.value(QStringLiteral("hide_3d")).toBool())
                ++buildings;
            if (layer.value(QStringLiteral("name")).toString() == u"transportation" && p.value(QStringLiteral("brunnel")).toString() != u"tunnel") {
                ++roads;
                // Counts lines and not roads, because the reader gives one feature for each line:
                // a road of three separate lines adds 3 here and 1 to roads.
                lines += int(fv.toObject().value(QStringLiteral("geometry")).toArray().size());
            }
        }
    }
    QVERIFY(buildings > 40);
    QCOMPARE(perLayer[QStringLiteral("building")], buildings); // the courtyard's hole stays with its ring
    QCOMPARE(perLayer[QStringLiteral("transportation")], lines);
    QVERIFY(lines > roads); // a multi-line became one feature per line
    QCOMPARE(perLayer[QStringLiteral("poi")], 4); // the tree, three points of a tree row; not the café
    QCOMPARE(perLayer.count(QStringLiteral("roads")), std::size_t(0));
    QCOMPARE(perLayer[QStringLiteral("water")], 2); // the lake and the pond with its island hole

    // Points: the peer's tile coordinates taken to latitude and longitude and projected.
    const auto encoded = TileReader::encodedFeatures(readAll(dir.filePath(QStringLiteral("only-transportation.mvt"))));
    const auto local = TileReader::features(readAll(dir.filePath(QStringLiteral("only-transportation.mvt"))), 14, 8637, 5297, *route);
    // Index into the scenery features, advanced once for each encoded path. Tunnels are passed
    // over without advancing it, because the scenery reading has dropped them and its list is
    // shorter by just those paths.
    std::size_t k = 0;
    double worst = 0;
    for (const auto &e : encoded) {
        const auto tags = e.tags;
        const bool tunnel = std::any_of(tags.begin(), tags.end(), [](const auto &t) { return t.first == u"brunnel" && t.second == u"tunnel"; });
        if (tunnel)
            continue;
        for (const auto &path : e.paths) {
            QVERIFY(k < local.size());
            QCOMPARE(local[k].paths.size(), std::size_t(1));
            QCOMPARE(local[k].paths[0].size(), path.size());
            for (std::size_t i = 0; i < path.size(); ++i) {
                const double n = 1 << 14;
                // Inverse Web Mercator: the tile number plus the fraction inside the tile, over
                // the 2^14 tiles of a side, scaled to degrees. With x = 2048 of 4096 the longitude
                // is (8637 + 0.5) / 16384 * 360 - 180, about 9.789. The divisor 4096 assumes that
                // the layer has this extent.
                const double lon = (8637 + path[i][0] / 4096.0) / n * 360 - 180;
                const double lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * (5297 + path[i][1] / 4096.0) / n))) * 180 / std::numbers::pi;
                const Double2 want = route->map().point(lat, lon);
                // Keeps the largest deviation over all points instead of failing at the first one,
                // so the message at the end tells how far off the projection is.
                worst = std::max({worst, std::abs(want.x - local[k].paths[0][i].x), std::abs(want.y - local[k].paths[0][i].y)});
                QVERIFY(local[k].lo.x <= local[k].paths[0][i].x && local[k].hi.y >= local[k].paths[0][i].y);
            }
            ++k;
        }
    }
    QCOMPARE(k, local.size());
    QVERIFY2(worst < 1e-6, qPrintable(QString::number(worst)));
}

// The Part's drop rules and skips, each on a one-layer tile.
void TestTileReader::sceneryRules()
{
    const std::vector<std::uint64_t> point{command(1, 1), zig(10), zig(20)};
    // Builds a tile of one layer with a single feature at tile point (10, 20). The tags argument
    // holds index pairs into keys and values, so {0, 0, 1, 1} joins the first key to the first
    // value and the second key to the second. Values are always encoded as strings, hence "true"
    // and "1" below are texts.
    auto one = [&](const QByteArray &layer, std::vector<QByteArray> keys, std::vector<QByteArray> values,
                   std::vector<std::uint64_t> tags, std::int64_t type = 1, std::int64_t extent = 4096) {
        return read(tile({Layer{layer, std::move(keys), [&] {
                                    std::vector<QByteArray> v;
                                    for (const auto &t : values)
                                        v.push_back(stringValue(t));
                                    return v;
                                }(),
                                {feature(type, tags, point)}, extent}}));
    };
    QCOMPARE(one("roads", {}, {}, {}).size(), std::size_t(0));
    // An extent out of range drops the layer without failing the tile: the result is empty and
    // nothing is thrown. 65536 is the last extent that is read.
    QCOMPARE(one("water", {}, {}, {}, 1, 0).size(), std::size_t(0));
    QCOMPARE(one("water", {}, {}, {}, 1, 65537).size(), std::size_t(0));
    QCOMPARE(one("water", {}, {}, {}, 1, 65536).size(), std::size_t(1));
    QCOMPARE(one("water", {}, {}, {}, -1).size(), std::size_t(0)); // no type field
    QCOMPARE(one("water", {}, {}, {}, 4).size(), std::size_t(0));
    // A point of interest is kept when either its class or its subclass is tree, so a park with
    // subclass tree stays, while a cafe with a bench and a point without tags go.
    QCOMPARE(one("poi", {"class"}, {"tree"}, {0, 0}).size(), std::size_t(1));
    QCOMPARE(one("poi", {"class", "subclass"}, {"park", "tree"}, {0, 0, 1, 1}).size(), std::size_t(1));
    QCOMPARE(one("poi", {"class", "subclass"}, {"cafe", "bench"}, {0, 0, 1, 1}).size(), std::size_t(0));
    QCOMPARE(one("poi", {}, {}, {}).size(), std::size_t(0));
    QCOMPARE(one("building", {"hide_3d"}, {"true"}, {0, 0}).size(), std::size_t(0));
    QCOMPARE(one("building", {"hide_3d"}, {"1"}, {0, 0}).size(), std::size_t(0));
    QCOMPARE(one("building", {"hide_3d"}, {"false"}, {0, 0}).size(), std::size_t(1));
    QCOMPARE(one("building", {"hide_3d"}, {"0"}, {0, 0}).size(), std::size_t(1));
    // The tunnel rule is not tied to roads: a park tagged as a tunnel is dropped too.
    QCOMPARE(one("park", {"brunnel"}, {"tunnel"}, {0, 0}).size(), std::size_t(0));
    const auto bridge = one("transportation", {"brunnel", "oneway", "class", "class"}, {"bridge", "1", "path", "track"},
                            {0, 0, 1, 1, 2, 2, 3, 3});
    QCOMPARE(bridge.size(), std::size_t(1));
    QCOMPARE(bridge[0].tags.size(), std::size_t(2)); // oneway is not kept; the later class wins
    QCOMPARE(bridge[0].tag(u"class"), QStringLiteral("track"));
    QVERIFY(bridge[0].tag(u"oneway").isNull());
    // A multi-point of three gives three features, each its own box.
    const auto points = read(tile({Layer{"water", {}, {}, {feature(1, {}, {command(1, 3), zig(1), zig(1), zig(5), zig(0), zig(0), zig(7)})}}}));
    QCOMPARE(points.size(), std::size_t(3));
    for (const auto &p : points) {
        QCOMPARE(p.kind, 1);
        QCOMPARE(p.paths.size(), std::size_t(1));
        QCOMPARE(p.lo, p.paths[0][0]);
        QCOMPARE(p.hi, p.paths[0][0]);
    }
    QVERIFY(points[1].paths[0][0].x > points[0].paths[0][0].x); // east
    QVERIFY(points[2].paths[0][0].y < points[1].paths[0][0].y); // tile y grows south
    // A 600-byte name is cut to 512 bytes; a cut inside a character is repaired.
    const auto named = one("water", {"name"}, {QByteArray(600, 'a')}, {0, 0});
    QCOMPARE(named[0].tag(u"name"), QString(512, u'a'));
    // 511 letters and a two-byte character make 513 bytes. The cut at 512 leaves the lone lead
    // byte C3, which becomes one replacement character, so the text is 512 characters long.
    const auto cut = one("water", {"name"}, {QByteArray(511, 'a') + "\xC3\xA4"}, {0, 0});
    QCOMPARE(cut[0].tag(u"name"), QString(511, u'a') + QChar(0xFFFD));
}

void TestTileReader::limits_data()
{
    QTest::addColumn<QByteArray>("tile");
    QTest::addColumn<bool>("refused");
    // A line from the tile's corner to (x, 0) in a layer of the default extent, so only the second
    // point can leave the allowed reach. That reach is open at both ends: 32767 is read, 32768 and
    // -32768 are refused.
    const auto line = [](std::int64_t x) {
        return tile({Layer{"water", {}, {}, {feature(2, {}, {command(1, 1), zig(0), zig(0), command(2, 1), zig(x), zig(0)})}}});
    };
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("6000001 bytes") << QByteArray(6000001, '\0') << true;
    QTest::newRow("6000000 bytes of padding") << (Message().data(4, QByteArray(5999994, 'x')).bytes) << false;
    QTest::newRow("x = 8 extent") << line(8 * 4096) << true;
    QTest::newRow("x = 8 extent - 1") << line(8 * 4096 - 1) << false;
    QTest::newRow("x = -8 extent") << line(-8 * 4096) << true;
    QTest::newRow("key index = keys") << tile({Layer{"water", {"class"}, {stringValue("lake")}, {feature(1, {1, 0}, {command(1, 1), 2, 2})}}}) << true;
    QTest::newRow("value index = values") << tile({Layer{"water", {"class"}, {stringValue("lake")}, {feature(1, {0, 1}, {command(1, 1), 2, 2})}}}) << true;
    QTest::newRow("key without value") << tile({Layer{"water", {"class"}, {stringValue("lake")}, {feature(1, {0}, {command(1, 1), 2, 2})}}}) << true;
    // The bare 7 is a ClosePath whose count bits are zero, unlike the usual 15.
    QTest::newRow("ClosePath count 0") << tile({Layer{"water", {}, {}, {feature(3, {}, {7})}}}) << true;
    QTest::newRow("unknown command") << tile({Layer{"water", {}, {}, {feature(2, {}, {command(3, 1), 2, 2})}}}) << true;
    QTest::newRow("half a point") << tile({Layer{"water", {}, {}, {feature(1, {}, {command(1, 1), 2})}}}) << true;
    QTest::newRow("command of 2^32") << tile({Layer{"water", {}, {}, {feature(1, {}, {std::uint64_t(1) << 32, 2, 2})}}}) << true;
    // The command announces 400000 points, more than a tile may have, and none follow. The tile
    // still reads, because hide_3d drops the building and the geometry of a dropped feature does
    // not count against the tile.
    QTest::newRow("dropped feature past budget")
        << tile({Layer{"building", {"hide_3d"}, {stringValue("1")}, {feature(2, {0, 0}, {command(2, 400000)})}}}) << false;
    // 320000 coordinates in one tile are fine; one more is refused.
    for (const auto extra : {0, 1}) {
        std::vector<QByteArray> features;
        for (int f = 0; f < 32; ++f) {
            // Each of the 32 features has one MoveTo point and 9999 LineTo points, so 32 * 10000 =
            // 320000. The extra point goes into the first feature alone. A coordinate here means a
            // point, not a single x or y.
            std::vector<std::uint64_t> g{command(1, 1), 0, 0, command(2, 9999 + std::uint64_t(f == 0 ? extra : 0))};
            for (int i = 0; i < 9999 + (f == 0 ? extra : 0); ++i) {
                // Steps of -1 and +1 in turn keep the cursor between -1 and 0, so the line never
                // nears the edge of its reach and only the number of points can refuse the tile.
                g.push_back(zig(i % 2 ? 1 : -1));
                g.push_back(0);
            }
            features.push_back(feature(2, {}, g));
        }
        QTest::newRow(extra ? "320001 coordinates" : "320000 coordinates") << tile({Layer{"water", {}, {}, features}}) << bool(extra);
    }
    // 60000 features in a layer (each empty, so skipped); one more is refused.
    for (const auto extra : {0, 1}) {
        Layer l{"water", {}, {}, {}};
        l.features.assign(std::size_t(60000 + extra), QByteArray());
        QTest::newRow(extra ? "60001 features" : "60000 features") << tile({l}) << bool(extra);
    }
    for (const auto extra : {0, 1}) {
        Layer l{"water", {}, {}, {}};
        // All keys are alike, which shows that the limit counts entries and not distinct names.
        l.keys.assign(std::size_t(2048 + extra), QByteArray("k"));
        QTest::newRow(extra ? "2049 keys" : "2048 keys") << tile({l}) << bool(extra);
    }
    for (const auto extra : {0, 1}) {
        Layer l{"water", {}, {}, {}};
        l.values.assign(std::size_t(80000 + extra), stringValue("v"));
        QTest::newRow(extra ? "80001 values" : "80000 values") << tile({l}) << bool(extra);
    }
    // A layer that is not kept is not read past its name, faults and all.
    Layer roads{"roads", {}, {}, {feature(1, {5, 5}, {7})}};
    QTest::newRow("faults in a skipped layer") << tile({roads}) << false;
    // 90000 features from one tile are too many (a multi-point of 45000 in two layers).
    std::vector<std::uint64_t> many{command(1, 45000)};
    for (int i = 0; i < 45000; ++i) {
        many.push_back(zig(i % 2 ? 1 : -1));
        many.push_back(0);
    }
    QTest::newRow("90000 features") << tile({Layer{"water", {}, {}, {feature(1, {}, many)}}, Layer{"park", {}, {}, {feature(1, {}, many)}}}) << true;
    // The count in the command and the pairs after it must shrink together, or the geometry would
    // be faulty for another reason. Two layers of 44999 points then give 89998 features.
    many[0] = command(1, 44999);
    many.resize(many.size() - 2);
    QTest::newRow("89998 features") << tile({Layer{"water", {}, {}, {feature(1, {}, many)}}, Layer{"park", {}, {}, {feature(1, {}, many)}}}) << false;
}

void TestTileReader::limits()
{
    QFETCH(QByteArray, tile);
    QFETCH(bool, refused);
    // Goes through the scenery reading, not just the decoding, because the drop rules and the
    // limit on resulting features apply only there.
    QCOMPARE(isMalformed(tile), refused);
}

void TestTileReader::valueTexts_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    // The float's bits are copied unchanged into a four-byte field. Fields 2 and 3 are the float
    // and double members of a tile value, as 1 is the string and 4 to 7 the integers and the bool.
    auto f32 = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return Message().fixed(2, b, 4).bytes;
    };
    auto f64 = [](double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return Message().fixed(3, b, 8).bytes;
    };
    QTest::newRow("empty") << QByteArray() << QString("");
    QTest::newRow("string") << stringValue("Außenalster") << QStringLiteral("Außenalster");
    // Whole floating-point numbers keep a ".0", which sets them apart from integers.
    QTest::newRow("float 12") << f32(12) << QString("12.0");
    QTest::newRow("float 0.5") << f32(0.5f) << QString("0.5");
    // Expects the shortest text that gives back the same float. Widened to a double first, 0.1f
    // would print as 0.10000000149011612.
    QTest::newRow("float 0.1") << f32(0.1f) << QString("0.1");
    QTest::newRow("double 12") << f64(12) << QString("12.0");
    QTest::newRow("double 0.1") << f64(0.1) << QString("0.1");
    QTest::newRow("double -3.25") << f64(-3.25) << QString("-3.25");
    QTest::newRow("int -5") << Message().number(4, std::uint64_t(-5)).bytes << QString("-5");
    QTest::newRow("uint max") << Message().number(5, ~std::uint64_t(0)).bytes << QString("18446744073709551615");
    // The sint field is zigzag coded, so the raw 5 stands for -3, whereas the int field above
    // carries -5 as the 64-bit two's complement number.
    QTest::newRow("sint -3") << Message().number(6, 5).bytes << QString("-3");
    QTest::newRow("bool true") << Message().number(7, 1).bytes << QString("true");
    QTest::newRow("bool false") << Message().number(7, 0).bytes << QString("false");
    QTest::newRow("unknown field") << Message().number(9, 42).bytes << QString("42");
    // The value holds a uint 1 and then a bool 1. The result "1" shows that the later field does
    // not replace the first, as it would in usual protobuf merging.
    QTest::newRow("only the first field") << (Message().number(5, 1).number(7, 1).bytes) << QString("1");
}

void TestTileReader::valueTexts()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    // The value is attached to the key name in the water layer, since both survive the scenery
    // filter. Under a key that is not kept, the text would never come out.
    const auto features = read(tile({Layer{"water", {"name"}, {value}, {feature(1, {0, 0}, {command(1, 1), 2, 2})}}}));
    QCOMPARE(features.size(), std::size_t(1));
    QCOMPARE(features[0].tag(u"name"), text);
}

// Rings are grouped into polygons by winding after the flip to y-north: exterior rings (A < 0
// there) open a new polygon, holes join the current one; rings of fewer than 3 points go.
// Runs of LineTo points, which are read two at a time where the processor allows (a lone
// point on its own): every point lands where its deltas put it, whatever the lengths of its
// varints, and the cursor leaving the tile's reach at any point fails the tile.
void TestTileReader::lineRuns_data()
{
    QTest::addColumn<std::vector<std::int64_t>>("deltas"); // x, y of the MoveTo, then of each LineTo
    QTest::addColumn<bool>("refused");
    QTest::newRow("one-byte deltas") << std::vector<std::int64_t>{5, 5, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5} << false;
    // Zigzag decides the varint length: -64 to 63 fit one byte (63 becomes 126, -64 becomes 127),
    // 64 becomes 128 and needs two, and -8191 becomes 16381, still below the two-byte end at
    // 16384.
    QTest::newRow("one- and two-byte deltas") << std::vector<std::int64_t>{0, 0, 100, -1, -70, 8000, 1, -8191, 63, -64, 64, 2} << false;
    // Pairs are counted from the first LineTo and not from the MoveTo. Here (1, 1) and (9000, -2)
    // form the first pair, and 9000 becomes 18000, which takes three bytes.
    QTest::newRow("a three-byte delta at a pair's second point")
        << std::vector<std::int64_t>{0, 0, 1, 1, 9000, -2, 3, 3, 70, 70} << false;
    QTest::newRow("three-byte deltas at a pair's first point")
        << std::vector<std::int64_t>{20000, 0, -20000, 1, 2, 2, 3, 3} << false;
    // 32668 + 1 + 98 = 32767 is the last x within reach, and the 99 of the next row makes it
    // 32768. The closing (0, 0) puts the critical point second in its pair, with a lone point
    // after it.
    QTest::newRow("x = 8 extent - 1 at a pair's second point") << std::vector<std::int64_t>{32668, 0, 1, 0, 98, 0, 0, 0} << false;
    QTest::newRow("x = 8 extent at a pair's second point") << std::vector<std::int64_t>{32668, 0, 1, 0, 99, 0, 0, 0} << true;
    QTest::newRow("x = 8 extent - 1 at a lone point") << std::vector<std::int64_t>{32700, 0, 67, 0} << false;
    QTest::newRow("x = 8 extent at a lone point") << std::vector<std::int64_t>{32700, 0, 68, 0} << true;
    QTest::newRow("y = -8 extent at a run's last point") << std::vector<std::int64_t>{0, -32700, 1, -1, 1, 1, 0, -68} << true;
    // The line drops to -32768 and comes straight back to -32767. Looking only at the end of a
    // pair or a run would miss it, so each point needs its own check.
    QTest::newRow("y = -8 extent at a pair's first point") << std::vector<std::int64_t>{0, -32700, 0, -68, 1, 1} << true;
    // Five steps of -1 lead from -32700 to -32705, and the -63 of the sixth LineTo reaches -32768.
    // The seventh is a lone point.
    QTest::newRow("y = -8 extent at a third pair's second point")
        << std::vector<std::int64_t>{0, -32700, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -63, 0, 0} << true;
}

void TestTileReader::lineRuns()
{
    QFETCH(std::vector<std::int64_t>, deltas);
    QFETCH(bool, refused);
    const std::uint64_t points = deltas.size() / 2;
    // The first pair of deltas is the MoveTo, so the LineTo count is one less than the number of
    // points. A row needs at least two points, or the command would have a count of 0.
    std::vector<std::uint64_t> geometry{command(1, 1), zig(deltas[0]), zig(deltas[1]), command(2, points - 1)};
    std::vector<std::array<std::int64_t, 2>> expected{{deltas[0], deltas[1]}};
    for (std::size_t i = 2; i < deltas.size(); i += 2) {
        geometry.push_back(zig(deltas[i]));
        geometry.push_back(zig(deltas[i + 1]));
        // Adds each delta to the previous expected point, which gives absolute positions computed
        // without the reader's own code.
        expected.push_back({expected.back()[0] + deltas[i], expected.back()[1] + deltas[i + 1]});
    }
    // Followed by a second line, and the layer by a long key, so that the run is read ahead of
    // the geometry's end.
    for (const std::uint64_t v : {command(1, 1), std::uint64_t(zig(0)), std::uint64_t(zig(0)), command(2, 1), std::uint64_t(zig(-1)), std::uint64_t(zig(1))})
        geometry.push_back(v);
    const QByteArray bytes = tile({Layer{"water", {QByteArray(100, 'k')}, {}, {feature(2, {}, geometry)}}});
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(RealTileException, TileReader::encodedFeatures(bytes));
        return;
    }
    const auto features = TileReader::encodedFeatures(bytes);
    QCOMPARE(features.size(), std::size_t(1));
    QCOMPARE(features[0].paths.size(), std::size_t(2));
    QCOMPARE(features[0].paths[0], expected);
}

void TestTileReader::polygonGrouping()
{
    // Clockwise on screen (y down): the tile encoding's exterior ring.
    const std::vector<std::uint64_t> outer{command(1, 1), zig(0), zig(0), command(2, 3), zig(100), zig(0), zig(0), zig(100), zig(-100), zig(0), 15};
    // From the cursor at (0, 100) the MoveTo leads to (10, 10), then down, right and up through
    // (10, 60), (60, 60) and (60, 10). This winding is opposite to the outer ring's and marks it
    // as a hole.
    std::vector<std::uint64_t> hole{command(1, 1), zig(10), zig(-90), command(2, 3), zig(0), zig(50), zig(50), zig(0), zig(0), zig(-50), 15};
    const std::vector<std::uint64_t> sliver{command(1, 1), zig(5), zig(5), command(2, 1), zig(1), zig(1), 15};
    auto join = [](std::initializer_list<std::vector<std::uint64_t>> parts) {
        std::vector<std::uint64_t> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const auto withHole = read(tile({Layer{"water", {}, {}, {feature(3, {}, join({outer, hole}))}}}));
    QCOMPARE(withHole.size(), std::size_t(1));
    QCOMPARE(withHole[0].paths.size(), std::size_t(2));
    QCOMPARE(withHole[0].paths[0].size(), std::size_t(4)); // ClosePath does not repeat the first point
    // The second square starts at (0, 100), where the first left the cursor. It winds the same way
    // and therefore opens a polygon, and so a feature, of its own.
    const auto two = read(tile({Layer{"water", {}, {}, {feature(3, {}, join({outer, outer}))}}}));
    QCOMPARE(two.size(), std::size_t(2));
    // The two-point ring is dropped without ending the current polygon, so the hole after it still
    // joins the square. Its deltas do count: the cursor is at (6, 106) and the hole starts at (16,
    // 16), still inside.
    const auto thin = read(tile({Layer{"water", {}, {}, {feature(3, {}, join({outer, sliver, hole}))}}}));
    QCOMPARE(thin.size(), std::size_t(1));
    QCOMPARE(thin[0].paths.size(), std::size_t(2));
    QVERIFY(thin[0].lo.x < thin[0].hi.x && thin[0].lo.y < thin[0].hi.y);
}

// The protobuf layer: wire types, key range, varint length, lengths past the end.
void TestTileReader::fields()
{
    // Reads field after field to the end of the bytes, with no tile structure around them, so only
    // the field reader itself can throw.
    auto fails = [](const QByteArray &bytes) {
        try {
            TileReader r({reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())});
            while (!r.atEnd())
                r.field();
        } catch (const RealTileException &) {
            return true;
        }
        return false;
    };
    // Leaves only the wire types 0, 1, 2 and 5. The old group markers 3 and 4 are refused like the
    // undefined 6 and 7.
    for (int wire : {3, 4, 6, 7})
        QVERIFY(fails(Message().key(1, wire).varint(0).bytes));
    QVERIFY(fails(Message().varint(7).bytes)); // field number 0
    QVERIFY(!fails(Message().number(19000, 1).bytes)); // reserved numbers are still numbers
    // The key 2^32 holds field number 2^29 with wire type 0, one above the largest number protobuf
    // allows.
    QVERIFY(fails(Message().varint(std::uint64_t(1) << 32).varint(0).bytes));
    QVERIFY(!fails(Message().number(1, ~std::uint64_t(0)).bytes)); // ten bytes, the last 1
    // Nine bytes of seven bits carry 63 bits, so the tenth has room for just one more. A 2 there
    // would be bit 64, which must not be dropped silently.
    QVERIFY(fails(QByteArray("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02", 11))); // tenth byte 2
    QVERIFY(fails(QByteArray("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x80\x00", 12))); // eleven bytes
    QVERIFY(fails(QByteArray("\x08\x80", 2))); // runs out
    // The literal is split because a hex escape takes in every hex digit that follows, so
    // "\x05abcd" would be read as a single escape.
    QVERIFY(fails(QByteArray("\x0a\x05" "abcd", 6))); // length past the end
    QVERIFY(fails(QByteArray("\x0d" "abc", 4))); // fixed32 short
    QVERIFY(fails(QByteArray("\x09" "abcdefg", 8))); // fixed64 short
    TileReader r({reinterpret_cast<const std::uint8_t *>("\x0d\x01\x02\x03\x04"), 5});
    // The key byte 0x0d is field 1 with wire type 5. The four bytes after it are little-endian, so
    // 01 02 03 04 reads as 0x04030201.
    const auto f = r.field();
    QCOMPARE(f.key, std::int64_t(1));
    QCOMPARE(f.n, std::uint64_t(0x04030201));
}

void TestTileReader::cancellation()
{
    const QByteArray bytes = tile({Layer{"water", {}, {}, {feature(1, {}, {command(1, 1), 2, 2})}}});
    std::atomic<bool> cancelled{true};
    // The flag is already set when the call starts, and cancelling has its own exception type, so
    // callers can tell it from a faulty tile. The same bytes decode once the flag is cleared.
    QVERIFY_THROWS_EXCEPTION(TrackCancelledException, TileReader::features(bytes, 14, 8637, 5297, *hamburg(), &cancelled));
    cancelled = false;
    QCOMPARE(TileReader::features(bytes, 14, 8637, 5297, *hamburg(), &cancelled).size(), std::size_t(1));
}

// Texts read as QString::fromUtf8 reads their first 512 bytes, written over strings that held
// other texts (longer, shorter, shared with another string) or none: every sequence of one
// or two bytes, three bytes around the boundaries of UTF-8 (overlong forms, surrogates,
// noncharacters, byte order mark), four-byte ones of every lead byte, cut sequences, and
// long texts.
void TestTileReader::texts()
{
    // Bytes on either side of the borders UTF-8 draws: the ends of ASCII and of the continuation
    // bytes, the second-byte limits after E0, ED, F0 and F4, and lead bytes that are never valid,
    // such as C0, C1 and F5.
    const std::vector<std::uint8_t> edges{0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbb, 0xbf, 0xc0,
                                          0xc1, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xfe, 0xff};
    std::vector<QByteArray> cases;
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray out;
        for (int b : list)
            out.append(char(b));
        return out;
    };
    for (int a = 0; a < 256; ++a) {
        cases.push_back(QByteArray(1, char(a)));
        for (int b = 0; b < 256; ++b)
            cases.push_back(bytes({a, b}));
    }
    for (int a = 0xe0; a <= 0xef; ++a)
        for (int b = 0x80; b <= 0xbf; ++b)
            for (std::uint8_t c : edges)
                cases.push_back(bytes({a, b, c}));
    for (std::uint8_t a : edges)
        for (std::uint8_t b : edges)
            for (std::uint8_t c : edges)
                cases.push_back(bytes({'x', a, b, c}));
    for (int a = 0xf0; a <= 0xf7; ++a)
        for (int b = 0x80; b <= 0xbf; b += 3)
            for (std::uint8_t c : {0x80, 0xbf, 0x41})
                for (std::uint8_t d : {0x80, 0xbe, 0xbf, 0xc0})
                    cases.push_back(bytes({a, b, c, d}));
    cases.push_back("\xef\xbb\xbf" "name"); // a byte order mark
    cases.push_back("\xef\xb7\x90 \xef\xbf\xbe \xf0\x9f\xbf\xbf"); // noncharacters
    cases.push_back(QByteArray(600, 'a')); // cut to 512 bytes
    // Of the 513 bytes the cut keeps two of the character's three. In the Thai text below, 512
    // bytes hold 170 whole characters of three bytes and again two bytes of the next.
    cases.push_back(QByteArray(510, 'a') + "\xe0\xb8\x81"); // cut inside a character
    cases.push_back(QString(300, QChar(0xe01)).toUtf8()); // Thai, cut to 512 bytes
    // Carried from case to case without being cleared, so each text is written over what the one
    // before it left.
    QString reused = QStringLiteral("a text longer than most of those above");
    for (const QByteArray &text : cases) {
        const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t *>(text.constData()), std::size_t(text.size()));
        const QString expected = QString::fromUtf8(text.left(512));
        QCOMPARE(TileReader::text(span), expected);
        // A second owner of the same buffer, as QString copies share their data until one of them
        // is written to.
        const QString shared = reused;
        TileReader::text(span, reused);
        QCOMPARE(reused, expected);
        // QString's == treats a null and an empty string as equal, so the difference needs a
        // comparison of its own.
        QCOMPARE(reused.isNull(), expected.isNull());
        QVERIFY(shared != expected || shared == reused); // the other string keeps its text
    }
}

bool sameTile(const TileReader::EncodedTile &a, const TileReader::EncodedTile &b)
{
    // The sizes must agree before the loop indexes both lists. The std::equal calls further down
    // get both end iterators and check the lengths themselves.
    if (a.layers.size() != b.layers.size())
        return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i)
        if (a.layers[i].name != b.layers[i].name || a.layers[i].extent != b.layers[i].extent ||
            a.layers[i].keys != b.layers[i].keys || a.layers[i].values != b.layers[i].values)
            return false;
    const auto sameFeature = [](const auto &f, const auto &g) {
        // Features refer to their tags and paths by begin and end positions, so equal positions
        // mean the same content only together with the comparison of the shared tags, path ends
        // and points below.
        return f.layer == g.layer && f.type == g.type && f.tagBegin == g.tagBegin && f.tagEnd == g.tagEnd &&
               f.pathBegin == g.pathBegin && f.pathEnd == g.pathEnd;
    };
    return std::equal(a.features.begin(), a.features.end(), b.features.begin(), b.features.end(), sameFeature) &&
           a.tags == b.tags && a.pathEnds == b.pathEnds &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end());
}

// Decoding tile after tile into one result, which reuses the memory of the tile before, gives
// each tile as decoding it alone does: the real tiles of the corpus forwards and backwards,
// and after a tile that failed half way.
void TestTileReader::tilesInOneResult()
{
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    std::vector<QByteArray> tiles;
    const QDir root(pm::test::nodeModules() + QStringLiteral("/@mapbox/mvt-fixtures/real-world"));
    for (const QString &set : {QStringLiteral("chicago"), QStringLiteral("bangkok")})
        for (const QString &name : QDir(root.filePath(set)).entryList({QStringLiteral("*.mvt")}, QDir::Files, QDir::Name))
            tiles.push_back(readAll(root.filePath(set + u'/' + name)));
    QVERIFY(tiles.size() >= 20);
    // Taken once, before the list is reversed, so the same cut tile is used throughout. The next
    // line makes sure that it really fails, as the loop relies on that.
    const QByteArray broken = tiles.front().left(tiles.front().size() * 2 / 3);
    QVERIFY_THROWS_EXCEPTION(RealTileException, TileReader::encodedTile(broken));
    // Declared outside both loops so that its memory, and whatever a failed decode left in it,
    // carries over to the next tile. The fresh result inside the loop is the reference.
    TileReader::EncodedTile one;
    int decoded = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray &bytes : tiles) {
            TileReader::EncodedTile alone;
            try {
                alone = TileReader::encodedTile(bytes);
            } catch (const RealTileException &) {
                // A tile that is refused on its own has no reference to compare with and is left
                // out. The count after the loops makes sure enough tiles remain.
                continue;
            }
            TileReader::encodedTile(bytes, one);
            QVERIFY(sameTile(one, alone));
            ++decoded;
            try {
                // Leaves the shared result half written before the next tile is decoded into it.
                // Leftover layers, tags or points would show up in the next comparison.
                TileReader::encodedTile(broken, one);
                QFAIL("a cut tile decodes");
            } catch (const RealTileException &) {
            }
        }
        std::reverse(tiles.begin(), tiles.end());
    }
    // At least 20 tiles in two rounds give 40, so this holds for a set of the smallest size only
    // if every tile decodes.
    QVERIFY(decoded >= 40);
}

// Runs with a QCoreApplication and needs no display. The moc output is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTileReader)
#include "tst_tilereader.moc"
