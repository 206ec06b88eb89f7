#include "AppTeardown.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "scene/gl/FramePacer.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "support/FrameHold.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace pm::app;

// The ride loop of the real main window on the real clock while the scene is slow to draw.
class TestRideLoop : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<RideApp> app;
    QStringList warnings;

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        GameServices services;
        services.libraryFolder = folder.path();
        services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
            auto *central = new pm::devices::test::FakeCentral();
            central->setParent(parent);
            return central;
        };
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(true));
        QVERIFY(pm::test::waitForExposed(app->window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { PM_DESTROY_APP(app); }

    void beatHoldsOverSlowFrames()
    {
        // A frame of the scene is held on the render thread, as a slow renderer holds it, while
        // the demo ride moves the rider and the overlay on every tick.
        Game &game = app->game();
        QVERIFY(game.sceneView());
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QVERIFY(!game.preview());
        std::atomic<int> frames{0};
        connect(app->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        int ticks = 0;
        connect(game.loop().timer(), &QTimer::timeout, this, [&ticks] { ++ticks; });
        pm::FramePacer *pacer = pm::FramePacer::of(app->window());
        pm::test::FrameHold hold(app->window());
        hold.holdNext();
        QVERIFY(pm::test::waitFor([&] { return hold.holding() || hold.expired() > 0; }));
        const int drawn = frames.load();
        const int before = ticks;
        // A loop that waited for the renderer would stop at its first update until the frame
        // went on by itself.
        QVERIFY(pm::test::waitFor([&] { return ticks >= before + 10 || hold.expired() > 0; }));
        QVERIFY2(hold.expired() == 0 && hold.holding(), "the ride loop waited for the frame being drawn");
        QVERIFY(pacer->drawing());
        QCOMPARE(frames.load(), drawn);
        // Let go, the scene is drawn again, frame after frame.
        hold.release();
        QTRY_VERIFY(frames.load() >= drawn + 2);
        disconnect(app->window(), &QQuickWindow::frameSwapped, this, nullptr);
        disconnect(game.loop().timer(), &QTimer::timeout, this, nullptr);
        QCOMPARE(hold.expired(), 0);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestRideLoop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rideloop.moc"
