#include "app/Game.h"
#include "app/PreviewSnapshots.h"
#include "earth/EarthSession.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"
#include "geometry/WorldMesh.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/RideSceneView.h"
#include "ui/Fonts.h"

#include "GameRig.h"
#include "reallife/TownTiles.h"
#include "reallife/TrackFixtures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>

using namespace pm::app;
using pm::app::test::GameRig;

namespace {

const QString routeID = QStringLiteral("0123456789abcdef0123456789abcdef");

// A wall across the road 60 m ahead of `distance`: the scenery mesh of the renderer tests.
std::shared_ptr<const pm::SceneryMesh> wall(const pm::RideWorld &world, double distance, std::uint32_t rgb,
                                            const QString &track, int revision)
{
    const pm::RideWorld::Pose p = world.pose(float(distance + 60));
    const pm::Float3 c{float(p.position.x), float(p.position.y), float(p.position.z)};
    const pm::Float3 side{float(p.right.x) * 300, 0, float(p.right.z) * 300}, up{0, 400, 0};
    pm::WorldMesh mesh;
    mesh.addQuad(rgb, c - side, c + side, c + side + up, c - side + up,
                 pm::Float3{-float(p.tangent.x), 0, -float(p.tangent.z)});
    auto out = std::make_shared<pm::SceneryMesh>();
    out->trackID = track;
    out->revision = revision;
    out->vertices = std::make_shared<const std::vector<pm::WorldVertex>>(mesh.vertices);
    out->casterStart = 0;
    return out;
}

// Pixels of a strong colour, however light and haze shade it: magenta (one channel low, the
// others high) or green (one high, the others low).
int strongPixels(const QImage &image, bool magenta)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += magenta ? c.red() > 150 && c.blue() > 150 && c.green() < 90
                         : c.green() > 150 && c.red() < 90 && c.blue() < 90;
        }
    return n;
}

// Builds that deliver a snapshot holding one triangle at once.
pm::RealScenery::MakeBuild oneTriangle()
{
    return [] {
        return [](const pm::RealTrack &track, int revision, double, const std::atomic<bool> *) {
            pm::RealScenerySnapshot s;
            s.trackID = track.id();
            s.revision = revision;
            s.context.addTriangle(0x808080, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
            s.description = QStringLiteral("Map + terrain");
            return std::optional<pm::RealScenerySnapshot>(std::move(s));
        };
    };
}

// Live weather that is there from the start.
class SteadyWeather : public RealLifeSources
{
public:
    std::optional<pm::RideWeather> weather() const override
    {
        pm::RideWeather w;
        w.temperature = 14;
        w.wind = 3.5;
        return w;
    }
    QString weatherStatus() const override { return QStringLiteral("Live weather"); }
};

} // namespace

// The scenery of route rides in the application: the renderer draws it, the controller hands it
// over and keeps its loop running while it builds, and the Real Life previews show it.
class TestSceneryApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pm::ui::Fonts::load(); }

    // The renderer draws the scenery mesh of the world's route (and no other), and the road
    // blocks leave out their own ground while it is there.
    void rendererDrawsScenery()
    {
        QString error;
        auto scene = pm::OffscreenScene::create(&error, 1);
        QVERIFY2(scene, qPrintable(error));
        const auto route = trackfixture::flat(501, 4);
        const pm::RideWorld world = pm::RideWorld::route(route);
        std::vector<std::pair<int, bool>> built; // block, ground
        QVERIFY(scene->makeCurrent());
        scene->renderer().setBlockBuilder([&built](const pm::RideWorld &, int index, bool ground) {
            built.push_back({index, ground});
            return pm::BlockMesh{};
        });
        pm::RideCamera camera;
        camera.world = world;
        camera.distance = 150;
        const int w = 240, h = 150;
        const auto render = [&] {
            const QImage image = scene->render(camera, w, h);
            return image;
        };
        const auto grounds = [&built] {
            std::vector<bool> out;
            for (const auto &[index, ground] : built)
                out.push_back(ground);
            built.clear();
            return out;
        };
        const std::vector<bool> all(7, true), none(7, false);

        const QImage plain = render();
        QVERIFY(!plain.isNull());
        QCOMPARE(grounds(), all);
        QVERIFY(!scene->renderer().sceneryRevision());

        // Another route's scenery is not drawn.
        camera.scenery = wall(world, 150, 0xFF00FF, QString(32, 'a'), 1);
        QCOMPARE(strongPixels(render(), true), strongPixels(plain, true));
        QVERIFY(grounds().empty());
        QVERIFY(!scene->renderer().sceneryRevision());

        camera.scenery = wall(world, 150, 0xFF00FF, routeID, 1);
        const QImage walled = render();
        QCOMPARE(scene->renderer().sceneryRevision(), std::optional<int>(1));
        QVERIFY2(strongPixels(walled, true) > strongPixels(plain, true) + 2000,
                 qPrintable(QString::number(strongPixels(walled, true))));
        QCOMPARE(grounds(), none);

        // The same revision is the same scenery: the new mesh is not taken.
        camera.scenery = wall(world, 150, 0x00FF00, routeID, 1);
        QCOMPARE(strongPixels(render(), false), strongPixels(plain, false));
        // A new revision replaces the mesh and keeps the blocks.
        camera.scenery = wall(world, 150, 0x00FF00, routeID, 2);
        QVERIFY(strongPixels(render(), false) > strongPixels(plain, false) + 2000);
        QCOMPARE(scene->renderer().sceneryRevision(), std::optional<int>(2));
        QVERIFY(grounds().empty());

        // Gone: the blocks bring their ground again.
        camera.scenery.reset();
        QCOMPARE(strongPixels(render(), false), strongPixels(plain, false));
        QVERIFY(!scene->renderer().sceneryRevision());
        QCOMPARE(grounds(), all);
    }

    // The controller follows the rider with its scenery on a route, hands each snapshot to the
    // scene view and takes it away again when live scenery is switched off.
    void controllerHandsSnapshotToScene()
    {
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.scenery = std::make_unique<pm::RealScenery>(oneTriangle());
        });
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        game.setLiveEarth(true);
        rig.run(0.2);
        QCOMPARE(game.scenery().revision(), 0); // a built-in world gets none

        const auto route = trackfixture::flat(501, 4);
        game.selectWorld(pm::RideWorld::route(route));
        rig.run(0.1);
        QCOMPARE(game.scenery().revision(), 1);
        // The Real Life chips hear of the finished build without waiting for a tick.
        pm::earth::EarthSession *earth = game.earth();
        QSignalSpy announced(earth, &pm::earth::EarthSession::changed);
        QTRY_VERIFY(game.scenery().snapshot());
        QVERIFY(!announced.isEmpty());
        QCOMPARE(earth->scenerySnapshot(), game.scenery().snapshot());
        QCOMPARE(earth->sceneryStatus(), game.scenery().status());
        rig.run(0.1);
        QVERIFY(view.scenery());
        QCOMPARE(view.scenery()->trackID, route->id());
        QCOMPARE(view.scenery()->revision, 1);
        QCOMPARE(view.scenery()->vertices.get(), &game.scenery().snapshot()->context.vertices); // shared, not copied
        QCOMPARE(game.scenery().status(), QStringLiteral("Map + terrain"));

        game.setLiveEarth(false);
        QVERIFY(!view.scenery());
        QVERIFY(!game.scenery().snapshot());
        QCOMPARE(game.scenery().status(), pm::sceneryText::gpxOnly);
        QVERIFY(!earth->scenerySnapshot());
        QCOMPARE(earth->sceneryStatus(), pm::sceneryText::gpxOnly);
        rig.run(0.1);
        QCOMPARE(game.scenery().revision(), 1);
        game.setSceneView(nullptr);
    }

    // The ride loop keeps its beat while a tile server holds a scenery build: while the server
    // holds its tiles, the loop goes on ticking. A loop that waited for a tile would stand still
    // until the request timed out, beyond the test's wait.
    void loopKeepsTickingWhileBuilding()
    {
        QTemporaryDir dir;
        const auto route = trackfixture::flat(501, 4);
        // The TileJSON comes at once; every tile then stalls, and no request times out while the
        // test looks.
        QByteArray origin;
        FakeElevationServer stalling([&origin](const FakeElevationServer::Request &r, int) -> QByteArray {
            if (r.target == "/planet")
                return FakeElevationServer::ok("{\"tiles\":[\"" + origin + "/planet/{z}/{x}/{y}.pbf\"]}");
            return {};
        });
        origin = stalling.origin().toString().toUtf8();
        pm::SceneryHosts hosts;
        hosts.vectorOrigin = stalling.origin();
        hosts.terrainOrigin = stalling.origin();
        hosts.requestTimeoutMs = pm::test::waitLimitMs;
        GameServices services;
        services.libraryFolder = dir.path();
        services.makeCentral = pm::app::test::fakeCentral();
        services.scenery = std::make_unique<pm::RealScenery>(pm::RealScenery::tileClient(hosts));
        Game game(std::move(services));
        game.selectWorld(pm::RideWorld::route(route));
        game.setSource(pm::RideInput::demo);
        game.startTimer();
        game.startRide();
        QVERIFY(!game.preview());
        int ticks = 0;
        connect(game.loop().timer(), &QTimer::timeout, this, [&ticks] { ++ticks; });
        game.setLiveEarth(true);
        QTRY_VERIFY(game.scenery().building());
        QCOMPARE(game.scenery().status(), pm::sceneryText::loading);
        // A tile request reaches the server, which holds it.
        const auto tileAsked = [&] {
            return std::any_of(stalling.requests().begin(), stalling.requests().end(),
                               [](const FakeElevationServer::Request &r) { return r.target.endsWith(".pbf"); });
        };
        QTRY_VERIFY(tileAsked());
        const int held = ticks;
        QVERIFY(pm::test::waitFor([&] { return ticks >= held + 30; }));
        QVERIFY(game.scenery().building()); // still waiting for its tiles
        disconnect(game.loop().timer(), nullptr, this, nullptr);
        game.setLiveEarth(false);
        QVERIFY(!game.scenery().building());
    }

    // "--real-previews" against a tile server on 127.0.0.1 serving a made-up town around the
    // sample route: the ride images show terrain, roads and buildings, and the line reports them.
    void realPreviewsWithScenery()
    {
        const auto route = pm::loadGPXTrack(pm::resourceURL(pm::RealTrackSample::fileName), false);
        towntiles::TownServer server(route);
        QTemporaryDir tmp;
        SnapshotOptions options;
        options.realLife = std::make_shared<SteadyWeather>();
        options.sceneryBuild = pm::RealScenery::tileClient(server.hosts());
        const SnapshotRun run = renderSnapshots(SnapshotSeries::realLife, tmp.path(), options);
        QVERIFY2(run.warnings.isEmpty(), qPrintable(run.warnings.join('\n')));
        const QStringList items = run.line.split(QLatin1Char(' '));
        QVERIFY2(run.line.contains(QStringLiteral(" m Map + terrain buildings ")), qPrintable(run.line));
        const int buildings = items.value(items.indexOf(QStringLiteral("buildings")) + 1).toInt();
        const int roads = items.value(items.indexOf(QStringLiteral("roads")) + 1).toInt();
        QVERIFY2(buildings > 20 && roads > 2, qPrintable(run.line));
        QVERIFY(run.written.contains(QStringLiteral("Real-Ride.png")));
        const QImage ride(QDir(tmp.path()).filePath(QStringLiteral("Real-Ride.png")));
        QVERIFY(!ride.isNull());
        const QString shots = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            for (const QString &name : {QStringLiteral("Real-Ride.png"), QStringLiteral("Real-Cockpit.png")}) {
                QFile::remove(QDir(shots).filePath(name));
                QFile::copy(QDir(tmp.path()).filePath(name), QDir(shots).filePath(name));
            }
        }
    }
};

int main(int argc, char **argv)
{
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestSceneryApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scenery_app.moc"
