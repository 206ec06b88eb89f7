/*
 * Runs the scenery downloader against a local fake HTTP server and a clock the tests set by hand,
 * and checks what it requests, how long it waits, what it keeps and what it refuses. A tile is
 * looked up in the cache first, then its host is checked for a block, then the request waits its
 * turn, and only then is it sent. The tests read and set that state directly: the caches,
 * hostRetry and nextRequest. failure() turns exceptions into numbers for comparison. The last test
 * needs no server.
 */
#include "reallife/RealScenerySource.h"
#include "reallife/RealTrackError.h"

#include "FakeElevationServer.h"
#include "TileFixture.h"
#include "TrackFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;

namespace {

// Returns the tile error as a number, -2 for a cancellation and -1 when nothing was thrown. Other
// exceptions pass through.
template <typename F>
int failure(F &&f)
{
    try {
        f();
    } catch (const RealTileException &e) {
        return int(e.error());
    } catch (const TrackCancelledException &) {
        return -2;
    }
    return -1;
}

constexpr int unavailable = int(RealTileError::unavailable);

// Extra headers are placed straight before Content-Length, so each must bring its own \r\n.
QByteArray reply(int status, const QByteArray &headers, const QByteArray &body = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestRealScenerySource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tilesAndCache();
    void refusals_data();
    void refusals();
    void sizeCaps();
    void stalledReply();
    void redirectElsewhere();
    void pacing();
    void templates();
    void cancelWhileWaiting();
    void settingsAndAddresses();

private:
    // Made once in initTestCase(); tests that need a terrain tile to decode hand it to their
    // fixture.
    QByteArray m_png;
};

void TestRealScenerySource::initTestCase()
{
    // A skip in initTestCase() skips the whole class, not just this slot.
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    m_png = terrariumTile();
    QVERIFY(!m_png.isEmpty());
}

// The TileJSON document, then the tile from its template; the terrain tile from its bucket
// path. Cached tiles need no request and no wait, even while their host is blocked.
void TestRealScenerySource::tilesAndCache()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    const auto route = trackfixture::flat();
    // One call, two requests: the tile address is only known after the TileJSON has arrived.
    const auto features = source.vectorFeatures(14, 8637, 5297, *route);
    QCOMPARE(features.size(), std::size_t(1));
    QCOMPARE(fx.server->requests().at(0).target, QByteArray("/planet"));
    QCOMPARE(fx.server->requests().at(1).target, QByteArray("/planet/14/8637/5297.pbf"));
    QCOMPARE(fx.sleeps.size(), std::size_t(1)); // the tile waited its turn after the TileJSON
    QVERIFY(std::abs(fx.sleeps[0] - 0.35) < 1e-9);
    const auto height = source.heightTile(14, 8637, 5297);
    QCOMPARE(fx.server->requests().at(2).target, QByteArray("/elevation-tiles-prod/terrarium/14/8637/5297.png"));
    QCOMPARE(height.heights[0], 0.0f);
    // Blocks the host by hand for 100 s. Both kinds of tile come from the same local address, so
    // one entry covers both.
    source.hostRetry[QStringLiteral("127.0.0.1")] = fx.t + 100;
    const int before = fx.requests();
    const std::size_t waits = fx.sleeps.size();
    QCOMPARE(source.vectorFeatures(14, 8637, 5297, *route).size(), std::size_t(1));
    // 65,536 heights are 256 × 256, one per pixel of the tile.
    QCOMPARE(source.heightTile(14, 8637, 5297).heights.size(), std::size_t(65536));
    QCOMPARE(fx.requests(), before);
    QCOMPARE(fx.sleeps.size(), waits);
    // An uncached tile of a blocked host fails at once: no wait, no request.
    QCOMPARE(failure([&] { source.heightTile(14, 1, 1); }), unavailable);
    QCOMPARE(fx.requests(), before);
    QCOMPARE(fx.sleeps.size(), waits);
}

// Refusals by a struggling host (429, 500, 503) block it for at least 40 s. A numeric Retry-After
// can lengthen that up to 86,400 s, one day: 5 becomes 40, 120 stays and 100,000 becomes 86,400. A
// date is not read as a number and gives 40.
void TestRealScenerySource::refusals_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<double>("blocked"); // seconds; 0: not blocked
    QTest::newRow("429 without Retry-After") << reply(429, "") << 40.0;
    QTest::newRow("429, Retry-After 5") << reply(429, "Retry-After: 5\r\n") << 40.0;
    QTest::newRow("429, Retry-After 120") << reply(429, "Retry-After: 120\r\n") << 120.0;
    QTest::newRow("429, Retry-After 100000") << reply(429, "Retry-After: 100000\r\n") << 86400.0;
    QTest::newRow("429, Retry-After 90.5") << reply(429, "Retry-After: 90.5\r\n") << 90.5;
    QTest::newRow("429, Retry-After a date") << reply(429, "Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n") << 40.0;
    QTest::newRow("503, Retry-After 120") << reply(503, "Retry-After: 120\r\n", "busy") << 120.0;
    QTest::newRow("500") << reply(500, "") << 40.0;
    // 404 and 204 fail the one tile but leave the host open for others.
    QTest::newRow("404") << reply(404, "") << 0.0;
    QTest::newRow("204") << reply(204, "") << 0.0;
}

void TestRealScenerySource::refusals()
{
    QFETCH(QByteArray, answer);
    QFETCH(double, blocked);
    TileFixture fx;
    fx.special = [&](const FakeElevationServer::Request &) { return answer; };
    auto source = fx.source();
    QCOMPARE(failure([&] { source.heightTile(12, 2, 3); }), unavailable);
    if (blocked > 0)
        QCOMPARE(source.hostRetry.at(QStringLiteral("127.0.0.1")), fx.t + blocked);
    else
        QVERIFY(source.hostRetry.empty());
    // A failed reply must not enter the cache, or it would be served later as a tile.
    QVERIFY(source.elevations.empty());
}

// Caps hold at the limit, with and without a Content-Length.
void TestRealScenerySource::sizeCaps()
{
    TileFixture fx;
    bool withLength = true;
    qsizetype size = 0;
    // Captures by reference, so changing size and withLength below changes the next answer.
    fx.special = [&](const FakeElevationServer::Request &) { return FakeElevationServer::ok(QByteArray(size, 'x'), withLength); };
    auto source = fx.source();
    const QUrl url(fx.origin() + QStringLiteral("/any"));
    // Without a Content-Length the excess shows only while the body is being read, so both ways
    // need the check.
    for (bool length : {true, false}) {
        withLength = length;
        size = 100000;
        QCOMPARE(source.fetch(url, 100000).size(), qsizetype(100000));
        size = 100001;
        QCOMPARE(failure([&] { source.fetch(url, 100000); }), unavailable);
    }
    // A reply that is too large fails that request only; the host is not blocked for it.
    QVERIFY(source.hostRetry.empty());
    // A terrain tile one byte over its limit.
    size = RealScenerySource::terrainTileLimit + 1;
    // withLength is still false from the last round of the loop, so this limit too is met without
    // an announced length.
    QCOMPARE(failure([&] { source.heightTile(14, 1, 2); }), unavailable);
}

// A reply that never comes ends at the idle time-out and blocks the host for 40 s.
void TestRealScenerySource::stalledReply()
{
    TileFixture fx;
    // A null QByteArray leaves the answer to the fixture. The one made from "" is empty but not
    // null, so it replaces the answer with nothing at all.
    fx.special = [&](const FakeElevationServer::Request &r) { return r.target.endsWith(".png") ? QByteArray("") : QByteArray(); };
    auto source = fx.source(300);
    QCOMPARE(failure([&] { source.heightTile(14, 1, 2); }), unavailable);
    QCOMPARE(source.hostRetry.at(QStringLiteral("127.0.0.1")), fx.t + 40);
}

// A redirect to another host is not followed.
void TestRealScenerySource::redirectElsewhere()
{
    TileFixture fx;
    fx.special = [&](const FakeElevationServer::Request &r) {
        // Comes before the .pbf test because /moved.pbf ends that way too and would be redirected
        // again. Since the target would deliver a valid tile, following the redirect would make
        // the call succeed.
        if (r.target.startsWith("/moved"))
            return FakeElevationServer::ok(fx.pbf);
        if (r.target.endsWith(".pbf"))
            return reply(302, "Location: http://localhost:" + QByteArray::number(fx.server->origin().port()) + "/moved.pbf\r\n");
        return QByteArray();
    };
    auto source = fx.source();
    QCOMPARE(failure([&] { source.vectorFeatures(14, 8637, 5297, *trackfixture::flat()); }), unavailable);
    for (const auto &r : fx.server->requests())
        QVERIFY(!r.target.startsWith("/moved"));
    QVERIFY(source.vectors.empty());
}

// Requests start 0.35 s apart; nobody waits more than 2 s for a turn.
void TestRealScenerySource::pacing()
{
    TileFixture fx;
    fx.png = m_png;
    auto source = fx.source();
    // The next turn is 10 s away, but the wait is cut to 2 s and the request goes out.
    source.nextRequest = fx.t + 10;
    source.heightTile(14, 1, 1);
    QCOMPARE(fx.sleeps, std::vector<double>{2.0});
    // The following turn counts from the present time; the old one, 10 s ahead, is dropped.
    QCOMPARE(source.nextRequest, fx.t + 0.35);
    fx.t += 0.1;
    source.heightTile(14, 1, 2);
    QCOMPARE(fx.sleeps.size(), std::size_t(2));
    // 0.1 s of the 0.35 s gap has passed, leaving 0.25. The tolerance allows for rounding in the
    // sums.
    QVERIFY(std::abs(fx.sleeps[1] - 0.25) < 1e-9);
}

void TestRealScenerySource::templates()
{
    // Templates with another host, another file ending or another path, and an entry that is not a
    // string. Each is put first in the list, ahead of a valid one.
    for (const QByteArray &bad : {QByteArray("\"http://localhost:%1/planet/{z}/{x}/{y}.pbf\""),
                                  QByteArray("\"%2/planet/{z}/{x}/{y}.mvt\""), QByteArray("\"%2/planets/{z}/{x}/{y}.pbf\""),
                                  QByteArray("7")}) {
        TileFixture fx;
        // replace() changes the array in place, hence the copy. %1 becomes the server's port and
        // %2 its full origin.
        const QByteArray first = QByteArray(bad).replace("%1", QByteArray::number(fx.server->origin().port())).replace("%2", fx.origin().toUtf8());
        fx.special = [&](const FakeElevationServer::Request &r) {
            return r.target == "/planet" ? FakeElevationServer::ok("{\"tiles\":[" + first + ",\"" + fx.origin().toUtf8() + "/planet/{z}/{x}/{y}.pbf\"]}") : QByteArray();
        };
        auto source = fx.source();
        QCOMPARE(failure([&] { source.vectorFeatures(14, 1, 1, *trackfixture::flat()); }), unavailable);
        // The single request is the TileJSON itself; no tile was asked for.
        QCOMPARE(fx.requests(), 1); // later entries are never tried
    }
    TileFixture fx;
    auto source = fx.source();
    const auto route = trackfixture::flat();
    source.vectorFeatures(14, 1, 1, *route);
    // The template is kept for 86,400 s. One second before that it is reused, giving three
    // requests: the TileJSON and two tiles. At exactly 86,400 s it is fetched again, so the third
    // tile costs two more and the TileJSON is request number 3, counted from 0.
    fx.t += 86399;
    source.vectorFeatures(14, 1, 2, *route);
    QCOMPARE(fx.requests(), 3);
    fx.t += 1;
    source.vectorFeatures(14, 1, 3, *route);
    QCOMPARE(fx.requests(), 5);
    QCOMPARE(fx.server->requests().at(3).target, QByteArray("/planet"));
    // No "tiles": the document does not decode.
    TileFixture none;
    none.special = [&](const FakeElevationServer::Request &r) { return r.target == "/planet" ? FakeElevationServer::ok("{}") : QByteArray(); };
    auto other = none.source();
    // Zero or more means some tile error, and rules out both success (-1) and cancellation (-2).
    QVERIFY(failure([&] { other.tileTemplate(); }) >= 0);
}

void TestRealScenerySource::cancelWhileWaiting()
{
    TileFixture fx;
    auto source = fx.source();
    // Makes the call wait for its turn, which is where the cancellation has to be noticed.
    source.nextRequest = fx.t + 1;
    std::atomic<bool> cancelled{true};
    QCOMPARE(failure([&] { source.heightTile(14, 1, 1, &cancelled); }), -2);
    // Cancelling says nothing about the host, so it must not block it; nothing was sent either.
    QVERIFY(source.hostRetry.empty());
    QCOMPARE(fx.requests(), 0);
}

void TestRealScenerySource::settingsAndAddresses()
{
    QTemporaryDir dir;
    // An .ini file in a temporary directory keeps the user's own settings out of the test.
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    const SceneryHosts defaults = SceneryHosts::fromSettings(settings);
    QCOMPARE(defaults.tileJSON().toString(), QStringLiteral("https://tiles.openfreemap.org/planet"));
    QCOMPARE(defaults.terrainTile(12, 2150, 1312).toString(),
             QStringLiteral("https://s3.amazonaws.com/elevation-tiles-prod/terrarium/12/2150/1312.png"));
    settings.setValue(QStringLiteral("scenery/vectorTileOrigin"), QStringLiteral("http://127.0.0.1:8080"));
    settings.setValue(QStringLiteral("scenery/terrainTileOrigin"), QStringLiteral("http://127.0.0.1:8081"));
    // Only the origins can be configured; the paths below them stay as in the defaults.
    const SceneryHosts moved = SceneryHosts::fromSettings(settings);
    QCOMPARE(moved.tileJSON().toString(), QStringLiteral("http://127.0.0.1:8080/planet"));
    QCOMPARE(moved.terrainTile(1, 0, 1).toString(), QStringLiteral("http://127.0.0.1:8081/elevation-tiles-prod/terrarium/1/0/1.png"));
    // Web Mercator: the Außenalster at zoom 14, and the clamp near the poles.
    const auto [x, y] = RealTileID::mercator(14, 53.5626, 10.0075);
    // mercator() returns fractional tile coordinates, and the whole part is the tile number:
    // (10.0075 + 180) / 360 × 16,384 ≈ 8647.45.
    QCOMPARE(int(x), 8647);
    QCOMPARE(int(y), 5294);
    // The projection runs to infinity at the poles, so latitudes beyond 85.051128, the edge of the
    // square map, give the same y as the edge.
    QCOMPARE(RealTileID::mercator(1, 89.9, 0).second, RealTileID::mercator(1, 85.051128, 0).second);
    // A zoom of 64 is far outside the usable levels and gives 0 instead of a coordinate.
    QCOMPARE(RealTileID::mercator(64, 10, 10).first, 0.0);
}

QTEST_GUILESS_MAIN(TestRealScenerySource)
#include "tst_realscenerysource.moc"
