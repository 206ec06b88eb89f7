#include "app/Game.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

using namespace pm::app;

// The main window under Xvfb: size rules, layers, single-key shortcuts, and screenshots when
// PM_SCREENSHOT_DIR names a folder.
class TestWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RideApp> app;
    QStringList warnings;
    std::shared_ptr<ManualClock> clock;
    pm::devices::test::FakeCentral *central = nullptr;
    pm::devices::test::FakePeer *trainer = nullptr;

    QQuickWindow *window() const { return app->window(); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(200);
        QDir().mkpath(dir);
        QVERIFY(window()->grabWindow().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        clock = std::make_shared<ManualClock>();
        GameServices services;
        services.clock = clock;
        services.runDeviceTimer = false;
        central = new pm::devices::test::FakeCentral();
        trainer = pm::devices::test::makeTrainer(central, "KICKR CORE 5A1B");
        pm::devices::test::makeHeartStrap(central, "HRM-Dual:118842")->rssi = -71;
        pm::devices::test::makeClick(central, pm::devices::ClickModel::v1, "Click 9C2");
        services.makeCentral = [this](QObject *parent) -> pm::devices::BleCentral * {
            central->setParent(parent);
            central->setState(pm::devices::BleState::poweredOn);
            return central;
        };
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase()
    {
        app.reset();
    }

    void windowRules()
    {
        const QSizeF expected = windowContentSize(QSizeF(QGuiApplication::primaryScreen()->availableGeometry().size()));
        QCOMPARE(window()->width(), qRound(expected.width()));
        QCOMPARE(window()->height(), qRound(expected.height()));
        QCOMPARE(window()->minimumSize(), QSize(940, 632));
        QCOMPARE(window()->title(), QStringLiteral("pedalmoor"));
        QCOMPARE(window()->color(), pm::ui::Palette::background());
        auto *slot = window()->findChild<QQuickItem *>("sceneSlot");
        auto *overlay = window()->findChild<QQuickItem *>("overlay");
        QVERIFY(slot && overlay);
        QVERIFY(slot->z() < overlay->z());
        QCOMPARE(slot->size(), overlay->size());
        // The scene view fills the slot, draws (no problem text) and is the one the ride feeds.
        auto *view = slot->findChild<pm::RideSceneView *>();
        QVERIFY(view);
        QCOMPARE(view->size(), slot->size());
        QVERIFY2(view->problem().isEmpty(), qPrintable(view->problem()));
        QCOMPARE(app->game().sceneView(), view);
        QVERIFY(app->game().timer() && app->game().timer()->isActive());
        QCOMPARE(app->game().timer()->timerType(), Qt::PreciseTimer);
        shot("window-idle.png");
    }

    void sheetKeys()
    {
        Game &game = app->game();
        QVERIFY(window()->isActive() || QTest::qWaitForWindowActive(window()));
        key(Qt::Key_D);
        QCOMPARE(game.panelRaw(), QStringLiteral("Devices"));
        // Find the fake devices, connect the trainer and show its readings.
        game.devicesPane()->toggleScan();
        central->flush();
        central->advertiseAll();
        central->flush();
        for (const auto &d : game.devices().found())
            if (d.name.startsWith("KICKR"))
                game.devicesPane()->pressRow(d.idText());
        central->flush();
        trainer->notify(pm::devices::BleUuid::indoorBikeData, QByteArray::fromHex("4400b80b b400 d700"));
        central->flush();
        QCOMPARE(game.sourceRaw(), QStringLiteral("Bluetooth"));
        shot("devices.png");
        key(Qt::Key_M); // other keys go to the sheet
        QCOMPARE(game.panelRaw(), QStringLiteral("Devices"));
        key(Qt::Key_Escape);
        QVERIFY(!game.panel());
        key(Qt::Key_Escape);
        QCOMPARE(game.panelRaw(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
        QVERIFY(!game.panel());
        key(Qt::Key_D, Qt::ControlModifier); // with Control the key is passed on
        QVERIFY(!game.panel());
        key(Qt::Key_P);
        QCOMPARE(game.panelRaw(), QStringLiteral("Career"));
        QCOMPARE(game.careerTabRaw(), QStringLiteral("Overview"));
        key(Qt::Key_Escape);
        key(Qt::Key_B);
        QCOMPARE(game.careerTabRaw(), QStringLiteral("Garage"));
        QVERIFY(game.showBikes());
        key(Qt::Key_Escape);
        QVERIFY(!game.panel());
    }

    void viewKeys()
    {
        Game &game = app->game();
        key(Qt::Key_C);
        QCOMPARE(game.camera(), 1);
        QCOMPARE(game.feedbackText(), QStringLiteral("Wide"));
        key(Qt::Key_H);
        QVERIFY(game.minimal());
        key(Qt::Key_Escape);
        QVERIFY(!game.minimal());
        clock->advance(2.3);
        game.tick();
        QVERIFY(!game.feedback());
    }

    void demoRideAndPause()
    {
        Game &game = app->game();
        game.setSourceRaw("Demo");
        game.startRide();
        QVERIFY(!game.preview());
        pm::RideSceneView *view = game.sceneView();
        QVERIFY(view);
        const int requests = view->redrawRequests();
        for (int i = 0; i < 60 * 40; ++i) { // 40 s of riding on the manual clock
            clock->advance(1.0 / 60);
            game.tick();
        }
        QVERIFY(game.ride().distance > 50);
        QVERIFY(game.ride().points.size() >= 39);
        // Each tick hands the scene the ride: its position, world and camera.
        const pm::RideCamera &frame = view->frameState();
        QCOMPARE(frame.distance, game.ride().routeOffset + game.ride().distance);
        QVERIFY(frame.speed > 0);
        QVERIFY(view->redrawRequests() > requests);
        QCOMPARE(view->world(), game.ride().world.rawValue());
        QCOMPARE(view->cameraMode(), game.camera());
        QCoreApplication::processEvents();
        shot("demo-ride.png");
        key(Qt::Key_Space);
        QVERIFY(game.paused());
        shot("paused.png");
        key(Qt::Key_Space);
        QVERIFY(!game.paused());
        key(Qt::Key_F);
        QVERIFY(game.hasResult());
        shot("result.png");
        key(Qt::Key_Escape); // New ride: the preview with the setup sheet
        QVERIFY(game.preview());
        QCOMPARE(game.panelRaw(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
    }

    void quitPath()
    {
        // The running event loop ends, although the window itself refuses to close.
        QSignalSpy ready(app.get(), &RideApp::quitReady);
        QEventLoop loop;
        QTimer::singleShot(0, app.get(), [this] { app->requestQuit(); });
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(ready.count(), 1);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window.moc"
