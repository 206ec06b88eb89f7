// Meshes made ahead: each asked-for mesh is made once and handed over once, a new stretch or
// world drops what lies outside it, the light detail's work is done on the worker threads, and a
// renderer drawing from made-ahead meshes draws the picture it draws on its own.
#include "scene/gl/MeshPrefetch.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/SceneRiders.h"

#include <QGuiApplication>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace pm;

namespace {

// A block builder that makes a small mesh naming its block and counts what it made.
struct CountingBuilder
{
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
    BlockBuilder builder() const
    {
        return [made = made](const RideWorld &, int index, bool) {
            ++*made;
            BlockMesh mesh;
            for (int i = 0; i < 3 * (10 + index + 1); ++i)
                mesh.vertices.push_back(WorldVertex{float(i % 7), float(index), float(i / 7)});
            mesh.casterStart = 3;
            return mesh;
        };
    }
};


} // namespace

class TestMeshPrefetch : public QObject
{
    Q_OBJECT

private slots:
    void blocksMadeOnceAndHandedOverOnce();
    void newStretchDropsWhatLiesOutside();
    void lightDetailDoneOnWorkers_data();
    void lightDetailDoneOnWorkers();
    void riderMatchesItsOutfit();
    void madeAheadDrawsTheSamePicture();
};

void TestMeshPrefetch::blocksMadeOnceAndHandedOverOnce()
{
    MeshPrefetch prefetch;
    CountingBuilder counting;
    const RideWorld w = RideWorld(RideWorld::Kind::vuraz);
    prefetch.requestBlocks(w, 4, true, counting.builder());
    prefetch.requestBlocks(w, 4, true, counting.builder()); // the same stretch again
    const int stretch = blocksBehind + blocksAhead + 2;
    for (int i = 4 - blocksBehind; i <= 4 + blocksAhead + 1; ++i) {
        const auto block = prefetch.takeBlock(w, i, true);
        QVERIFY2(block, qPrintable(QString::number(i)));
        QCOMPARE(block->main.vertices.size(), std::size_t(3 * (10 + i + 1)));
        QCOMPARE(block->main.vertices.front().y, float(i));
        QCOMPARE(block->main.casterStart, 3);
        QVERIFY(!prefetch.takeBlock(w, i, true)); // handed over once
    }
    QCOMPARE(counting.made->load(), stretch);
    // Asking again for blocks already handed over does not make them again.
    prefetch.requestBlocks(w, 4, true, counting.builder());
    QVERIFY(!prefetch.takeBlock(w, 4, true));
    QCOMPARE(counting.made->load(), stretch);
    // Never asked for: other ground, other block, other world.
    QVERIFY(!prefetch.takeBlock(w, 20, true));
    QVERIFY(!prefetch.takeBlock(w, 5, false));
    QVERIFY(!prefetch.takeBlock(RideWorld(RideWorld::Kind::dunes), 5, true));
}

void TestMeshPrefetch::newStretchDropsWhatLiesOutside()
{
    MeshPrefetch prefetch;
    CountingBuilder counting;
    const RideWorld w = RideWorld(RideWorld::Kind::vuraz);
    prefetch.requestBlocks(w, 0, true, counting.builder());
    // One block on: the block left behind goes, one more comes ahead.
    prefetch.requestBlocks(w, 1, true, counting.builder());
    QVERIFY(!prefetch.takeBlock(w, -1, true));
    for (int i = 0; i <= 1 + blocksAhead + 1; ++i)
        QVERIFY2(prefetch.takeBlock(w, i, true), qPrintable(QString::number(i)));
    // Another world: nothing of the old one is handed over.
    prefetch.requestBlocks(w, 1, true, counting.builder());
    const RideWorld other = RideWorld(RideWorld::Kind::dunes);
    prefetch.requestBlocks(other, 1, true, counting.builder());
    QVERIFY(!prefetch.takeBlock(w, 3, true));
    QVERIFY(prefetch.takeBlock(other, 3, true));
    // The ground flag changes with the route's scenery: the blocks are made anew.
    prefetch.requestBlocks(other, 1, false, counting.builder());
    QVERIFY(!prefetch.takeBlock(other, 4, true));
    QVERIFY(prefetch.takeBlock(other, 4, false));
}

void TestMeshPrefetch::lightDetailDoneOnWorkers_data()
{
    QTest::addColumn<bool>("toldFirst");
    QTest::newRow("detail known before the request") << true;
    QTest::newRow("detail known after the meshes were made") << false;
}

void TestMeshPrefetch::lightDetailDoneOnWorkers()
{
    QFETCH(bool, toldFirst);
    MeshPrefetch prefetch;
    const RideWorld w = RideWorld(RideWorld::Kind::vuraz);
    if (toldFirst)
        prefetch.setLightDetail(true);
    prefetch.requestBlocks(w, 0, true, worldBlock);
    prefetch.requestBackdrop(w, worldBackdrop);
    if (!toldFirst) {
        // Handing over waits: take one block to know the first builds ran, then tell the detail.
        QVERIFY(prefetch.takeBlock(w, 0, true));
        prefetch.setLightDetail(true);
    }
    const auto nearBlock = prefetch.takeBlock(w, 1, true);
    const auto farBlock = prefetch.takeBlock(w, firstFarBlock, true);
    const auto backdrop = prefetch.takeBackdrop(w);
    QVERIFY(nearBlock && farBlock && backdrop);
    QVERIFY(nearBlock->main.split && !nearBlock->main.pieces.empty());
    QVERIFY(!nearBlock->far);
    QVERIFY(backdrop->split);
    // The far block's coarse copy is made from the block as built, as the renderer makes it.
    QVERIFY(farBlock->far && farBlock->far->split);
    const BlockMesh built = worldBlock(w, firstFarBlock, true);
    ReadyWorldMesh own{built.vertices, built.casterStart};
    const ReadyWorldMesh expected = farCopy(own);
    QCOMPARE(farBlock->far->vertices.size(), expected.vertices.size());
    QCOMPARE(farBlock->far->casterStart, expected.casterStart);
    QVERIFY(farBlock->main.vertices.size() == built.vertices.size());
}

void TestMeshPrefetch::riderMatchesItsOutfit()
{
    MeshPrefetch prefetch;
    prefetch.setLightDetail(true);
    const RiderKit kit = SceneRiders::defaultKit();
    const RiderBody body = RiderBody::standard();
    prefetch.requestRider(kit, body, false);
    QVERIFY(!prefetch.takeRider(kit, body, true)); // the bike alone was not asked for
    const auto rider = prefetch.takeRider(kit, body, false);
    QVERIFY(rider);
    QCOMPARE(rider->mesh.vertices.size(), SceneRiders::riderMesh(kit, body).vertices.size());
    QVERIFY(rider->coarse && rider->coarse->size() < rider->mesh.vertices.size());
    // Another outfit replaces the one asked for before.
    prefetch.requestRider(kit, body, false);
    prefetch.requestRider(SceneRiders::stockKit(ClubBike::allCases()[1]), body, false);
    QVERIFY(!prefetch.takeRider(kit, body, false));
}

void TestMeshPrefetch::madeAheadDrawsTheSamePicture()
{
    // The window's light detail with and without meshes made ahead, at a block whose far copy
    // the prefetch made: the same pixels.
    QString error;
    auto own = OffscreenScene::create(&error, 1, {}, RideRenderer::Detail::light);
    QVERIFY2(own, qPrintable(error));
    auto ahead = OffscreenScene::create(&error, 1, {}, RideRenderer::Detail::light);
    QVERIFY2(ahead, qPrintable(error));
    RideCamera camera;
    camera.distance = 730;
    camera.speed = 9;
    camera.cadence = 88;
    auto prefetch = std::make_shared<MeshPrefetch>();
    prefetch->setLightDetail(true);
    prefetch->requestBlocks(camera.world, int(std::floor(camera.lapDistance() / 100)), true, worldBlock);
    prefetch->requestBackdrop(camera.world, worldBackdrop);
    QVERIFY(ahead->makeCurrent());
    ahead->renderer().setPrefetch(prefetch);
    const QImage a = own->render(camera, 320, 200), b = ahead->render(camera, 320, 200);
    QVERIFY(!a.isNull() && !b.isNull());
    QVERIFY(a == b);
    // Everything asked for was taken.
    for (int i = 7 - blocksBehind; i <= 7 + blocksAhead; ++i)
        QVERIFY2(!prefetch->takeBlock(camera.world, i, true), qPrintable(QString::number(i)));
}

int main(int argc, char **argv)
{
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestMeshPrefetch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_meshprefetch.moc"
