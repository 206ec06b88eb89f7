#include "app/Game.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "scene/gl/FramePacer.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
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
    void cleanupTestCase() { app.reset(); }

    void beatHoldsOverSlowFrames()
    {
        // Every frame of the scene takes a quarter of a second, as on a slow renderer, while the
        // demo ride moves the rider and the overlay on every tick.
        Game &game = app->game();
        pm::RideSceneView *view = game.sceneView();
        QVERIFY(view);
        view->setMinimumFrameTime(250);
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QVERIFY(!game.preview());
        std::atomic<int> frames{0};
        connect(app->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        // The most ticks of the loop while one frame was being drawn. A loop that waits for the
        // renderer gets at most about one per frame; a free one about fifteen, and a busy machine
        // still several.
        pm::FramePacer *pacer = pm::FramePacer::of(app->window());
        int most = 0;
        int run = 0;
        int runFrame = -1;
        connect(game.loop().timer(), &QTimer::timeout, this, [&] {
            if (!pacer->drawing())
                return;
            run = frames.load() == runFrame ? run + 1 : 1;
            runFrame = frames.load();
            most = std::max(most, run);
        });
        const double distance = game.ride().distance;
        QTest::qWait(2000);
        disconnect(app->window(), &QQuickWindow::frameSwapped, this, nullptr);
        disconnect(game.loop().timer(), &QTimer::timeout, this, nullptr);
        QVERIFY2(most >= 5, qPrintable(QStringLiteral("at most %1 ticks while a frame was drawn, %2 frames").arg(most).arg(frames.load())));
        // The scene is still drawn, frame after frame, and the ride moves.
        QVERIFY2(frames.load() >= 2, qPrintable(QString::number(frames.load())));
        QVERIFY(game.ride().distance > distance);
        view->setMinimumFrameTime(0);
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
