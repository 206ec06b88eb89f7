#include "geometry/WorldMesh.h"
#include "scene/gl/FramePacer.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "scene/gl/SceneRiders.h"
#include "support/FrameHold.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSemaphore>
#include <QSizeF>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace pm;

namespace {
// What this machine's OpenGL is called and how many samples it offers.
bool machineOpenGL(QByteArray &renderer, int &maxSamples)
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (!context.create())
        return false;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;
    renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    context.functions()->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    context.doneCurrent();
    return true;
}
} // namespace

class TestSceneView : public QObject
{
    Q_OBJECT

private slots:
    void redrawOnlyOnChange();
    void rideUpdate();
    void drawsInWindowUpright();
    void equipOnlyOnChange();
    void riderTags_data();
    void studioAnimation();
    void snapshotWearsTheKit();
    void blocksFromTheViewsBuilder();
    void riderTags();
    void screenQuality_data();
    void screenQuality();
    void windowSamplesOnThisMachine();
    void overlayKeepsFullResolution();
    void studioStillAtFullSize();
    void slowFramesLeaveTheGuiThreadFree();
};

void TestSceneView::redrawOnlyOnChange()
{
    RideSceneView view;
    QCOMPARE(view.redrawRequests(), 0);
    view.setWorld(QStringLiteral("vuraz"));
    QCOMPARE(view.redrawRequests(), 0);
    view.setWorld(QStringLiteral("fjord"));
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.world(), QStringLiteral("fjord"));
    view.setCameraMode(0);
    view.setGreen(false);
    QCOMPARE(view.redrawRequests(), 1);
    view.setCameraMode(4);
    QCOMPARE(view.redrawRequests(), 2);
    view.setGhost(GhostPose{10, 9, 80, 1});
    view.setGhost(GhostPose{10, 9, 80, 1});
    QCOMPARE(view.redrawRequests(), 3);
}

void TestSceneView::rideUpdate()
{
    RideSceneView view;
    // A standing rider without pedalling does not redraw.
    view.advanceRide(0, 0.5f, 1, 0, 0, 0);
    QCOMPARE(view.redrawRequests(), 0);
    view.advanceRide(12, 0.5f, 3, 8, 85, 4);
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.frameState().distance, 12.0);
    QCOMPARE(view.frameState().effort, 2.0f);
    QCOMPARE(view.frameState().slope, 0.04f);
    QVERIFY(view.frameState().time <= 0.1f);
    // Non-finite values keep the previous state and ask for nothing.
    view.advanceRide(NAN, 0.5f, 1, 8, 85, 4);
    view.advanceRide(13, 0.5f, 1, INFINITY, 85, 4);
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.frameState().distance, 12.0);
}

void TestSceneView::drawsInWindowUpright()
{
    QQuickWindow window;
    window.resize(320, 200);
    auto *view = new RideSceneView(window.contentItem());
    view->setSize(QSizeF(320, 200));
    view->advanceRide(250, 0.9f, 1, 8, 85, 0);
    window.show();
    QVERIFY(pm::test::waitForExposed(&window));
    QImage image;
    QTRY_VERIFY((image = window.grabWindow(), !image.isNull() && image.pixelColor(160, 2).blue() > 150));
    QVERIFY(view->problem().isEmpty());
    // Sky on top, road and ground at the bottom: the picture is not upside down.
    const QColor top = image.pixelColor(160, 2);
    const QColor bottom = image.pixelColor(160, image.height() - 3);
    QVERIFY2(top.blue() > top.red() + 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() < 150, qPrintable(bottom.name()));
}

void TestSceneView::equipOnlyOnChange()
{
    RideSceneView view;
    // The view starts with the default look: equipping it again changes nothing.
    view.equip(SceneRiders::defaultKit(), RiderBody::standard(), false);
    QCOMPARE(view.redrawRequests(), 0);
    RiderKit kit = SceneRiders::defaultKit();
    kit.clubBike = ClubBike::vanyon;
    view.equip(kit, RiderBody::standard(), false);
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.frameState().model, ClubBike(ClubBike::vanyon));
    view.equip(kit, RiderBody::standard(), false);
    QCOMPARE(view.redrawRequests(), 1);
    const RiderBody tall = RiderBody::make(196, 80, std::nullopt);
    view.equip(kit, tall, false);
    QCOMPARE(view.redrawRequests(), 2);
    QCOMPARE(view.frameState().body, tall);
    view.equip(kit, tall, true);
    QCOMPARE(view.redrawRequests(), 3);
    QVERIFY(view.frameState().bikeOnly);
    // A kit without a club frame rides the first one.
    kit.clubBike.reset();
    view.equip(kit, tall, true);
    QCOMPARE(view.frameState().model, ClubBike(ClubBike::terraRace));
    QCOMPARE(view.equipped(), kit);
}

void TestSceneView::riderTags_data()
{
    QTest::addColumn<QList<float>>("gaps");
    QTest::addColumn<QList<float>>("lanes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("tags");
    QTest::newRow("empty pack") << QList<float>{} << QList<float>{} << 0 << 1440.0 << 0;
    QTest::newRow("one rider ahead") << QList<float>{8} << QList<float>{1.5f} << 0 << 1440.0 << 1;
    QTest::newRow("too narrow") << QList<float>{8} << QList<float>{1.5f} << 0 << 619.0 << 0;
    QTest::newRow("side view") << QList<float>{8} << QList<float>{1.5f} << 4 << 1440.0 << 0;
    QTest::newRow("too close and too far") << QList<float>{0.4f, 38.5f} << QList<float>{1.5f, 1.5f} << 0 << 1440.0 << 0;
    QTest::newRow("crowded") << QList<float>{8, 8.2f} << QList<float>{1.5f, 1.6f} << 0 << 1440.0 << 1;
    QTest::newRow("five spread") << QList<float>{2, 4, 6, 8, 10} << QList<float>{-3.5f, 4.5f, -1, 3, 0.5f} << 0 << 1440.0 << 4;
}

void TestSceneView::riderTags()
{
    QFETCH(QList<float>, gaps);
    QFETCH(QList<float>, lanes);
    QFETCH(int, mode);
    QFETCH(double, width);
    QFETCH(int, tags);
    RideSceneView view;
    view.advanceRide(250, 0.9f, 1, 0, 0, 0);
    view.setCameraMode(mode);
    std::vector<PackPose> pack;
    for (int i = 0; i < gaps.size(); ++i) {
        PackPose p;
        p.id = QString::number(i);
        p.name = QStringLiteral("Rider %1").arg(i);
        p.color = 0x112233;
        p.gap = gaps[i];
        p.lane = lanes[i];
        pack.push_back(p);
    }
    view.setPack(pack);
    const double height = 850;
    const auto got = view.riderTags(false, width, height);
    QCOMPARE(int(got.size()), tags);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const QPointF p = got[i].point;
        QVERIFY(p.x() >= 310 && p.x() <= width - 310);
        QVERIFY(p.y() >= 126 && p.y() <= 0.68 * height);
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY(std::abs(got[j].point.x() - p.x()) >= 130 || std::abs(got[j].point.y() - p.y()) >= 27);
    }
    // The workout card pushes the band down: nothing above 246.
    for (const auto &tag : view.riderTags(true, width, height))
        QVERIFY(tag.point.y() >= 246);
    if (tags > 0)
        QCOMPARE(got[0].color, 0x112233u);
}

void TestSceneView::studioAnimation()
{
    RideSceneView view;
    view.setCameraMode(3);
    const int before = view.redrawRequests();
    view.setGarageAzimuth(0.5);
    QCOMPARE(view.frameState().azimuth, 0.5f);
    QCOMPARE(view.redrawRequests(), before + 1);
    // 90 rpm: one second turns the cranks by 3 pi (modulo 2 pi).
    const float start = view.frameState().studioPhase;
    for (int i = 0; i < 10; ++i)
        view.advanceStudio(0.1);
    const float expected = std::fmod(start + 3.0f * 3.1415927f, 6.283185f);
    QVERIFY2(std::abs(view.frameState().studioPhase - expected) < 1e-3f, qPrintable(QString::number(view.frameState().studioPhase)));
    // A long pause counts as 0.1 s.
    const float t = view.frameState().time;
    view.advanceStudio(5);
    QVERIFY(std::abs(view.frameState().time - t - 0.1f) < 1e-5f);
    // Coasting: the wheels turn once per second per turn and the cranks stand.
    view.setStudioCoastRPS(1);
    const float crank = view.frameState().studioPhase;
    view.advanceStudio(0.05);
    QCOMPARE(view.frameState().studioPhase, crank);
    QVERIFY(std::abs(view.frameState().coastAngle - 0.05f * 6.283185f) < 1e-4f);
}

void TestSceneView::snapshotWearsTheKit()
{
    RideSceneView view;
    view.setSize(QSizeF(240, 150));
    view.setCameraMode(4);
    view.advanceRide(300, 0.9f, 1, 8, 85, 0);
    // Pixels of the default ember orange, and of a strong blue.
    auto count = [](const QImage &image, auto test) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixelColor(x, y));
        return n;
    };
    auto orange = [&](const QImage &image) {
        return count(image, [](QColor c) { return c.red() > 170 && c.green() > 50 && c.green() < 150 && c.blue() < 90; });
    };
    auto blue = [&](const QImage &image) {
        return count(image, [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 130; });
    };
    const QImage ember = view.snapshotImage();
    QVERIFY(!ember.isNull());
    RiderKit kit = SceneRiders::defaultKit();
    kit.jersey = RiderKit::Finish::cobalt;
    kit.helmet = RiderKit::Finish::pearl;
    view.equip(kit, RiderBody::standard(), false);
    const QImage cobalt = view.snapshotImage();
    QVERIFY(!cobalt.isNull());
    QVERIFY2(orange(ember) > orange(cobalt) + 30, qPrintable(QStringLiteral("%1 vs %2").arg(orange(ember)).arg(orange(cobalt))));
    QVERIFY2(blue(cobalt) > blue(ember) + 30, qPrintable(QStringLiteral("%1 vs %2").arg(blue(cobalt)).arg(blue(ember))));
}

// The blocks a view draws come from the builder it was handed (a route's road blocks reach
// the scene this way); without one it draws the built-in worlds' blocks.
void TestSceneView::blocksFromTheViewsBuilder()
{
    RideSceneView view;
    view.setSize(QSizeF(160, 100));
    view.setCameraMode(0);
    view.advanceRide(50, 0, 1, 8, 85, 0);
    auto magenta = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.blue() > 150 && c.green() < 90;
            }
        return n;
    };
    const QImage plain = view.snapshotImage();
    QVERIFY(!plain.isNull());
    std::atomic<int> calls{0};
    view.setBlockBuilder([&calls](const RideWorld &world, int index, bool) {
        ++calls;
        BlockMesh block;
        const RideWorld::Pose p = world.pose(index * 100.0);
        const Float3 c{float(p.position.x), float(p.position.y), float(p.position.z)};
        const Float3 side{float(p.right.x) * 300, 0, float(p.right.z) * 300}, up{0, 400, 0};
        WorldMesh mesh;
        mesh.addQuad(0xFF00FF, c - side, c + side, c + side + up, c - side + up, Float3{float(-p.tangent.x), 0, float(-p.tangent.z)});
        block.vertices = mesh.vertices;
        return block;
    });
    const QImage walls = view.snapshotImage();
    QVERIFY(calls > 0);
    QVERIFY2(magenta(walls) > magenta(plain) + 1000, qPrintable(QStringLiteral("%1 vs %2").arg(magenta(walls)).arg(magenta(plain))));
    view.setBlockBuilder({});
    QCOMPARE(magenta(view.snapshotImage()), magenta(plain));
}

void TestSceneView::screenQuality_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<int>("maxSamples");
    QTest::addColumn<int>("samples");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("light");
    QTest::newRow("GPU") << QByteArray("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)") << 8 << 4 << 1.0 << false;
    QTest::newRow("GPU with two samples") << QByteArray("Mesa Intel(R) HD Graphics 3000 (SNB GT2)") << 2 << 1 << 1.0 << false;
    QTest::newRow("GPU named like a pipe") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << 32 << 4 << 1.0 << false;
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << 32 << 1 << 2.0 / 3.0 << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << 16 << 1 << 2.0 / 3.0 << true;
    QTest::newRow("software rasterizer") << QByteArray("Software Rasterizer") << 4 << 1 << 2.0 / 3.0 << true;
}

void TestSceneView::screenQuality()
{
    QFETCH(QByteArray, renderer);
    QFETCH(int, maxSamples);
    QFETCH(int, samples);
    QFETCH(double, scale);
    QFETCH(bool, light);
    const ScreenQuality quality = pm::screenQuality(renderer, maxSamples);
    QCOMPARE(quality.samples, samples);
    QCOMPARE(quality.scale, scale);
    // Only a software rasteriser lowers its scale when frames come slowly.
    QCOMPARE(quality.minScale, light ? 0.5 : 1.0);
    QCOMPARE(quality.detail, light ? RideRenderer::Detail::light : RideRenderer::Detail::full);
}

void TestSceneView::windowSamplesOnThisMachine()
{
    QByteArray renderer;
    int maxSamples = 0;
    QVERIFY(machineOpenGL(renderer, maxSamples));

    QQuickWindow window;
    window.resize(160, 100);
    auto *view = new RideSceneView(window.contentItem());
    view->setSize(QSizeF(160, 100));
    window.show();
    QVERIFY(pm::test::waitForExposed(&window));
    QTRY_VERIFY(view->renderSamples() > 0);
    QCOMPARE(view->renderSamples(), pm::screenQuality(renderer, maxSamples).samples);
    if (renderer.contains("llvmpipe") || renderer.contains("softpipe"))
        QCOMPARE(view->renderSamples(), 1);
    // Snapshots keep their multisampled look.
    view->advanceRide(250, 0.9f, 1, 8, 85, 0);
    QString error;
    auto offscreen = OffscreenScene::create(&error);
    QVERIFY2(offscreen, qPrintable(error));
    QCOMPARE(offscreen->renderer().samples(), maxSamples >= 4 ? 4 : 1);
}

void TestSceneView::overlayKeepsFullResolution()
{
    // A window with the scene under an overlay of text on a plate, on magenta so that any place
    // the scene leaves uncovered shows; and the same overlay in a window without the scene.
    QQmlEngine engine;
    QQmlComponent plate(&engine);
    plate.setData("import QtQuick\n"
                  "Rectangle { x: 30; y: 24; width: 220; height: 64; color: '#101826'; z: 1\n"
                  "  Text { anchors.centerIn: parent; text: '42.7 km/h'; color: 'white'; font.pixelSize: 30 } }",
                  QUrl());
    auto makeWindow = [&](QQuickWindow &window, bool scene) -> RideSceneView * {
        window.setColor(Qt::magenta);
        window.resize(480, 300);
        RideSceneView *view = nullptr;
        if (scene) {
            view = new RideSceneView(window.contentItem());
            view->setSize(QSizeF(480, 300));
            view->advanceRide(300, 0.9f, 1, 8, 85, 0);
        }
        auto *overlay = qobject_cast<QQuickItem *>(plate.create());
        overlay->setParent(window.contentItem()); // goes with the window, before the engine
        overlay->setParentItem(window.contentItem());
        window.show();
        return view;
    };
    QVERIFY2(plate.isReady(), qPrintable(plate.errorString()));
    QQuickWindow window, reference;
    RideSceneView *view = makeWindow(window, true);
    makeWindow(reference, false);
    QVERIFY(pm::test::waitForExposed(&window) && pm::test::waitForExposed(&reference));
    QTRY_VERIFY(view->drawStats()->frames.load() > 0);

    QByteArray renderer;
    int maxSamples = 0;
    QVERIFY(machineOpenGL(renderer, maxSamples));
    const ScreenQuality quality = pm::screenQuality(renderer, 4);
    const qreal ratio = window.effectiveDevicePixelRatio();
    QCOMPARE(view->targetSize(), QSize(qRound(480 * ratio * quality.scale), qRound(300 * ratio * quality.scale)));
    if (renderer.contains("llvmpipe"))
        QCOMPARE(view->targetSize(), QSize(qRound(320 * ratio), qRound(200 * ratio)));

    const QImage shot = window.grabWindow(), plain = reference.grabWindow();
    QVERIFY(!shot.isNull() && !plain.isNull());
    // The scene fills its place: no magenta anywhere, sky at the top corners, road at the bottom.
    int magenta = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            magenta += shot.pixel(x, y) == qRgb(255, 0, 255);
    QCOMPARE(magenta, 0);
    QVERIFY(qBlue(shot.pixel(shot.width() - 2, 1)) > 150);
    QVERIFY(qBlue(shot.pixel(shot.width() / 2, shot.height() - 2)) < 150);
    // The overlay is drawn at the window's resolution, pixel for pixel as without the scene.
    const QRect plateArea(QPoint(qRound(30 * ratio), qRound(24 * ratio)), QSize(qRound(220 * ratio), qRound(64 * ratio)));
    QCOMPARE(shot.copy(plateArea).convertToFormat(QImage::Format_RGB32),
             plain.copy(plateArea).convertToFormat(QImage::Format_RGB32));

    // Snapshots keep the full detail and size wherever the window draws less.
    QString error;
    auto full = OffscreenScene::create(&error);
    QVERIFY2(full, qPrintable(error));
    QCOMPARE(view->snapshotImage(), full->render(view->frameState(), 480, 300));
}

void TestSceneView::studioStillAtFullSize()
{
    // The garage's studio draws only on a change. Standing still it is drawn at the item's full
    // size; frames that follow each other at once (it plays, or turns while a frame is drawn)
    // may be drawn at the reduced scale of a software rasteriser, and once it stops the same
    // picture comes again at the full size.
    QQuickWindow window;
    window.resize(360, 240);
    auto *view = new RideSceneView(window.contentItem());
    view->setSize(QSizeF(360, 240));
    view->setCameraMode(3);
    view->equip(SceneRiders::defaultKit(), RiderBody::standard(), true);
    // The target of every frame the window draws, noted on the render thread.
    std::mutex lock;
    std::vector<QSize> targets;
    connect(&window, &QQuickWindow::afterSynchronizing, this, [&] {
        const std::lock_guard<std::mutex> guard(lock);
        targets.push_back(view->targetSize());
    }, Qt::DirectConnection);
    auto reducedSince = [&](std::size_t from, QSize full) {
        const std::lock_guard<std::mutex> guard(lock);
        return std::any_of(targets.begin() + std::ptrdiff_t(std::min(from, targets.size())), targets.end(),
                           [&](QSize size) { return !size.isEmpty() && size.width() < full.width(); });
    };
    auto noted = [&] {
        const std::lock_guard<std::mutex> guard(lock);
        return targets.size();
    };
    window.show();
    QVERIFY(pm::test::waitForExposed(&window));
    QTRY_VERIFY(view->drawStats()->frames.load() > 0);

    QByteArray renderer;
    int maxSamples = 0;
    QVERIFY(machineOpenGL(renderer, maxSamples));
    const bool software = pm::screenQuality(renderer, maxSamples).scale < 1;
    const qreal ratio = window.effectiveDevicePixelRatio();
    const QSize full(qRound(360 * ratio), qRound(240 * ratio));
    QCOMPARE(view->targetSize(), full);
    // Ride cameras keep the scale when still.
    view->setCameraMode(0);
    if (software)
        QTRY_VERIFY(view->targetSize().width() < full.width());
    view->setCameraMode(3);
    QTRY_COMPARE(view->targetSize(), full);

    // Playing, then still.
    std::size_t from = noted();
    view->setStudioPlaying(true);
    if (software)
        QTRY_VERIFY(reducedSince(from, full));
    view->setStudioPlaying(false);
    QTRY_COMPARE(view->targetSize(), full);

    // A turn asked for while a frame is drawn: the render thread holds that frame until the
    // turn was asked for. Its successor follows at once, and then the still picture.
    QSemaphore held, released;
    std::atomic<bool> hold{true};
    connect(&window, &QQuickWindow::beforeRendering, this, [&] {
        if (!hold.exchange(false))
            return;
        held.release();
        released.tryAcquire(1, pm::test::waitLimitMs);
    }, Qt::DirectConnection);
    view->setGarageAzimuth(0.4);
    QTRY_VERIFY(held.available() > 0);
    from = noted();
    view->setGarageAzimuth(0.6);
    released.release();
    if (software)
        QTRY_VERIFY(reducedSince(from, full));
    QTRY_COMPARE(view->targetSize(), full);
    QCOMPARE(view->frameState().azimuth, 0.6f);
    disconnect(&window, nullptr, this, nullptr);
}

void TestSceneView::slowFramesLeaveTheGuiThreadFree()
{
    // A frame is held on the render thread, as a slow renderer holds it, while a 60 Hz timer on
    // the GUI thread moves the rider every time it fires. Updates asked for while the frame is
    // drawn wait for it instead of the GUI thread: the timer goes on firing all the while.
    QQuickWindow window;
    window.resize(160, 100);
    auto *view = new RideSceneView(window.contentItem());
    view->setSize(QSizeF(160, 100));
    window.show();
    QVERIFY(pm::test::waitForExposed(&window));
    // The view paces its window.
    auto *pacer = window.findChild<FramePacer *>();
    QVERIFY(pacer);
    QCOMPARE(FramePacer::of(&window), pacer);
    std::atomic<int> frames{0};
    std::atomic<bool> renderThread{false};
    connect(&window, &QQuickWindow::frameSwapped, this, [&] {
        ++frames;
        renderThread = QThread::currentThread() != window.thread();
    }, Qt::DirectConnection);
    int ticks = 0;
    double distance = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&] {
        ++ticks;
        distance += 0.15;
        view->advanceRide(distance, 0.9f, 1, 9, 85, 0);
    });
    pm::test::FrameHold hold(&window);
    hold.holdNext();
    beat.start(16);
    QVERIFY(pm::test::waitFor([&] { return hold.holding() || hold.expired() > 0; }));
    const int drawn = frames.load();
    const int before = ticks;
    // A GUI thread that waited for the frame would stop at the first update it asks for, until
    // the frame went on by itself.
    QVERIFY(pm::test::waitFor([&] { return ticks >= before + 10 || hold.expired() > 0; }));
    QVERIFY2(hold.expired() == 0 && hold.holding(), "the GUI thread waited for the frame being drawn");
    QVERIFY(pacer->drawing());
    QVERIFY(pacer->heldRequests() > 0);
    QCOMPARE(frames.load(), drawn);
    // Let go, the held frame and the one asked for meanwhile follow (the view asks for no other
    // frame until that one is drawn).
    hold.release();
    QTRY_VERIFY(frames.load() >= drawn + 2);
    beat.stop();
    disconnect(&window, &QQuickWindow::frameSwapped, this, nullptr);
    QCOMPARE(hold.expired(), 0);
    // Qt Quick's threaded render loop draws the frames (the basic loop would draw them on the
    // GUI thread, which no pacing can keep free).
    QVERIFY(renderThread.load());
}

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestSceneView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sceneview.moc"
