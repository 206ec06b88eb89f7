/*
 * Draws small pictures off screen and compares their pixels, the renderer's caches and the frame
 * data with values worked out here on the CPU; other tests check the mesh and pose helpers without
 * a picture. One scene, made before the first test, serves nearly all drawing tests and carries
 * its state from one to the next. A test that swaps the block or backdrop builder therefore puts
 * the world's own back before it checks the picture. Calls that reach into the renderer directly
 * are preceded by making the scene's context current.
 */
#include "kit/StudioFocus.h"
#include "scene/gl/CoarseMesh.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideCamera.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/SceneShaders.h"
#include "scene/gl/SceneRiders.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QTest>

#include "rider/RiderMesh.h"

#include <algorithm>
#include <cstring>
#include <cmath>

using namespace pm;

// Lets a Float3 be a column of a test table, as in piecesBeyondShadows_data(). The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(pm::Float3)

namespace {


// The sky colour the sky shader gives for a world-space ray (no stars, clouds or sun disc).
Float3 skyColour(const SceneFrame &f, Float3 ray)
{
    // The rays passed in run through pixels and are not of unit length, while the height and the
    // glare below need a unit vector.
    const Float3 v = normalize(ray);
    // Rays at or below the horizon give 0 and so the plain horizon colour; from v.y of about 0.505
    // on the zenith colour is reached. In between the root makes the change quick near the
    // horizon: v.y = 0.1 gives h = 0.198 and s = 0.445.
    const float h = std::clamp(v.y * 1.98f, 0.0f, 1.0f);
    const float s = std::sqrt(h);
    Float3 sky{f.horizon.x + (f.zenith.x - f.horizon.x) * s, f.horizon.y + (f.zenith.y - f.horizon.y) * s,
               f.horizon.z + (f.zenith.z - f.horizon.z) * s};
    // Clamped at 0 so that directions facing away from the sun add nothing to the sky.
    const float glare = std::clamp(dot(v, normalize(Float3{0.56f, 0.34f, -1.0f})), 0.0f, 1.0f);
    // The high power keeps the glare close to the sun: at a cosine of 0.9 it has fallen to about
    // 0.025 of its peak. At the peak it adds 0.95 · 0.46 = 0.437 to red.
    sky = sky + Float3{0.95f, 0.63f, 0.21f} * (std::pow(glare, 35.0f) * 0.46f);
    return sky;
}

// Drops the fourth component, which in a frame holds a value of its own, such as the floor switch
// in horizon.w.
Float3 xyz(Float4 v) { return {v.x, v.y, v.z}; }

} // namespace

class TestSceneGl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lapDistance();
    void blinkClosure_data();
    void blinkClosure();
    void unknownModeFramesLikeChase();
    void ghostRange_data();
    void ghostRange();
    void skyColours();
    void shaderErrorCarriesLog();
    void noContextIsFailure();
    void emptySizeIsFailure();
    void skyProbe_data();
    void skyProbe();
    void skyCoversEveryPixel();
    void ghostShowsOverTheWorld();
    void farWallIsNoLighterThanSky();
    void blockCache();
    void studioFrameUsesFrameGeometry_data();
    void studioFrameUsesFrameGeometry();
    void studioCloseUpsLeaveTheFloorOut_data();
    void studioCloseUpsLeaveTheFloorOut();
    void riderMeshFollowsKit();
    void packMeshes();
    void coarseMeshMergesCells();
    void splitMeshKeepsCastersBehind();
    void piecesBeyondShadows_data();
    void piecesBeyondShadows();
    void lightDetailDrawsLess();

private:
    std::unique_ptr<OffscreenScene> m_scene;
    QString m_error;
};

void TestSceneGl::initTestCase()
{
    // Qt Test runs this slot before all others and skips them if it fails, so the tests use
    // m_scene without checking it for null.
    m_scene = OffscreenScene::create(&m_error);
    QVERIFY2(m_scene, qPrintable(m_error));
}

void TestSceneGl::lapDistance()
{
    RideCamera camera;
    // The distance goes on counting beyond a lap; with whole laps taken off, 8250 leaves 250.
    camera.distance = 8250;
    QCOMPARE(camera.lapDistance(), 250.0f);
}

void TestSceneGl::blinkClosure_data()
{
    QTest::addColumn<float>("time");
    QTest::addColumn<float>("closure");
    QTest::newRow("open") << 1.0f << 0.0f;
    QTest::newRow("half closed") << 1.358f << 0.5f;
    // The blink comes round every 11.6 s, so 12.958 s must give the same closure as 1.358 s.
    QTest::newRow("next cycle") << 11.6f + 1.358f << 0.5f;
    QTest::newRow("after the blink") << 1.6f << 0.0f;
}

void TestSceneGl::blinkClosure()
{
    QFETCH(float, time);
    QFETCH(float, closure);
    // The times are given to three decimals and added as floats, hence a tolerance.
    QVERIFY2(std::abs(blink(time) - closure) < 2e-3f, qPrintable(QString::number(blink(time))));
}

void TestSceneGl::unknownModeFramesLikeChase()
{
    RideCamera chase;
    chase.distance = 420;
    RideCamera other = chase;
    // A mode number with no view of its own must fall back to the chase view.
    other.mode = 7;
    const auto a = chase.sceneFrame(1.6f);
    const auto b = other.sceneFrame(1.6f);
    // Comparing the bytes covers every field of the frame, including the fourth components,
    // without listing them.
    QVERIFY(std::memcmp(&a.frame, &b.frame, sizeof(SceneFrame)) == 0);
    // Four leading joints, then the rider and the bike's moving parts.
    const std::size_t figure = SceneRiders::pose(chase.model, Float4x4::identity(), {}, chase.body).size();
    QCOMPARE(a.joints.size(), 4 + figure);
    // The same limit holds for the joint numbers stored in the vertices, which
    // riderMeshFollowsKit() checks.
    QVERIFY(a.joints.size() <= 64);
    // The camera sits behind and above the rider, looking forward along the road.
    const RideWorld::Pose pose = chase.world.pose(420);
    const Float3 tangent{pose.tangent.x, pose.tangent.y, pose.tangent.z};
    // For unit vectors a product above 0.9 keeps the view within about 26 degrees of the road's
    // direction.
    QVERIFY(dot(xyz(a.frame.forward), tangent) > 0.9f);
    QVERIFY(a.frame.eye.y > pose.position.y + 1.5f);
}

void TestSceneGl::ghostRange_data()
{
    // The rows stand on both sides of each limit: 100 m ahead is still drawn and 101 m is not, 7 m
    // behind is and 8 m is not.
    QTest::addColumn<double>("ahead");
    QTest::addColumn<float>("speed");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("beside") << 0.0 << 9.0f << true;
    QTest::newRow("100 m ahead") << 100.0 << 9.0f << true;
    QTest::newRow("101 m ahead") << 101.0 << 9.0f << false;
    QTest::newRow("7 m behind") << -7.0 << 9.0f << true;
    QTest::newRow("8 m behind") << -8.0 << 9.0f << false;
    // The ghost is 10 m ahead, well inside the range, so only the speed can be the reason that it
    // is left out.
    QTest::newRow("infinite speed") << 10.0 << float(INFINITY) << false;
}

void TestSceneGl::ghostRange()
{
    QFETCH(double, ahead);
    QFETCH(float, speed);
    QFETCH(bool, drawn);
    RideCamera camera;
    camera.distance = 500;
    camera.ghost = GhostPose{500 + ahead, speed, 80, 1};
    QCOMPARE(camera.ghostJoints().has_value(), drawn);
    // The studio has no ghost, not even in the rows where the ride shows one.
    camera.mode = 3;
    QVERIFY(!camera.ghostJoints());
}

void TestSceneGl::skyColours()
{
    SceneFrame frame = RideCamera().sceneFrame(1).frame;
    // applySky() writes into a frame that sceneFrame() has already filled, so the order of the two
    // calls matters.
    frame.applySky(RideWorld(RideWorld::Kind::midnight), std::nullopt);
    QCOMPARE(frame.horizon.w, 1.0f);
    // QCOMPARE allows floats a relative difference, which comes to nothing at 0: this value must
    // be exactly 0.
    QCOMPARE(frame.atmosphere.y, 0.0f);
    QCOMPARE(frame.zenith.z, 0.135f);
    SceneFrame azure = RideCamera().sceneFrame(1).frame;
    azure.applySky(RideWorld(), std::nullopt);
    QCOMPARE(azure.horizon.x, 0.94f);
    QCOMPARE(azure.zenith.y, 0.60f);
}

void TestSceneGl::shaderErrorCarriesLog()
{
    // Shaders can only be compiled while a context is current on this thread.
    QVERIFY(m_scene->makeCurrent());
    // The shipped sources compile and link.
    const std::pair<QByteArray, QByteArray> programs[] = {
        {SceneShaders::skyVertex(), SceneShaders::skyFragment()},
        {SceneShaders::skyVertex(), SceneShaders::skyFragment(true)},
        {SceneShaders::shadowVertex(), SceneShaders::shadowFragment()},
        {SceneShaders::sceneVertex(), SceneShaders::sceneFragment()},
        {SceneShaders::sceneVertex(), SceneShaders::landscapeFragment()},
        {SceneShaders::sceneVertex(), SceneShaders::landscapeFragment(true)},
        {SceneShaders::sceneVertex(), SceneShaders::ghostFragment()},
    };
    // Each pair is linked as well as compiled, since two stages that compile alone may still
    // disagree on the values passed between them.
    for (const auto &[vertex, fragment] : programs) {
        QOpenGLShaderProgram program;
        QString error;
        QVERIFY2(RideRenderer::compileProgram(program, vertex, fragment, &error), qPrintable(error));
    }
    QOpenGLShaderProgram broken;
    QString error;
    QByteArray bad = SceneShaders::sceneFragment();
    // The replacement does nothing if the shader no longer contains this exact text. The program
    // then compiles and the next check fails, so the text has to follow changes to the shader's
    // last line.
    bad.replace("fragColor = vec4(colour, 1.0);", "fragColor = vec4(colour, undefinedThing);");
    QVERIFY(!RideRenderer::compileProgram(broken, SceneShaders::sceneVertex(), bad, &error));
    // The message has to name the stage that failed and then carry the driver's log, in which the
    // unknown name appears.
    QVERIFY2(error.startsWith("Fragment shader failed to compile: "), qPrintable(error));
    QVERIFY2(error.contains("undefinedThing"), qPrintable(error));
}

void TestSceneGl::noContextIsFailure()
{
    QString error;
    // A factory that returns no context takes the place of a machine without the needed OpenGL.
    // The caller must get a null scene and a message it can show.
    auto scene = OffscreenScene::create(&error, 4, [] { return std::unique_ptr<QOpenGLContext>(); });
    QVERIFY(!scene);
    QCOMPARE(error, QStringLiteral("OpenGL 3.3 graphics are required."));
}

void TestSceneGl::emptySizeIsFailure()
{
    QVERIFY(m_scene->render(RideCamera(), 0, 300).isNull());
    RideCamera lost;
    // No block number can be worked out from NaN, as converting it to an integer is undefined, so
    // the render has to give up with a null picture.
    lost.distance = NAN;
    QVERIFY(m_scene->render(lost, 64, 40).isNull());
}

void TestSceneGl::skyProbe_data()
{
    // Passed as an int, the kind needs no metatype of its own; the test casts it back.
    QTest::addColumn<int>("kind");
    QTest::newRow("azure") << int(RideWorld::Kind::vuraz);
    QTest::newRow("dunes") << int(RideWorld::Kind::dunes);
    QTest::newRow("ember") << int(RideWorld::Kind::ember);
}

void TestSceneGl::skyProbe()
{
    QFETCH(int, kind);
    RideCamera camera;
    camera.world = RideWorld(RideWorld::Kind(kind));
    camera.distance = 1000;
    const int w = 160, h = 100;
    // Sky alone: no blocks, no backdrop.
    QVERIFY(m_scene->makeCurrent());
    // Empty builders leave nothing in front of the sky, so every pixel read below comes from the
    // sky shader and the rider cannot be mistaken for ground.
    m_scene->renderer().setBlockBuilder([](const RideWorld &, int, bool) { return BlockMesh{}; });
    m_scene->renderer().setBackdropBuilder([](const RideWorld &) { return std::vector<WorldVertex>{}; });
    const QImage image = m_scene->render(camera, w, h);
    QVERIFY(m_scene->makeCurrent());
    // The world's builders go back before the picture is checked, because a failed check returns
    // at once and would leave the shared scene without ground for later tests.
    m_scene->renderer().setBlockBuilder(worldBlock);
    m_scene->renderer().setBackdropBuilder(worldBackdrop);
    QVERIFY(!image.isNull());
    // The expected rays need the same aspect ratio as the picture, here 1.6, and the same sky the
    // renderer applied.
    SceneFrame frame = camera.sceneFrame(float(w) / h).frame;
    frame.applySky(camera.world, std::nullopt);
    // Top row, a few columns: the ray through each pixel centre.
    for (int x : {5, 80, 150}) {
        // Half a pixel leads to the pixel's centre: column 5 gives 5.5 / 160 · 2 - 1 = -0.931.
        const float px = (x + 0.5f) / w * 2 - 1;
        // The centre of the top row lies half a pixel below the edge: 1 - 2 · 0.5 / 100 = 0.99.
        const float py = 1 - 1.0f / h;
        // The across and above vectors already hold the extent of the view, so px and py from -1
        // to 1 span the whole picture.
        const Float3 ray = xyz(frame.forward) + xyz(frame.across) * px + xyz(frame.above) * py;
        const Float3 want = skyColour(frame, ray);
        const QColor got = image.pixelColor(x, 0);
        // The tolerance of 2.5 steps out of 255 takes up the rounding to 8 bits and small
        // differences in shader precision.
        const auto near = [](float a, int b) { return std::abs(a * 255 - b) <= 2.5f; };
        QVERIFY2(near(want.x, got.red()) && near(want.y, got.green()) && near(want.z, got.blue()),
                 qPrintable(QStringLiteral("pixel %1: got %2 %3 %4, want %5 %6 %7")
                                .arg(x).arg(got.red()).arg(got.green()).arg(got.blue())
                                .arg(want.x * 255).arg(want.y * 255).arg(want.z * 255)));
    }
}

void TestSceneGl::skyCoversEveryPixel()
{
    // The clear colour (black) never shows: the sky covers every pixel no surface covers.
    RideCamera camera;
    camera.mode = 3;
    QVERIFY(m_scene->makeCurrent());
    // Mode 0 shows the world and its sky, mode 3 the studio with a backdrop of its own; both must
    // fill the picture.
    for (int mode : {0, 3}) {
        camera.mode = mode;
        const QImage image = m_scene->render(camera, 96, 64);
        QVERIFY(!image.isNull());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(image.pixel(x, y) != qRgb(0, 0, 0));
    }
}

void TestSceneGl::ghostShowsOverTheWorld()
{
    // The ghost 6 m ahead is a cyan glass figure: the pixels it changes turn blue-green.
    RideCamera camera;
    camera.distance = 500;
    camera.speed = 9;
    QVERIFY(m_scene->makeCurrent());
    const QImage without = m_scene->render(camera, 240, 150);
    // Nothing but the ghost differs between the two pictures, so each changed pixel is its doing.
    // At 506 - 500 = 6 m it is well inside the range in which ghosts are drawn.
    camera.ghost = GhostPose{506, 9, 80, 1};
    const QImage with = m_scene->render(camera, 240, 150);
    QVERIFY(!without.isNull() && !with.isNull());
    int changed = 0, cyan = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = without.pixel(x, y), b = with.pixel(x, y);
            if (a == b)
                continue;
            ++changed;
            cyan += qBlue(b) > qRed(b) && qGreen(b) > qRed(b);
        }
    }
    // This also keeps the next check from passing on nothing: without a ghost both counts are 0,
    // and 0 >= 0 holds.
    QVERIFY2(changed > 40, qPrintable(QString::number(changed)));
    // At least 80 percent of the changed pixels, in whole numbers: of 50 changed pixels 40 must be
    // blue-green. The rest may be edges and bright spots.
    QVERIFY2(cyan * 10 >= changed * 8, qPrintable(QStringLiteral("%1 of %2").arg(cyan).arg(changed)));
}

void TestSceneGl::farWallIsNoLighterThanSky()
{
    // A tall wall 400 m ahead fills the upper frame. Nearly all haze at that distance, it must
    // not show lighter than the sky straight behind it (the pale wedge over the azure hills).
    RideCamera camera;
    const RideWorld::Pose start = camera.world.pose(0);
    const Float3 o{start.position.x, start.position.y, start.position.z};
    // The height is dropped so that the wall stands upright and level even where the road climbs.
    const Float3 t{start.tangent.x, 0, start.tangent.z}, r{start.right.x, 0, start.right.z};
    QVERIFY(m_scene->makeCurrent());
    // Captured by value, as the renderer keeps the builder and calls it later, once for each block
    // it wants.
    m_scene->renderer().setBlockBuilder([=](const RideWorld &, int index, bool) {
        BlockMesh block;
        // The renderer asks for several blocks; only one may hold the wall, or it would be drawn
        // several times over.
        if (index != 0)
            return block;
        WorldMesh mesh;
        // The wall's foot is centred 400 m along the road. It reaches 900 m to each side and from
        // 50 m below to 700 m above, so its edges stay out of the probed pixels.
        const Float3 c = o + normalize(t) * 400.0f, side = normalize(r) * 900.0f, up{0, 1, 0};
        // The normal points back along the road, toward the camera.
        mesh.addQuad(0x808080, c - side - up * 50.0f, c + side - up * 50.0f, c + side + up * 700.0f,
                     c - side + up * 700.0f, normalize(t) * -1.0f);
        block.vertices = mesh.vertices;
        return block;
    });
    m_scene->renderer().setBackdropBuilder([](const RideWorld &) { return std::vector<WorldVertex>{}; });
    const int w = 160, h = 100;
    const QImage image = m_scene->render(camera, w, h);
    QVERIFY(m_scene->makeCurrent());
    m_scene->renderer().setBlockBuilder(worldBlock);
    m_scene->renderer().setBackdropBuilder(worldBackdrop);
    QVERIFY(!image.isNull());
    SceneFrame frame = camera.sceneFrame(float(w) / h).frame;
    frame.applySky(camera.world, std::nullopt);
    for (int x : {5, 80, 150}) {
        // Both rows lie in the upper part of the picture, at 0.99 and 0.75 of the way from the
        // middle to the top edge.
        for (int y : {0, 12}) {
            const float px = (x + 0.5f) / w * 2 - 1;
            const float py = 1 - (y + 0.5f) / h * 2;
            const Float3 sky = skyColour(frame, xyz(frame.forward) + xyz(frame.across) * px + xyz(frame.above) * py);
            const QColor got = image.pixelColor(x, y);
            // Only an upper limit: a wall darker than the sky is fine, while more than 20 steps
            // lighter in red or green would show as a pale patch.
            QVERIFY2(got.red() <= sky.x * 255 + 20 && got.green() <= sky.y * 255 + 20,
                     qPrintable(QStringLiteral("pixel %1,%2: got %3 %4 %5, sky %6 %7 %8").arg(x).arg(y)
                                    .arg(got.red()).arg(got.green()).arg(got.blue())
                                    .arg(sky.x * 255).arg(sky.y * 255).arg(sky.z * 255)));
        }
    }
}

void TestSceneGl::blockCache()
{
    RideCamera camera;
    camera.distance = 8250; // lap distance 250: block 2
    QVERIFY(!m_scene->render(camera, 32, 20).isNull());
    // Blocks are 100 m long, so 250 m lies in block 2; kept are one block behind it and five
    // ahead.
    QCOMPARE(m_scene->renderer().cachedBlocks(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    camera.distance = 8320;
    QVERIFY(!m_scene->render(camera, 32, 20).isNull());
    // At 320 m the rider is in block 3: block 1 has been dropped and block 8 added.
    QCOMPARE(m_scene->renderer().cachedBlocks(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    camera.world = RideWorld(RideWorld::Kind::fjord);
    camera.distance = 50;
    QVERIFY(!m_scene->render(camera, 32, 20).isNull());
    // Another world empties the cache, so 6, 7 and 8 are gone. Before the start of the lap the
    // numbers go below zero and are not wrapped to the lap's end.
    QCOMPARE(m_scene->renderer().cachedBlocks(), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
}

void TestSceneGl::studioCloseUpsLeaveTheFloorOut_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("floor");
    QTest::newRow("no focus") << QString() << true;
    // Every key but Full is a close-up and expects no floor, so a new close-up only needs its key
    // added to this list.
    for (const char *key : {"Full", "Frame", "Drive", "Front", "Rear", "Jersey", "Face"})
        QTest::newRow(key) << QString::fromLatin1(key) << (QByteArray(key) == "Full");
}

// Any focus but the full view frames a close-up: its frame's horizon.w is 1 and the bottom
// row of the picture shows the studio's backdrop, not its floor. The full view keeps the floor.
void TestSceneGl::studioCloseUpsLeaveTheFloorOut()
{
    QFETCH(QString, focus);
    QFETCH(bool, floor);
    RideCamera camera;
    camera.mode = 3;
    camera.bikeOnly = true;
    // An empty key gives no focus, which frames the whole bike like Full.
    camera.focus = StudioFocus::fromKey(focus);
    const int w = 160, h = 100;
    QCOMPARE(camera.sceneFrame(float(w) / h).frame.horizon.w, floor ? 0.0f : 1.0f);
    QVERIFY(m_scene->makeCurrent());
    const QImage image = m_scene->render(camera, w, h);
    QVERIFY(!image.isNull());
    // The backdrop without floor, as the sky shader draws it for a point of the picture.
    auto backdrop = [&](int x, int y) {
        // Picture coordinates from -1 to 1, with v pointing up while the rows of the image count
        // down.
        const float u = (x + 0.5f) / w * 2 - 1, v = 1 - (y + 0.5f) / h * 2;
        const float ex = (u + 0.15f) * 0.82f, ey = (v - 0.12f) * 0.96f;
        // A soft light that is brightest left of and above the middle, at u = -0.15 and v = 0.12.
        // In the bottom row it has fallen to at most 0.216, which makes red 0.118 + 0.562 · 0.216
        // = 0.239, or 61 of 255.
        const float fill = std::exp(-1.35f * (ex * ex + ey * ey));
        const float top = std::clamp((v - 0.25f) / 0.75f, 0.0f, 1.0f);
        // A smooth step from v = 0.25 up to the top edge. It is 0 in the bottom row, so only the
        // soft light matters for the comparison there.
        const float s = top * top * (3 - 2 * top);
        return Float3{0.118f + (0.68f - 0.118f) * fill + 0.058f * s, 0.177f + (0.76f - 0.177f) * fill + 0.043f * s,
                      0.248f + (0.80f - 0.248f) * fill + 0.032f * s};
    };
    int backdropPixels = 0;
    for (int x = 0; x < w; ++x) {
        const Float3 want = backdrop(x, h - 1);
        const QColor got = image.pixelColor(x, h - 1);
        // A pixel counts if all three channels are within 3 steps; the truth value adds 0 or 1.
        backdropPixels += std::abs(want.x * 255 - got.red()) <= 3 && std::abs(want.y * 255 - got.green()) <= 3
                          && std::abs(want.z * 255 - got.blue()) <= 3;
    }
    // Of the 160 pixels fewer than 40 may match with the floor and more than 53 must match without
    // it. The gap leaves room for chance matches on the floor and for parts of the bike that cover
    // the bottom row.
    if (floor)
        QVERIFY2(backdropPixels < w / 4, qPrintable(QString::number(backdropPixels)));
    else
        QVERIFY2(backdropPixels > w / 3, qPrintable(QString::number(backdropPixels)));
}

void TestSceneGl::studioFrameUsesFrameGeometry_data()
{
    QTest::addColumn<int>("model");
    // The angle by which the wheel turns for each unit of the crank's angle.
    QTest::addColumn<float>("wheelTurnsPerCrank");
    QTest::newRow("terraRace") << int(ClubBike::terraRace) << 2.0f;
    QTest::newRow("kubikes") << int(ClubBike::kubikes) << 3.0f;
    QTest::newRow("retro") << int(ClubBike::retro) << 2.0f;
}

void TestSceneGl::studioFrameUsesFrameGeometry()
{
    QFETCH(int, model);
    QFETCH(float, wheelTurnsPerCrank);
    RideCamera camera;
    camera.mode = 3;
    camera.model = ClubBike(ClubBike::Case(model));
    const FrameGeometry g = camera.model.frameGeometry();
    const auto built = camera.sceneFrame(1.5f);
    // The floor's contact shadows sit under the frame's own axles.
    QCOMPARE(built.frame.atmosphere.z, g.rearAxle.z);
    QCOMPARE(built.frame.atmosphere.w, g.frontAxle.z);
    QCOMPARE(built.frame.eye.w, 0.0f);
    // Half a crank turn later the wheels have turned by the frame's ratio (joint 6: rear wheel).
    RideCamera later = camera;
    later.studioPhase = camera.studioPhase + 0.5f;
    // The joint's y axis lies across the axle, so it sweeps the full angle of the wheel's turn;
    // the axis along the axle would not move at all.
    const Float4x4 a = built.joints[6], b = later.sceneFrame(1.5f).joints[6];
    const Float3 ya{a.columns[1].x, a.columns[1].y, a.columns[1].z}, yb{b.columns[1].x, b.columns[1].y, b.columns[1].z};
    // Rounding can push the product of two equal directions just above 1, where acos gives NaN.
    // The result is in radians.
    const float turned = std::acos(std::clamp(dot(normalize(ya), normalize(yb)), -1.0f, 1.0f));
    // For a phase step of 0.5 the wheel turns 0.5 · 2 = 1 or 0.5 · 3 = 1.5 radians. Both stay
    // below pi, the largest angle acos can return; a larger step or ratio could fold back and
    // compare wrongly.
    QVERIFY2(std::abs(turned - 0.5f * wheelTurnsPerCrank) < 1e-3f, qPrintable(QString::number(turned)));
}

void TestSceneGl::riderMeshFollowsKit()
{
    // The rider in a cobalt jersey shows cobalt where the default ember rider shows ember, and
    // the bike alone has no skin at all.
    const RiderKit ember = SceneRiders::defaultKit();
    RiderKit cobalt = ember;
    cobalt.jersey = RiderKit::Finish::cobalt;
    // The mask picks the bits that count: 0x01FFFFFF compares the jersey tag together with the
    // colour, while the skin mask passed as mask and value tests the tag alone, whatever the tone.
    auto count = [](const WorldMesh &mesh, std::uint32_t mask, std::uint32_t value) {
        return std::count_if(mesh.vertices.begin(), mesh.vertices.end(),
                             [&](const WorldVertex &v) { return (v.rgb & mask) == value; });
    };
    const WorldMesh a = SceneRiders::riderMesh(ember, RiderBody::standard());
    const WorldMesh b = SceneRiders::riderMesh(cobalt, RiderBody::standard());
    const std::uint32_t emberRGB = ember.jerseyColorRGB(), cobaltRGB = cobalt.jerseyColorRGB();
    QVERIFY(count(a, 0x01FFFFFF, 0x01000000 | emberRGB) > 100);
    // Not a single vertex may keep the old colour, or part of the jersey is not following the kit.
    QCOMPARE(count(b, 0x01FFFFFF, 0x01000000 | emberRGB), 0);
    QVERIFY(count(b, 0x01FFFFFF, 0x01000000 | cobaltRGB) > 100);
    const WorldMesh bike = SceneRiders::bikeMesh(ember, RiderBody::standard());
    QVERIFY(bike.vertices.size() > 1000);
    // The bike alone must still be a real mesh, yet smaller than rider and bike together.
    QVERIFY(bike.vertices.size() < a.vertices.size());
    QCOMPARE(count(bike, RiderMesh::skinMaterial, RiderMesh::skinMaterial), 0);
    QVERIFY(count(a, RiderMesh::skinMaterial, RiderMesh::skinMaterial) > 100);
    // The first four joints are not the figure's, and the renderer's joint list holds at most 64,
    // so a number outside this range would move a vertex with the wrong matrix.
    for (const WorldMesh *mesh : {&a, &bike})
        for (const WorldVertex &v : mesh->vertices)
            QVERIFY(v.joint >= 4 && v.joint < 64);
}

void TestSceneGl::packMeshes()
{
    RideCamera camera;
    camera.distance = 250;
    PackPose stock;
    stock.id = QStringLiteral("a");
    stock.model = ClubBike::retro;
    stock.color = 0x3366FF;
    stock.gap = 5;
    stock.lane = 0.5f;
    // Both riders have the same model and no kit; only their ids and places in the pack differ.
    PackPose second = stock;
    second.id = QStringLiteral("b");
    second.gap = 9;
    camera.pack = {stock, second};
    QVERIFY(m_scene->makeCurrent());
    QVERIFY(!m_scene->render(camera, 64, 40).isNull());
    // Riders without a design share one stock mesh per club frame.
    QCOMPARE(m_scene->renderer().cachedClubMeshes(), (std::vector<ClubBike>{ClubBike::retro}));
    QVERIFY(m_scene->renderer().cachedDesigns().empty());
    // Two new designs in one frame: one is built now, the other on the next frame.
    RiderKit kitA = SceneRiders::defaultKit(), kitB = SceneRiders::defaultKit();
    kitA.jersey = RiderKit::Finish::lime;
    kitB.jersey = RiderKit::Finish::violet;
    camera.pack[0].kit = kitA;
    camera.pack[1].kit = kitB;
    // Nothing else changes between this render and the next, so the second design can only come
    // from work put off by a frame. That spreads the cost when a whole group arrives at once.
    QVERIFY(!m_scene->render(camera, 64, 40).isNull());
    QCOMPARE(m_scene->renderer().cachedDesigns(), (std::vector<QString>{QStringLiteral("a")}));
    QVERIFY(!m_scene->render(camera, 64, 40).isNull());
    QCOMPARE(m_scene->renderer().cachedDesigns(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // A changed kit and a rider who left: both designs go, the new kit is built.
    kitA.jersey = RiderKit::Finish::gold;
    // The braces copy the first rider before the list is overwritten.
    camera.pack = {camera.pack[0]};
    camera.pack[0].kit = kitA;
    QVERIFY(!m_scene->render(camera, 64, 40).isNull());
    QCOMPARE(m_scene->renderer().cachedDesigns(), (std::vector<QString>{QStringLiteral("a")}));
    // Designs belong to riders in view: with the pack gone their meshes must go too, or the cache
    // would grow with every rider met.
    camera.pack.clear();
    QVERIFY(!m_scene->render(camera, 64, 40).isNull());
    QVERIFY(m_scene->renderer().cachedDesigns().empty());
}

void TestSceneGl::piecesBeyondShadows_data()
{
    // A 10 m cube from (0, 0, low) on, placed by its joint; the eye at the origin.
    QTest::addColumn<float>("low");
    QTest::addColumn<Float3>("jointAt");
    QTest::addColumn<float>("turn"); // the joint's turn about y, radians
    QTest::addColumn<Float3>("bikeAt");
    QTest::addColumn<bool>("beyond");
    // Half a kilometre behind the eye the bike has no say, so in the rows that use it the distance
    // from the eye decides alone.
    const Float3 none{0, 0, 0}, farBike{0, 0, -500};
    // What counts is the nearest point of the box, not its middle: the limit lies between the 81 m
    // and the 82.1 m of the next two rows.
    QTest::newRow("200 m ahead") << 200.0f << none << 0.0f << farBike << true;
    QTest::newRow("reaching 81 m") << 81.0f << none << 0.0f << farBike << false;
    QTest::newRow("from 82.1 m") << 82.1f << none << 0.0f << farBike << true;
    QTest::newRow("around the eye") << -5.0f << none << 0.0f << farBike << false;
    QTest::newRow("moved out by its joint") << 0.0f << Float3{0, 0, 150} << 0.0f << farBike << true;
    // Turned by half a circle, the cube's z range of 100 to 110 becomes -100 to -110, and the
    // joint's 150 brings it to 50 to 40, close to the eye. Without the turn it would lie at 250.
    QTest::newRow("turned back towards the eye") << 100.0f << Float3{0, 0, 150} << float(M_PI) << farBike << false;
    // The cube begins at z = 200, so a bike at 197 is 3 m from it and one at 196.7 is 3.3 m. A
    // piece that near to the bike keeps its shadows however far it is from the eye.
    QTest::newRow("far, 3 m from the bike") << 200.0f << none << 0.0f << Float3{5, 0, 197} << false;
    QTest::newRow("far, 3.3 m from the bike") << 200.0f << none << 0.0f << Float3{5, 0, 196.7f} << true;
}

void TestSceneGl::piecesBeyondShadows()
{
    QFETCH(float, low);
    QFETCH(Float3, jointAt);
    QFETCH(float, turn);
    QFETCH(Float3, bikeAt);
    QFETCH(bool, beyond);
    MeshPiece piece;
    piece.low = {-5, 0, low};
    piece.high = {5, 10, low + 10};
    const Float3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // The turn is applied first and the shift second, so the cube turns about the joint's own
    // origin.
    const Float4x4 joint = Float4x4::fromAxes(jointAt, x, y, z) * Float4x4::rotation(turn, y);
    // The function takes the matrix from the world into the bike's space, hence the inverse of the
    // bike's placement.
    const Float4x4 bike = inverse(Float4x4::fromAxes(bikeAt, x, y, z));
    QCOMPARE(pieceBeyondShadows(piece, joint, {0, 0, 0}, bike), beyond);
}

void TestSceneGl::coarseMeshMergesCells()
{
    // Cells of 1 m. A large triangle keeps its corners, moved to the means of their cells; a
    // triangle inside one cell goes; so does one with two corners in one cell; corners on
    // different joints never merge, however close.
    auto v = [](float x, float y, float z, std::int8_t joint = 0) {
        // All fixtures share one colour, so that merging corners cannot change it.
        WorldVertex w;
        w.x = x, w.y = y, w.z = z, w.rgb = 0x123456, w.joint = joint;
        return w;
    };
    const std::vector<WorldVertex> mesh = {
        v(0.1f, 0.1f, 0.1f), v(0.2f, 0.1f, 0.1f), v(0.1f, 0.3f, 0.1f),       // in one cell: goes
        v(0.3f, 0.1f, 0.1f), v(5.5f, 0.5f, 0.5f), v(0.5f, 5.5f, 0.5f),       // large: stays
        v(5.2f, 0.2f, 0.2f), v(5.3f, 0.3f, 0.3f), v(0.5f, 5.5f, 0.5f),       // two corners in a cell: goes
        v(0.1f, 0.1f, 0.1f, 4), v(0.2f, 0.1f, 0.1f, 5), v(0.1f, 0.3f, 0.1f, 6), // three joints: stays
    };
    // Two triangles lie before the casters and two from there on. The call changes the number in
    // place to fit the smaller mesh.
    int casterStart = 6;
    const std::vector<WorldVertex> coarse = coarseMesh(mesh, 1.0f, &casterStart);
    QCOMPARE(coarse.size(), std::size_t(6));
    QCOMPARE(casterStart, 3); // of the two triangles before the casters one is left
    // The cell at the origin (joint 0) holds five corners; (5, 0, 0) holds three.
    QCOMPARE(coarse[0].x, (0.1f + 0.2f + 0.1f + 0.3f) / 4.0f);
    // Corners of triangles that are dropped still count: 5.2 and 5.3 belong to one, yet they pull
    // the mean from 5.5 to 5.333.
    QCOMPARE(coarse[1].x, (5.5f + 5.2f + 5.3f) / 3.0f);
    QCOMPARE(coarse[2].y, 5.5f);
    QCOMPARE(coarse[3].joint, std::int8_t(4));
    QCOMPARE(coarse[3].x, 0.1f);
    // This corner shares its cell with the one at 0.1 but sits on joint 5 instead of 4, so it
    // keeps its place.
    QCOMPARE(coarse[4].x, 0.2f);
    QCOMPARE(coarse[1].rgb, 0x123456u);
}

void TestSceneGl::splitMeshKeepsCastersBehind()
{
    // A real block: the same triangles afterwards, the casters still from casterStart on, each
    // piece on one joint inside its box.
    const BlockMesh block = worldBlock(RideWorld(), 3);
    // splitMesh() reorders the vertices in place, so it works on a copy and the block stays as the
    // reference.
    std::vector<WorldVertex> mesh = block.vertices;
    const std::vector<MeshPiece> pieces = splitMesh(mesh, block.casterStart);
    QCOMPARE(mesh.size(), block.vertices.size());
    // The order inside a mesh may change, so both sides are sorted before they are compared. Any
    // fixed order will do, and comparing bytes gives one that covers all fields.
    auto sorted = [](std::vector<WorldVertex> v) {
        std::sort(v.begin(), v.end(), [](const WorldVertex &a, const WorldVertex &b) {
            return std::memcmp(&a, &b, sizeof(WorldVertex)) < 0;
        });
        return v;
    };
    // The casters are compared apart from the whole, as a triangle that crossed casterStart would
    // leave the full set equal.
    const auto casters = [&](const std::vector<WorldVertex> &v) {
        return sorted(std::vector<WorldVertex>(v.begin() + block.casterStart, v.end()));
    };
    QVERIFY(casters(mesh) == casters(block.vertices));
    QVERIFY(sorted(mesh) == sorted(block.vertices));
    QVERIFY(pieces.size() > 8);
    int next = 0;
    for (const MeshPiece &piece : pieces) {
        // Each piece begins where the one before it ended. With the total checked after the loop,
        // no vertex is left out or drawn twice.
        QCOMPARE(piece.first, next);
        // A piece lies wholly before casterStart or wholly from it on, so the casters can still be
        // drawn by themselves.
        QVERIFY(piece.first >= block.casterStart || piece.first + piece.count <= block.casterStart);
        next += piece.count;
        for (int i = piece.first; i < piece.first + piece.count; ++i) {
            const WorldVertex &v = mesh[std::size_t(i)];
            QCOMPARE(int(v.joint), piece.joint);
            QVERIFY(v.x >= piece.low.x && v.x <= piece.high.x && v.z >= piece.low.z && v.z <= piece.high.z);
        }
    }
    QCOMPARE(next, int(mesh.size()));
    // Visibility against the clip volume itself (the identity projection).
    MeshPiece piece;
    // With the identity matrix the visible volume runs from -1 to 1 on each axis, so this box is
    // well inside.
    piece.low = {0.5f, 0.5f, 0.5f};
    piece.high = {0.8f, 0.8f, 0.8f};
    QVERIFY(pieceVisible(piece, Float4x4::identity()));
    piece.low = {1.5f, -3, -3}, piece.high = {9, 3, 3}; // beyond the right side
    QVERIFY(!pieceVisible(piece, Float4x4::identity()));
    // All eight corners lie outside the volume and still the box is visible: it is not enough to
    // look for a corner inside.
    piece.low = {-9, -9, -9}, piece.high = {9, 9, 9}; // around the whole volume
    QVERIFY(pieceVisible(piece, Float4x4::identity()));
}

void TestSceneGl::lightDetailDrawsLess()
{
    // The light detail draws a rider of well under the full mesh's vertices; its pictures stay
    // close to the full detail's.
    QString error;
    auto light = OffscreenScene::create(&error, 1, {}, RideRenderer::Detail::light);
    QVERIFY2(light, qPrintable(error));
    auto full = OffscreenScene::create(&error, 1);
    QVERIFY2(full, qPrintable(error));
    QCOMPARE(light->renderer().detail(), RideRenderer::Detail::light);
    QCOMPARE(full->renderer().detail(), RideRenderer::Detail::full);
    const int lightRider = light->renderer().cyclistVertices(), fullRider = full->renderer().cyclistVertices();
    qInfo("rider: %d vertices in full detail, %d in light detail", fullRider, lightRider);
    // Less than 60 percent of the full rider's vertices, in whole numbers.
    QVERIFY2(lightRider < fullRider * 6 / 10, qPrintable(QStringLiteral("%1 of %2").arg(lightRider).arg(fullRider)));
    RideCamera camera;
    camera.distance = 300;
    camera.speed = 9;
    camera.cadence = 88;
    // Mean difference per channel.
    auto difference = [&](const RideCamera &c) {
        const QImage a = light->render(c, 240, 150), b = full->render(c, 240, 150);
        // 255 is the largest difference there can be, so a picture that failed to draw fails the
        // checks below.
        if (a.isNull() || b.isNull())
            return 255.0;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        // The sum runs over three channels of 240 · 150 pixels, so dividing by 108000 gives steps
        // of 255 per channel.
        return sum / (3.0 * a.width() * a.height());
    };
    const double ride = difference(camera);
    QVERIFY2(ride < 2, qPrintable(QString::number(ride)));
    // The studio's close-ups keep every detail of the rider and bike.
    camera.mode = 3;
    camera.focus = StudioFocus::fromKey(QStringLiteral("Drive"));
    // The limit is four times tighter than on the ride, because up close a simplified rider or
    // bike would be noticed.
    const double studio = difference(camera);
    qInfo("mean difference: ride %.2f, studio %.2f", ride, studio);
    QVERIFY2(studio < 0.5, qPrintable(QString::number(studio)));
}

// Written out instead of using one of Qt Test's main macros, since the surface format has to be
// set before the application object is made.
int main(int argc, char **argv)
{
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    // Declared after the application, so the scene it owns and its OpenGL context are destroyed
    // first.
    TestSceneGl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scenegl.moc"
