#include "reallife/RealScenery.h"
#include "reallife/RealTrack.h"

#include "TileFixture.h"
#include "TrackFixtures.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Builds on the worker thread that wait until the test lets them finish, one answer each, and
// record what they were asked.
struct GatedBuilds {
    struct Asked {
        int revision = 0;
        double distance = 0;
    };
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::optional<bool>> answers; // a snapshot (partial or not), or none
    std::vector<Asked> asked;
    int finished = 0;

    RealScenery::MakeBuild make()
    {
        return [this]() -> RealScenery::Build {
            return [this](const RealTrack &track, int revision, double distance, const std::atomic<bool> *cancelled)
                       -> std::optional<RealScenerySnapshot> {
                std::unique_lock lock(mutex);
                asked.push_back({revision, distance});
                cv.notify_all();
                // Polls for cancellation, which nobody announces on this condition variable.
                while (answers.empty() && !cancelled->load())
                    cv.wait_for(lock, std::chrono::milliseconds(5));
                ++finished;
                cv.notify_all();
                if (cancelled->load())
                    return std::nullopt;
                const std::optional<bool> answer = answers.front();
                answers.pop_front();
                if (!answer)
                    return std::nullopt;
                RealScenerySnapshot s;
                s.trackID = track.id();
                s.revision = revision;
                s.partial = *answer;
                s.description = *answer ? QString::fromUtf8("Map only \u00b7 partial") : QStringLiteral("Map + terrain");
                s.buildingCount = revision;
                return s;
            };
        };
    }
    // Lets the oldest waiting build finish with a snapshot (`partial`) or with none.
    void answer(std::optional<bool> partial)
    {
        std::lock_guard lock(mutex);
        answers.push_back(partial);
        cv.notify_all();
    }
    int askedCount()
    {
        std::lock_guard lock(mutex);
        return int(asked.size());
    }
    int finishedCount()
    {
        std::lock_guard lock(mutex);
        return int(finished);
    }
};

std::shared_ptr<const RealTrack> longRoute(const QString &id = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    // 2000 m eastward.
    return trackfixture::flat(501, 4, QStringLiteral("Long"), id, QStringLiteral("fedcba9876543210fedcba9876543210"));
}

const QString otherID = QStringLiteral("00112233445566778899aabbccddeeff");

} // namespace

class TestRealScenery : public QObject {
    Q_OBJECT

private slots:
    void texts();
    void notLive();
    void firstBuild();
    void rebuildPolicy_data();
    void rebuildPolicy();
    void partialRetry();
    void failedBuilds();
    void staleResults();
    void jumpCancels();
    void dropsFarSnapshot();
    void routeSwitch();
    void tileServer();

private:
    double m_t = 5000;
    RealScenery::Now now()
    {
        return [this] { return m_t; };
    }
    // One finished build: lets it complete and waits for the result on the main thread.
    static void deliver(RealScenery &scenery, GatedBuilds &builds, std::optional<bool> partial)
    {
        builds.answer(partial);
        QTRY_VERIFY(!scenery.building());
    }
};

void TestRealScenery::texts()
{
    QCOMPARE(sceneryText::gpxOnly.toUtf8(), QByteArray("GPX only"));
    QCOMPARE(sceneryText::loading.toUtf8(), QByteArray("Loading scenery\xe2\x80\xa6"));
    QCOMPARE(sceneryText::paused.toUtf8(), QByteArray("Scenery paused"));
    QCOMPARE(sceneryText::offline.toUtf8(), QByteArray("GPX only \xc2\xb7 offline"));
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    QCOMPARE(scenery.status(), sceneryText::gpxOnly);
    QVERIFY(!scenery.snapshot());
}

// Not live, or a distance that is not finite, resets; while idle that publishes nothing.
void TestRealScenery::notLive()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    QSignalSpy status(&scenery, &RealScenery::statusChanged);
    QSignalSpy snapshot(&scenery, &RealScenery::snapshotChanged);
    const auto route = longRoute();
    scenery.update(route, 100, false);
    scenery.update(route, qQNaN(), true);
    scenery.update(route, qInf(), true);
    QCOMPARE(status.count(), 0);
    QCOMPARE(snapshot.count(), 0);
    QCOMPARE(scenery.revision(), 0);

    scenery.update(route, 100, true);
    QVERIFY(scenery.building());
    scenery.update(route, qQNaN(), true);
    QVERIFY(!scenery.building());
    QCOMPARE(scenery.status(), sceneryText::gpxOnly);
    QCOMPARE(status.count(), 2); // loading, then the reset
}

void TestRealScenery::firstBuild()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    QSignalSpy status(&scenery, &RealScenery::statusChanged);
    const auto route = longRoute();
    scenery.update(route, -50, true); // clamped to the start
    QCOMPARE(scenery.status(), sceneryText::loading);
    QVERIFY(scenery.building());
    QCOMPARE(scenery.revision(), 1);
    QTRY_COMPARE(builds.askedCount(), 1);
    QCOMPARE(builds.asked[0].distance, 0.0);
    // Further ticks while it runs start nothing.
    for (int i = 0; i < 10; ++i)
        scenery.update(route, -50 + i, true);
    QCOMPARE(scenery.revision(), 1);
    deliver(scenery, builds, false);
    QCOMPARE(scenery.status(), QStringLiteral("Map + terrain"));
    QVERIFY(scenery.snapshot());
    QCOMPARE(scenery.snapshot()->revision, 1);
    QCOMPARE(status.count(), 2);
}

// After a complete build at 500 m: where the next build starts, by distance moved and time.
void TestRealScenery::rebuildPolicy_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("after"); // s since the first build started
    QTest::addColumn<bool>("starts");
    QTest::newRow("134 m on") << 634.0 << 10.0 << false;
    QTest::newRow("135 m on") << 635.0 << 10.0 << true;
    QTest::newRow("135 m back") << 365.0 << 10.0 << true;
    QTest::newRow("135 m within 4 s") << 635.0 << 3.9 << false;
    QTest::newRow("135 m at 4 s") << 635.0 << 4.0 << true;
    QTest::newRow("standing a minute") << 500.0 << 60.0 << false;
    // The route is 2000 m long: 2300 m clamps to 2000, which is more than 325 m away.
    QTest::newRow("beyond the end") << 2300.0 << 10.0 << true;
}

void TestRealScenery::rebuildPolicy()
{
    QFETCH(double, to);
    QFETCH(double, after);
    QFETCH(bool, starts);
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    const double t0 = m_t;
    scenery.update(route, 500, true);
    deliver(scenery, builds, false);
    m_t = t0 + after;
    scenery.update(route, to, true);
    QCOMPARE(scenery.building(), starts);
    QCOMPARE(scenery.revision(), starts ? 2 : 1);
    // A shown snapshot keeps its status while the next build runs.
    // Beyond the end the snapshot is dropped first (1500 m away), so the new build is loading.
    QCOMPARE(scenery.status(), to > 2000 ? sceneryText::loading : QStringLiteral("Map + terrain"));
    if (starts) {
        QTRY_COMPARE(builds.askedCount(), 2);
        QCOMPARE(builds.asked[1].distance, std::min(to, 2000.0));
        deliver(scenery, builds, false);
    }
}

// A partial snapshot is shown at once; standing still, the next build starts 45 s after it came.
void TestRealScenery::partialRetry()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    scenery.update(route, 300, true);
    m_t += 10;
    deliver(scenery, builds, true);
    QCOMPARE(scenery.status(), QString::fromUtf8("Map only \u00b7 partial"));
    QVERIFY(scenery.snapshot() && scenery.snapshot()->partial);
    m_t += 44.5;
    scenery.update(route, 300, true);
    QVERIFY(!scenery.building());
    m_t += 0.5;
    scenery.update(route, 300, true);
    QVERIFY(scenery.building());
    deliver(scenery, builds, false);
    // A complete one is never retried without movement.
    m_t += 1000;
    scenery.update(route, 300, true);
    QVERIFY(!scenery.building());
    QCOMPARE(scenery.revision(), 2);
}

// A build that delivers nothing: offline without scenery, paused with scenery (which stays);
// either way the next try comes 45 s later or after 135 m.
void TestRealScenery::failedBuilds()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    scenery.update(route, 300, true);
    deliver(scenery, builds, std::nullopt);
    QCOMPARE(scenery.status(), sceneryText::offline);
    QVERIFY(!scenery.snapshot());
    m_t += 44;
    scenery.update(route, 300, true);
    QVERIFY(!scenery.building());
    m_t += 1;
    scenery.update(route, 300, true);
    QCOMPARE(scenery.status(), sceneryText::loading);
    deliver(scenery, builds, false);
    QCOMPARE(scenery.status(), QStringLiteral("Map + terrain"));

    m_t += 5;
    scenery.update(route, 440, true);
    QVERIFY(scenery.building());
    QCOMPARE(scenery.status(), QStringLiteral("Map + terrain"));
    deliver(scenery, builds, std::nullopt);
    QCOMPARE(scenery.status(), sceneryText::paused);
    QVERIFY(scenery.snapshot());
    QCOMPARE(scenery.snapshot()->revision, 2);
    m_t += 5;
    scenery.update(route, 575, true); // 135 m from the failed start
    QVERIFY(scenery.building());
    deliver(scenery, builds, false);
}

// A result that arrives after a reset, or after a newer build has started, changes nothing.
void TestRealScenery::staleResults()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    scenery.update(route, 300, true);
    QTRY_COMPARE(builds.askedCount(), 1);
    scenery.reset();
    QVERIFY(!scenery.building());
    QCOMPARE(scenery.status(), sceneryText::gpxOnly);
    // What the driver is shown from here on.
    QStringList statuses;
    QList<int> snapshots; // revisions, 0 for none
    connect(&scenery, &RealScenery::statusChanged, &scenery, [&] { statuses << scenery.status(); });
    connect(&scenery, &RealScenery::snapshotChanged, &scenery,
            [&] { snapshots << (scenery.snapshot() ? scenery.snapshot()->revision : 0); });
    // The cancelled build ends; nothing reaches the driver.
    QTRY_COMPARE(builds.finishedCount(), 1);
    QVERIFY(!scenery.snapshot());
    QCOMPARE(scenery.status(), sceneryText::gpxOnly);

    // A new route start: revision 2 runs; its result is for revision 2 and is shown. It runs on
    // the scenery's thread after the cancelled one, so whatever that one handed back came first.
    scenery.update(route, 300, true);
    QCOMPARE(scenery.revision(), 2);
    deliver(scenery, builds, false);
    QVERIFY(scenery.snapshot());
    QCOMPARE(scenery.snapshot()->revision, 2);
    QCOMPARE(statuses, (QStringList{sceneryText::loading, QStringLiteral("Map + terrain")}));
    QCOMPARE(snapshots, QList<int>{2});
    QSignalSpy snapshot(&scenery, &RealScenery::snapshotChanged);
    scenery.reset();
    QCOMPARE(snapshot.count(), 1);
    scenery.reset(); // idle: nothing published
    QCOMPARE(snapshot.count(), 1);
}

// Jumping more than 325 m while a build runs cancels it; the replacement starts at once when the
// last start is 4 s old, otherwise on a later tick.
void TestRealScenery::jumpCancels()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    scenery.update(route, 100, true);
    QTRY_COMPARE(builds.askedCount(), 1);
    m_t += 2;
    scenery.update(route, 500, true);
    QVERIFY(!scenery.building()); // cancelled; within 4 s of the last start
    QTRY_COMPARE(builds.finishedCount(), 1);
    QCOMPARE(scenery.revision(), 1);
    m_t += 2;
    scenery.update(route, 500, true);
    QVERIFY(scenery.building());
    QCOMPARE(scenery.revision(), 2);
    QTRY_COMPARE(builds.askedCount(), 2);
    QCOMPARE(builds.asked[1].distance, 500.0);
    m_t += 5;
    scenery.update(route, 900, true); // 400 m, 4 s after: cancelled and replaced on the same call
    QCOMPARE(scenery.revision(), 3);
    QTRY_COMPARE(builds.askedCount(), 3);
    deliver(scenery, builds, false);
    QCOMPARE(scenery.snapshot()->revision, 3);
    QCOMPARE(builds.asked[2].distance, 900.0);
}

// More than 325 m from where the shown snapshot was built it disappears: "GPX only" until the
// next build delivers.
void TestRealScenery::dropsFarSnapshot()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    scenery.update(route, 100, true);
    deliver(scenery, builds, false);
    m_t += 1; // within 4 s: no build can start, the drop happens anyway
    scenery.update(route, 425, true);
    QVERIFY(scenery.snapshot());
    scenery.update(route, 426, true);
    QVERIFY(!scenery.snapshot());
    QCOMPARE(scenery.status(), sceneryText::gpxOnly);
    QVERIFY(!scenery.building());
    m_t += 4;
    scenery.update(route, 426, true);
    QCOMPARE(scenery.status(), sceneryText::loading);
    deliver(scenery, builds, false);
}

// Another route clears the old scenery before its first build starts.
void TestRealScenery::routeSwitch()
{
    GatedBuilds builds;
    RealScenery scenery(builds.make(), now());
    const auto route = longRoute();
    const auto other = longRoute(otherID);
    scenery.update(route, 100, true);
    deliver(scenery, builds, false);
    QStringList seen;
    connect(&scenery, &RealScenery::statusChanged, this, [&] { seen << scenery.status(); });
    scenery.update(other, 100, true);
    QCOMPARE(seen, (QStringList{sceneryText::gpxOnly, sceneryText::loading}));
    QVERIFY(!scenery.snapshot());
    QVERIFY(scenery.building());
    deliver(scenery, builds, false);
    QCOMPARE(scenery.snapshot()->trackID, otherID);
}

// The tile client against a tile server on 127.0.0.1: loading, then the map and terrain; the
// server refusing service (503 with Retry-After) while scenery is shown pauses it.
void TestRealScenery::tileServer()
{
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    TileFixture fx;
    fx.png = terrariumTile();
    QVERIFY(!fx.png.isEmpty());
    bool refuse = false;
    fx.special = [&](const FakeElevationServer::Request &) -> QByteArray {
        if (!refuse)
            return {};
        return "HTTP/1.1 503 X\r\nRetry-After: 30\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };
    // The tile client on the worker thread; the test empties its caches before the second
    // build, so that build asks the server again.
    std::atomic<bool> forget{false};
    const SceneryHosts hosts = fx.hosts();
    RealScenery::MakeBuild make = [hosts, &forget]() -> RealScenery::Build {
        auto source = std::make_shared<RealScenerySource>(hosts);
        return [source, &forget](const RealTrack &track, int revision, double distance, const std::atomic<bool> *cancelled) {
            if (forget.exchange(false)) {
                source->vectors.clear();
                source->elevations.clear();
                source->recent.clear();
            }
            return source->build(track, revision, distance, cancelled);
        };
    };
    RealScenery scenery(make, now());
    QStringList seen;
    connect(&scenery, &RealScenery::statusChanged, this, [&] { seen << scenery.status(); });
    const auto route = longRoute();
    scenery.update(route, 200, true);
    QCOMPARE(scenery.status(), sceneryText::loading);
    QTRY_VERIFY(!scenery.building());
    QCOMPARE(scenery.status(), QStringLiteral("Map + terrain"));
    QVERIFY(scenery.snapshot());
    QVERIFY(!scenery.snapshot()->context.vertices.empty());
    QCOMPARE(scenery.snapshot()->trackID, route->id());

    refuse = true;
    forget = true;
    m_t += 10;
    scenery.update(route, 340, true);
    QVERIFY(scenery.building());
    QTRY_VERIFY(!scenery.building());
    QCOMPARE(scenery.status(), sceneryText::paused);
    QVERIFY(scenery.snapshot()); // the old scenery stays
    QCOMPARE(seen, (QStringList{sceneryText::loading, QStringLiteral("Map + terrain"), sceneryText::paused}));
}

QTEST_GUILESS_MAIN(TestRealScenery)
#include "tst_realscenery.moc"
