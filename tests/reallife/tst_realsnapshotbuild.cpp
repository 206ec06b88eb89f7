/*
 * Checks which tiles a scenery build asks for, how it copes with failed ones and what it keeps for
 * the next build. TileFixture supplies a server that records requests, a clock and a source whose
 * caches the tests read and change directly. A build works out its tiles with RealTileID::cover,
 * skips those listed in unavailable, fetches the ones it lacks and returns a snapshot, or nothing
 * if it has no tiles to use. initTestCase must run first, as it makes the PNG that the build tests
 * serve as terrain.
 */
#include "reallife/RealScenerySource.h"
#include "reallife/RealTrack.h"

#include "TileFixture.h"
#include "TrackFixtures.h"
#include "support/TestSupport.h"

#include <QTest>

#include <algorithm>

namespace {

bool holds(const std::vector<RealTileID> &tiles, RealTileID id)
{
    return std::find(tiles.begin(), tiles.end(), id) != tiles.end();
}

// The tiles one build of the flat fixture route asks for.
struct Cover {
    // The tile under the centre comes first in this list; the tests use front() to find it.
    std::vector<RealTileID> vector;
    std::vector<RealTileID> terrain;
};

Cover coverOf(const RealTrack &track)
{
    // The centre is the position at the end of the route, with z negated to get map y. The radii
    // have to match those used by build, because the tests compare request counts with the sizes
    // of these lists.
    const Double3 end = track.pose(track.length()).position;
    const GeoPoint c = track.map().geoPoint({end.x, -end.z}, 0);
    return {RealTileID::cover(14, c.latitude, c.longitude, 495), RealTileID::cover(12, c.latitude, c.longitude, 770)};
}

} // namespace

class TestRealSnapshotBuild : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cover_data();
    void cover();
    void farNorth();
    void allUnavailable();
    void failedTiles_data();
    void failedTiles();
    void retryAfterFortySeconds();
    void routeChangeAndEviction();

private:
    QByteArray m_png;
};

void TestRealSnapshotBuild::initTestCase()
{
    // Skipping in initTestCase skips the whole test class, including cover, which does not use the
    // PNG.
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    m_png = terrariumTile();
    QVERIFY(!m_png.isEmpty());
}

void TestRealSnapshotBuild::cover_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstX");
    QTest::addColumn<int>("otherX"); // a second column in the cover; -1: none checked
    // 495 m at the equator is 0.2 tile widths at zoom 14: across the antimeridian.
    QTest::newRow("antimeridian") << 14 << 0.0 << 179.999 << 495.0 << 4 << 16383 << 0;
    // Within a tile's middle the 0.2 widths stay inside it.
    QTest::newRow("tile middle") << 14 << 0.005 << 0.011 << 495.0 << 1 << 8192 << -1;
    // At 70 degrees the radius is capped at 0.499 widths: never more than 2 x 2 tiles.
    QTest::newRow("capped at 70 degrees") << 12 << 70.0 << 10.0 << 770000.0 << 4 << 2161 << 2162;
    // Rows beyond the pole are left out.
    QTest::newRow("north edge") << 2 << 85.05 << 10.0 << 1e7 << 2 << 2 << -1;
    QTest::newRow("not finite") << 14 << qQNaN() << 10.0 << 495.0 << 0 << -1 << -1;
}

void TestRealSnapshotBuild::cover()
{
    QFETCH(int, zoom);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, radius);
    QFETCH(int, count);
    QFETCH(int, firstX);
    QFETCH(int, otherX);
    const auto tiles = RealTileID::cover(zoom, latitude, longitude, radius);
    QCOMPARE(int(tiles.size()), count);
    if (count == 0)
        return;
    const auto [fx, fy] = RealTileID::mercator(zoom, latitude, longitude);
    // The first tile must be the one holding the point itself, whatever order the others follow,
    // since a build fetches it before the rest.
    QCOMPARE(tiles.front().x, firstX);
    QCOMPARE(tiles.front().y, int(std::floor(fy)));
    Q_UNUSED(fx);
    if (otherX >= 0)
        QVERIFY(std::any_of(tiles.begin(), tiles.end(), [otherX](const RealTileID &t) { return t.x == otherX; }));
    for (const auto &t : tiles)
        QVERIFY(t.y >= 0 && t.y < (1 << zoom) && t.x >= 0 && t.x < (1 << zoom) && t.z == zoom);
}

void TestRealSnapshotBuild::farNorth()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    // Latitude 86 is beyond the Web Mercator limit of about 85.05 degrees, so no tile covers the
    // route and the build must give up before it sends a request.
    const auto north = RealTrack::make(QStringLiteral("0123456789abcdef0123456789abcdef"),
                                       QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("North"), QString(),
                                       100, TrackMap(86, 10), trackfixture::eastward(26, 4, [](int) { return 1.0; }));
    QVERIFY(!source.build(*north, 1, 0));
    QCOMPARE(fx.requests(), 0);
}

void TestRealSnapshotBuild::allUnavailable()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    const auto route = trackfixture::flat();
    const Cover c = coverOf(*route);
    for (const auto &tiles : {c.vector, c.terrain})
        for (const RealTileID &t : tiles)
            source.unavailable[t] = fx.t + 10;
    QVERIFY(!source.build(*route, 1, 20));
    QCOMPARE(fx.requests(), 0);
}

void TestRealSnapshotBuild::failedTiles_data()
{
    QTest::addColumn<bool>("vectorFails");
    QTest::addColumn<bool>("terrainFails");
    QTest::addColumn<QString>("description");
    QTest::newRow("all obtained") << false << false << "Map + terrain";
    QTest::newRow("vector tiles fail") << true << false << QString::fromUtf8("Terrain only \u00b7 partial");
    QTest::newRow("terrain tiles fail") << false << true << QString::fromUtf8("Map only \u00b7 partial");
}

void TestRealSnapshotBuild::failedTiles()
{
    QFETCH(bool, vectorFails);
    QFETCH(bool, terrainFails);
    QFETCH(QString, description);
    TileFixture fx;
    fx.png = m_png;
    // An empty answer leaves the request to the fixture's normal reply; only the chosen kind of
    // tile gets a 404.
    fx.special = [&](const FakeElevationServer::Request &r) -> QByteArray {
        if ((vectorFails && r.target.endsWith(".pbf")) || (terrainFails && r.target.endsWith(".png")))
            return FakeElevationServer::status(404);
        return {};
    };
    auto source = fx.source();
    const auto route = trackfixture::flat();
    const auto snapshot = source.build(*route, 5, 20);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->description, description);
    QCOMPARE(snapshot->revision, 5);
    QCOMPARE(snapshot->trackID, route->id());
    const Cover c = coverOf(*route);
    // The map tile under the centre first, then the terrain, then the other map tiles.
    const auto &requests = fx.server->requests();
    QCOMPARE(requests.at(0).target, QByteArray("/planet"));
    const RealTileID under = c.vector.front();
    QCOMPARE(requests.at(1).target, QStringLiteral("/planet/14/%1/%2.pbf").arg(under.x).arg(under.y).toUtf8());
    QVERIFY(requests.at(2).target.endsWith(".png"));
    // One request for /planet plus one for each tile: a failed tile is not tried again within the
    // same build.
    QCOMPARE(int(requests.size()), 1 + int(c.vector.size() + c.terrain.size()));
    // Failed tiles are not requested for 40 s.
    for (const auto &[tile, until] : source.unavailable)
        QCOMPARE(until > fx.t && until <= fx.t + 40, true);
    // Only failed tiles are listed, so the count is zero when everything was obtained.
    QCOMPARE(int(source.unavailable.size()),
             (vectorFails ? int(c.vector.size()) : 0) + (terrainFails ? int(c.terrain.size()) : 0));
}

// A tile that failed 30 s ago is skipped; one that failed 41 s ago is asked for again.
void TestRealSnapshotBuild::retryAfterFortySeconds()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    const auto route = trackfixture::flat();
    const Cover c = coverOf(*route);
    const RealTileID first = c.vector.front();
    // A failure blocks a tile for 40 s, so 10 s still to go means that it failed 30 s ago.
    source.unavailable[first] = fx.t + 10;
    const auto skipped = source.build(*route, 1, 20);
    QVERIFY(skipped && skipped->partial);
    const QByteArray firstPath = QStringLiteral("/planet/14/%1/%2.pbf").arg(first.x).arg(first.y).toUtf8();
    const auto asked = [&] {
        return std::count_if(fx.server->requests().begin(), fx.server->requests().end(),
                             [&](const auto &r) { return r.target == firstPath; });
    };
    QCOMPARE(asked(), 0);
    // The block ended 1 s ago. The other tiles are cached by now, so this build only has the first
    // one left to fetch.
    source.unavailable[first] = fx.t - 1;
    const auto retried = source.build(*route, 2, 20);
    QVERIFY(retried && !retried->partial);
    QCOMPARE(asked(), 1);
    // A tile that is obtained loses its entry, and a full snapshot therefore leaves the list
    // empty.
    QVERIFY(source.unavailable.empty());
}

void TestRealSnapshotBuild::routeChangeAndEviction()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    const auto route = trackfixture::flat();
    const Cover c = coverOf(*route);
    QVERIFY(source.build(*route, 1, 20));
    const size_t obtained = c.vector.size() + c.terrain.size();
    QCOMPARE(source.recent.size(), obtained);
    QCOMPARE(source.mapID, std::optional<QString>(route->id()));
    // Again: cached tiles, no requests, the order of `recent` kept by moving each to the end.
    const int before = fx.requests();
    QVERIFY(source.build(*route, 2, 20));
    QCOMPARE(fx.requests(), before);
    QCOMPARE(source.recent.size(), obtained);

    // Another route empties the map cache (its features are in another frame) but keeps terrain.
    const auto other = trackfixture::flat(26, 4, QStringLiteral("Other"), QStringLiteral("00112233445566778899aabbccddeeff"),
                                          QStringLiteral("ffeeddccbbaa99887766554433221100"));
    // Clearing recent without clearing elevations leaves the cached terrain tiles in place but out
    // of the eviction order, until the next build uses them and adds them again.
    source.recent.clear();
    const size_t terrainCached = source.elevations.size();
    // Fill `recent` with ten unrelated ids held in both caches: the build evicts the oldest.
    for (int k = 0; k < 10; ++k) {
        // Row 0 at zoom 14 is far from the route, so these ids cannot be among the tiles the build
        // wants.
        const RealTileID id{14, k, 0};
        source.recent.push_back(id);
        source.vectors[id] = {};
        source.elevations[id] = {};
    }
    QVERIFY(source.build(*other, 3, 20));
    QCOMPARE(source.mapID, std::optional<QString>(other->id()));
    // The build adds its own tiles behind the ten ids and then drops the oldest until ten remain,
    // so as many made-up ids go as tiles were used. With 3 tiles, ids 0 to 2 would go and 3 to 9
    // would stay.
    QCOMPARE(source.recent.size(), std::size_t(10));
    for (int k = 0; k < int(obtained); ++k) {
        QVERIFY(!source.vectors.count(RealTileID{14, k, 0}));
        QVERIFY(!source.elevations.count(RealTileID{14, k, 0}));
    }
    // The oldest id that survives shows that eviction stops at the limit. It is looked up in
    // elevations because the change of route empties the map cache anyway.
    QVERIFY(source.elevations.count(RealTileID{14, int(obtained), 0}));
    QCOMPARE(source.elevations.size(), 10 - obtained + terrainCached);
    // The terrain tiles were worked out for the first route, so this check relies on both routes
    // lying in the same place. Being used by the build puts them at the new end of recent, out of
    // reach of the eviction.
    for (const RealTileID &t : c.terrain)
        QVERIFY(holds(source.recent, t));
}

QTEST_GUILESS_MAIN(TestRealSnapshotBuild)
#include "tst_realsnapshotbuild.moc"
