#include "AppTeardown.h"
#include "app/DevicesPane.h"
#include "app/Clock.h"
#include "app/Game.h"
#include "app/RideMessages.h"
#include "app/GameScreens.h"
#include "app/GameStrava.h"
#include "app/RideApp.h"
#include "app/Texts.h"
#include "devices/BikeDevices.h"
#include "devices/FakeBle.h"
#include "hud/RideLayers.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"
#include "sound/PulseServer.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSize>
#include <QSizeF>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>

using namespace pm::app;

// The main window under Xvfb: size rules, layers, single-key shortcuts, and screenshots when
// PM_SCREENSHOT_DIR names a folder.
class TestWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RideApp> app;
    QStringList warnings;
    // The bike sound plays into a private PulseAudio null sink; without one its output fails.
    QProcess pulse;
    QString noPulse;
    std::shared_ptr<ManualClock> clock;
    pm::devices::test::FakeCentral *central = nullptr;
    pm::devices::test::FakePeer *trainer = nullptr;

    QQuickWindow *window() const { return app->window(); }
    QQuickItem *overlay() const { return window()->findChild<QQuickItem *>("overlay"); }
    QQuickItem *menuBar() const { return window()->property("menuBar").value<QQuickItem *>(); }
    QObject *menu(const char *name) const { return window()->findChild<QObject *>(name); }
    // Clicks the menu bar's entry titled `title`, as the rider would.
    void clickMenuBar(const QString &title)
    {
        QQuickItem *entry = nullptr;
        for (QQuickItem *item : menuBar()->findChildren<QQuickItem *>())
            if (item->property("text").toString() == title && item->isVisible())
                entry = item;
        QVERIFY2(entry, qPrintable(title));
        const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    static bool isOpen(QObject *popup) { return popup && popup->property("visible").toBool(); }
    // Space pauses and resumes the ride and opens no menu.
    void spacePausesTheRide()
    {
        key(Qt::Key_Space);
        QVERIFY(app->game().controls().paused());
        for (const char *name : {"appMenu", "editMenu", "viewMenu"})
            QVERIFY2(!isOpen(menu(name)), name);
        key(Qt::Key_Space);
        QVERIFY(!app->game().controls().paused());
    }
    // Resizes the window so that the area under the menu bar is `content`.
    void resizeContent(QSize content)
    {
        const int bar = qRound(menuBar()->height());
        window()->resize(content.width(), content.height() + bar);
        QTRY_COMPARE(overlay()->size(), QSizeF(content));
    }
    // The plain preview at `content`: no sheet, not paused, the window active.
    void plainPreview(QSize content)
    {
        Game &game = app->game();
        resizeContent(content);
        game.sheets().closePanel();
        QVERIFY(game.preview() && !game.sheets().panel() && !game.controls().paused());
        QVERIFY(window()->isActive() || pm::test::waitForActive(window()));
    }
    // An open popover holds the keys: Space and D neither pause the ride nor open a sheet. Once
    // `close` has closed it, `button`'s `openFlag` is down, no sheet shows and the ride keys work
    // again.
    void popoverHoldsKeys(QObject *popover, const std::function<void()> &close, QQuickItem *button,
                          const char *openFlag)
    {
        Game &game = app->game();
        key(Qt::Key_Space);
        key(Qt::Key_D);
        QVERIFY(!game.controls().paused());
        QVERIFY(!game.sheets().panel());
        close();
        QTRY_VERIFY(!isOpen(popover));
        QVERIFY(!button->property(openFlag).toBool());
        QVERIFY(!game.sheets().panel());
        spacePausesTheRide();
        if (QTest::currentTestFailed())
            return;
        key(Qt::Key_D);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Devices"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
    }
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

    static QRectF drawnRect(QQuickItem *item) { return pm::test::drawnRect(item); }

    // Clicks the middle of a visible item, as the rider would.
    void clickItem(QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    QQuickItem *item(const char *name) const { return overlay()->findChild<QQuickItem *>(name); }
    // The one tooltip that the window's items share, and its text while it shows.
    QObject *toolTip() const { return qmlEngine(overlay())->property("_q_QQuickToolTip").value<QObject *>(); }
    QString toolTipShown() const
    {
        QObject *tip = toolTip();
        return tip && tip->property("visible").toBool() ? tip->property("text").toString() : QString();
    }
    // Brings the pointer onto `button` from elsewhere, rests it there until its help `help`
    // shows, then clicks it.
    void clickPastHelp(QQuickItem *button, const QString &help)
    {
        QVERIFY(button);
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 2));
        QTest::mouseMove(window(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_COMPARE(toolTipShown(), help);
        clickItem(button);
    }
    // A visible item of the window's visual tree, popups included.
    QQuickItem *drawn(const QString &name) const
    {
        QQuickItem *root = window()->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        return pm::test::findItem(root, name, true);
    }
    bool showing(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    void rideFor(double seconds)
    {
        for (int i = 0; i < qRound(seconds * 60); ++i) {
            clock->advance(1.0 / 60);
            app->game().tick();
        }
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        noPulse = pm::sound::test::startPulse(pulse, pm::test::waitLimitMs);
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
        QVERIFY(pm::test::waitForExposed(window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase()
    {
        pm::app::test::destroyApp(app, __FILE__, __LINE__);
        pulse.terminate();
        pulse.waitForFinished(pm::test::waitLimitMs);
    }

    void windowRules()
    {
        // Sizes are those of the content under the in-window menu bar.
        const QSizeF expected = windowContentSize(QSizeF(QGuiApplication::primaryScreen()->availableGeometry().size()));
        const int bar = qRound(menuBar()->height());
        QVERIFY(bar > 0);
        QCOMPARE(overlay()->width(), qRound(expected.width()));
        QCOMPARE(overlay()->height(), qRound(expected.height()));
        QCOMPARE(window()->minimumSize(), QSize(940, 632 + bar));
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
        QVERIFY(app->game().loop().timer() && app->game().loop().timer()->isActive());
        QCOMPARE(app->game().loop().timer()->timerType(), Qt::PreciseTimer);
        shot("window-idle.png");
    }

    void sheetKeys()
    {
        Game &game = app->game();
        QVERIFY(window()->isActive() || pm::test::waitForActive(window()));
        key(Qt::Key_D);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Devices"));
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
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Devices"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
        key(Qt::Key_Escape);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
        key(Qt::Key_D, Qt::ControlModifier); // with Control the key is passed on
        QVERIFY(!game.sheets().panel());
        key(Qt::Key_P);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Career"));
        QCOMPARE(game.sheets().careerTabRaw(), QStringLiteral("Overview"));
        key(Qt::Key_Escape);
        key(Qt::Key_B);
        QCOMPARE(game.sheets().careerTabRaw(), QStringLiteral("Garage"));
        QVERIFY(game.sheets().showBikes());
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
    }

    void viewKeys()
    {
        Game &game = app->game();
        key(Qt::Key_C);
        QCOMPARE(game.controls().camera(), 1);
        QCOMPARE(game.messages().feedbackText(), QStringLiteral("Wide"));
        key(Qt::Key_H);
        QVERIFY(game.controls().minimal());
        key(Qt::Key_Escape);
        QVERIFY(!game.controls().minimal());
        clock->advance(2.3);
        game.tick();
        QVERIFY(!game.messages().feedback());
    }

    void demoRideAndPause()
    {
        Game &game = app->game();
        game.setSource(pm::RideInput::demo);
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
        QCOMPARE(view->cameraMode(), game.controls().camera());
        QCoreApplication::processEvents();
        shot("demo-ride.png");
        key(Qt::Key_Space);
        QVERIFY(game.controls().paused());
        shot("paused.png");
        key(Qt::Key_Space);
        QVERIFY(!game.controls().paused());
        key(Qt::Key_F);
        QVERIFY(game.hasResult());
        shot("result.png");
        key(Qt::Key_Escape); // New ride: the preview with the setup sheet
        QVERIFY(game.preview());
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
    }

    // While a menu or a popup is open the keys belong to it; once it is closed they belong to
    // the ride view again, and the menu bar keeps none of them.
    void menuKeys()
    {
        Game &game = app->game();
        QVERIFY(game.preview() && !game.sheets().panel() && !game.controls().paused());
        const int gear = game.ride().gear;
        QObject *view = menu("viewMenu");
        QVERIFY(view);

        // Escape closes a menu and opens no sheet; the ride keys work at once, and the next click
        // on a title opens its menu, with the pointer still on the title or moved away.
        for (const bool pointerStays : {true, false}) {
            clickMenuBar("View");
            QTRY_VERIFY(isOpen(view));
            if (!pointerStays)
                QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 2));
            key(Qt::Key_Escape);
            QTRY_VERIFY(!isOpen(view));
            QVERIFY(!game.sheets().panel());
            spacePausesTheRide();
            if (QTest::currentTestFailed())
                return;
            clickMenuBar(pointerStays ? "View" : "Edit");
            QObject *opened = menu(pointerStays ? "viewMenu" : "editMenu");
            QTRY_VERIFY(isOpen(opened));
            key(Qt::Key_Escape);
            QTRY_VERIFY(!isOpen(opened));
            QVERIFY(!game.sheets().panel());
        }

        clickMenuBar("View");
        QTRY_VERIFY(isOpen(view));
        const int enters = app->desktop().enters;
        key(Qt::Key_Down); // moves in the menu, shifts no gear
        QCOMPARE(game.ride().gear, gear);
        QVERIFY(isOpen(view));
        // With the pointer still on its title the bar would stay active after the menu closes;
        // move it away as the rider's hand does.
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 2));
        key(Qt::Key_Return); // triggers the first item, "Toggle Desktop HUD"
        QTRY_VERIFY(!isOpen(view));
        QCOMPARE(app->desktop().enters, enters + 1);
        QVERIFY(!game.sheets().panel());

        // The menu bar was clicked: the ride keys work again.
        spacePausesTheRide();
        if (QTest::currentTestFailed())
            return;
        key(Qt::Key_Up);
        QCOMPARE(game.ride().gear, gear + 1);
        key(Qt::Key_Down);
        QCOMPARE(game.ride().gear, gear);

        // The about box: its keys are its own, Escape closes it and only it.
        clickMenuBar("pedalmoor");
        QTRY_VERIFY(isOpen(menu("appMenu")));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QObject *about = menu("aboutBox");
        QTRY_VERIFY(isOpen(about));
        key(Qt::Key_D);
        key(Qt::Key_Space);
        QVERIFY(!game.sheets().panel());
        QVERIFY(!game.controls().paused());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(about));
        QVERIFY(!game.sheets().panel());
        key(Qt::Key_M);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
    }

    // A button pressed in a sheet takes the focus; when the sheet goes, the keys come back to the
    // ride view.
    void keysAfterSheetButton()
    {
        Game &game = app->game();
        key(Qt::Key_M);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        game.setSource(pm::RideInput::demo);
        QQuickItem *start = nullptr;
        for (QQuickItem *item : overlay()->findChildren<QQuickItem *>())
            if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == "Start demo" && item->isVisible())
                start = item;
        QVERIFY(start);
        QTRY_VERIFY(start->isEnabled());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
        QTRY_VERIFY(!game.preview());
        QVERIFY(!game.sheets().panel());
        key(Qt::Key_Space);
        QVERIFY(game.controls().paused());
        key(Qt::Key_Space);
        QVERIFY(!game.controls().paused());
        key(Qt::Key_F);
        QVERIFY(game.hasResult());
        key(Qt::Key_Escape);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
    }

    // A demo ride driven through the HUD: the lap toast for the first 7 s of a new lap, the
    // control strip and the paused card reaching the session, minimal mode, the bike-sound
    // mixer, the problem banner's Dismiss, the finished ride over the dim colour, and desktop
    // mode hiding the whole overlay.
    void hudDrivesTheRide()
    {
        Game &game = app->game();
        resizeContent(QSize(1280, 760));
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QVERIFY(showing("hud") && !showing("dim"));

        // The lap toast.
        game.mutableRide().distance = game.ride().world.lapLength() - 25;
        while (!game.ride().previousLap && game.ride().elapsed < 60)
            rideFor(1.0 / 60);
        QVERIFY(game.ride().previousLap);
        rideFor(0.2);
        QVERIFY(showing("lapToast"));
        while (game.ride().elapsed - game.ride().lapStart < 6.85)
            rideFor(1.0 / 60);
        QVERIFY(showing("lapToast"));
        shot("hud-lap-toast.png");
        while (game.ride().elapsed - game.ride().lapStart < 7.2)
            rideFor(1.0 / 60);
        QVERIFY(!showing("lapToast"));

        // The control strip.
        clickItem(item("rideMenuButton"));
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        QVERIFY(!showing("hud") && showing("dim") && showing("setupPanel"));
        QCOMPARE(item("dim")->property("color").value<QColor>(), pm::hud::RideLayers::dimColor());
        clickItem(item("closeButton"));
        QVERIFY(!game.sheets().panel());
        clickItem(item("devicesButton"));
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Devices"));
        // The devices sheet shows the pane's own texts.
        for (const auto &[name, text] : {std::pair{"devicesTitle", texts::devicesTitle},
                                         std::pair{"devicesHintTitle", texts::devicesHintTitle},
                                         std::pair{"devicesHintDetail", texts::devicesHintDetail},
                                         std::pair{"devicesFooter", texts::devicesFooter}}) {
            QTRY_VERIFY2(item(name), name);
            QCOMPARE(item(name)->property("text").toString(), text);
        }
        clickItem(item("closeButton"));
        QVERIFY(!game.sheets().panel());
        const int camera = game.controls().camera();
        clickItem(item("cameraButton"));
        QVERIFY(game.controls().camera() != camera);

        // Pause from the strip; the paused card resumes and opens the ride menu.
        clickItem(item("pauseButton"));
        QVERIFY(game.controls().paused());
        QVERIFY(showing("pausedCard"));
        QCOMPARE(item("pauseButton")->property("icon").toString(), QStringLiteral("play.fill"));
        QCOMPARE(item("pausedTitle")->property("text").toString(), QStringLiteral("Ride paused"));
        clickItem(item("resumeButton"));
        QVERIFY(!game.controls().paused() && !showing("pausedCard"));
        clickItem(item("pauseButton"));
        clickItem(item("pausedMenuButton"));
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        clickItem(item("closeButton"));
        if (game.controls().paused())
            clickItem(item("resumeButton"));
        QVERIFY(!game.controls().paused());

        // Minimal mode and back through Show HUD.
        key(Qt::Key_H);
        QVERIFY(game.controls().minimal());
        QVERIFY(!showing("cardRows") && showing("showHudButton"));
        clickItem(item("showHudButton"));
        QVERIFY(!game.controls().minimal() && showing("cardRows"));

        // The bike-sound mixer from the strip's speaker button.
        pm::sound::BikeAudio &audio = game.bikeAudio();
        audio.restoreDefaults();
        QQuickItem *sound = item("bikeSoundButton");
        QVERIFY(sound);
        const QString playing = noPulse.isEmpty() ? QStringLiteral("speaker.wave.2.fill")
                                                  : QStringLiteral("speaker.badge.exclamationmark.fill");
        QCOMPARE(item("soundIconButton")->property("icon").toString(), playing);
        QCOMPARE(item("soundIconButton")->property("label").toString(), QStringLiteral("Bike sound settings"));
        QCOMPARE(item("soundIconButton")->size(), QSizeF(44, 44));
        clickItem(item("soundIconButton"));
        QVERIFY(sound->property("showMix").toBool());
        QObject *popover = overlay()->findChild<QObject *>("soundPopover");
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        auto *content = popover->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        auto inMixer = [&](const char *name) { return content->findChild<QQuickItem *>(name); };
        QVERIFY(inMixer("soundMixer"));
        QCOMPARE(inMixer("soundMixer")->width(), 352.0);
        shot("hud-sound-controls.png");
        // Each level's label ends before its slider begins, the longest ("Chain & brakes") too.
        for (const char *level : {"Overall", "Freehub", "Chain & brakes", "Tyres", "Wind"}) {
            QQuickItem *slider = inMixer(qPrintable(QStringLiteral("level") + level));
            QVERIFY2(slider, level);
            QQuickItem *label = nullptr;
            for (QQuickItem *child : slider->parentItem()->childItems())
                if (child->inherits("QQuickText") && child->property("text").toString() == QLatin1String(level))
                    label = child;
            QVERIFY2(label, level);
            QVERIFY2(label->property("contentWidth").toReal() <= label->width(), level);
            QVERIFY2(label->mapToScene(QPointF(label->width(), 0)).x() <= slider->mapToScene(QPointF(0, 0)).x(), level);
        }
        // Drag "Wind" to its left end: the level reaches the bike audio.
        QQuickItem *wind = inMixer("levelWind");
        QVERIFY(wind);
        const QPointF from = wind->mapToScene(QPointF(wind->width() * 0.55, wind->height() / 2));
        const QPointF to = wind->mapToScene(QPointF(-20, wind->height() / 2));
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(window(), (from + (to - from) * (i / 8.0)).toPoint());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
        QCOMPARE(audio.mix().wind, 0.0);
        QCOMPARE(item("soundIconButton")->property("icon").toString(), playing);
        // The header switch greys the rows; Restore defaults switches the sound back on.
        clickItem(inMixer("soundSwitch"));
        QVERIFY(!audio.mix().enabled);
        QVERIFY(!wind->isEnabled());
        QCOMPARE(item("soundIconButton")->property("icon").toString(), QStringLiteral("speaker.slash.fill"));
        clickItem(inMixer("desktopSwitch"));
        QVERIFY(audio.mix().desktop);
        clickItem(inMixer("restoreDefaults"));
        QCOMPARE(audio.mix(), pm::sound::BikeMix{});
        QVERIFY(wind->isEnabled());
        // A press outside closes the popover.
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, window()->height() / 2));
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!sound->property("showMix").toBool());

        // The problem banner until dismissed; a new problem shows it again.
        game.messages().setProblem(QStringLiteral("Couldn’t save the ride."));
        QCoreApplication::processEvents();
        QVERIFY(showing("problemBanner"));
        QCOMPARE(item("dismissProblem")->property("label").toString(), QStringLiteral("Dismiss"));
        shot("problem-banner.png");
        clickItem(item("dismissProblem"));
        QVERIFY(!game.messages().problem());
        QVERIFY(!showing("problemBanner"));
        game.messages().setProblem(QStringLiteral("Another problem"));
        QCoreApplication::processEvents();
        QVERIFY(showing("problemBanner"));
        // A long reason wraps within the banner's 540 points; nothing of it is cut.
        game.messages().setProblem(texts::libraryUnavailable()
                        + QStringLiteral("The file “/home/rider/.local/share/Rolvanter/library.json” couldn’t be read: "
                                         "Permission denied"));
        QTRY_COMPARE(item("problemBanner")->width(), 540.0);
        QQuickItem *reason = item("problemText");
        QVERIFY(reason->property("lineCount").toInt() >= 2);
        QVERIFY(!reason->property("truncated").toBool());
        const QRectF banner = item("problemBanner")->mapRectToScene(item("problemBanner")->boundingRect());
        QVERIFY(banner.contains(reason->mapRectToScene(reason->boundingRect())));
        QVERIFY(banner.contains(item("dismissProblem")->mapRectToScene(item("dismissProblem")->boundingRect())));
        shot("problem-banner-long.png");

        // Desktop mode hides everything, the banner and the feedback included.
        game.messages().setFeedback(QStringLiteral("Wide"));
        game.setDesktopActive(true);
        QCoreApplication::processEvents();
        for (const char *name : {"hud", "dim", "startGate", "feedbackToast", "problemBanner"})
            QVERIFY2(!showing(name), name);
        game.setDesktopActive(false);
        game.messages().dismissProblem();

        // Finish from the strip: the finished ride over the dim colour.
        clickItem(item("finishButton"));
        QVERIFY(game.hasResult());
        QVERIFY(showing("dim") && showing("finishView") && !showing("hud"));

        // The finished ride offered for sharing (the finish card's and the history's Strava
        // buttons): the share sheet over everything; Close drops the offer.
        auto *screens = game.screens();
        QVERIFY(screens);
        screens->librarySession()->shareToStrava(*game.result());
        QTRY_VERIFY(showing("stravaFacts"));
        QVERIFY(item("stravaFacts")->property("text").toString().startsWith(QStringLiteral("Virtual cycling")));
        QVERIFY(showing("stravaConnectForm"));
        shot("strava-sheet.png");
        clickItem(item("stravaClose"));
        QTRY_VERIFY(!game.strava()->pane());
        QTRY_VERIFY(!item("stravaSheet"));
        game.newRide();
        game.sheets().closePanel();
    }

    // The HUD at every size from the minimum up: no two of its visible cards overlap, nor two
    // controls of its strip, and each lies inside the window with everything it draws. Paused in
    // minimal mode, the paused card and the Show HUD button are all that shows, apart.
    void hudFits_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::newRow("minimum 940x632") << QSize(940, 632);
        QTest::newRow("1000x700") << QSize(1000, 700);
        QTest::newRow("1100x632") << QSize(1100, 632);
        QTest::newRow("1200x720 (1280x800 laptop)") << QSize(1203, 720);
        QTest::newRow("1280x760") << QSize(1280, 760);
        QTest::newRow("1440x850") << QSize(1440, 850);
        QTest::newRow("1512x920") << QSize(1512, 920);
        QTest::newRow("tall 940x1000") << QSize(940, 1000);
        QTest::newRow("wide 1560x632") << QSize(1560, 632);
    }
    void hudFits()
    {
        QFETCH(QSize, content);
        Game &game = app->game();
        resizeContent(content);
        // A running ride shows the cards and the control strip, and 150 m before the sprint
        // banner's start the sprint card under the power card.
        game.setSource(pm::RideInput::demo);
        game.startRide();
        game.mutableRide().distance = 150;
        for (int i = 0; i < 60 * 5; ++i) {
            clock->advance(1.0 / 60);
            game.tick();
        }
        QCoreApplication::processEvents();
        QQuickItem *hud = window()->findChild<QQuickItem *>("hud");
        QVERIFY(hud && hud->isVisible());
        // With the coach off there is no cue: its card shows nothing, not an empty card.
        QQuickItem *coachCard = overlay()->findChild<QQuickItem *>("coachCard");
        QVERIFY(coachCard);
        QVERIFY(!coachCard->isVisible());
        const QRectF area(QPointF(0, 0), overlay()->size());
        // Checks that the named rectangles lie inside `within` (scene coordinates) and apart.
        auto apart = [&](const QList<QPair<QString, QRectF>> &parts, const QRectF &within) {
            for (int i = 0; i < parts.size(); ++i) {
                const auto &[name, rect] = parts.at(i);
                QVERIFY2(area.contains(overlay()->mapRectFromScene(rect)), qPrintable(name + " lies outside the window"));
                QVERIFY2(within.contains(rect), qPrintable(name + " lies outside its card"));
                for (int j = i + 1; j < parts.size(); ++j)
                    QVERIFY2(!rect.intersects(parts.at(j).second),
                             qPrintable(name + " overlaps " + parts.at(j).first + QDebug::toString(rect) + QDebug::toString(parts.at(j).second)));
            }
        };
        auto named = [&](const char *name) {
            auto *item = hud->findChild<QQuickItem *>(name);
            return item && item->isVisible() && item->height() > 0 ? item : nullptr;
        };
        const QRectF everywhere = hud->mapRectToScene(QRectF(0, 0, hud->width(), hud->height()));

        if (content == QSize(940, 632))
            shot("hud-940x632.png");
        else if (content.width() == 1203)
            shot("hud-1203x720.png");
        QList<QPair<QString, QRectF>> cards;
        for (const char *column : {"leftColumn", "centerColumn", "rightColumn"}) {
            QQuickItem *col = named(column);
            QVERIFY2(col, column);
            for (QQuickItem *child : col->childItems()) {
                QQuickItem *card = pm::test::slotContent(child);
                if (card && child->isVisible() && card->isVisible() && card->height() > 0)
                    cards.append({QString(column) + "/" + card->objectName(), drawnRect(card)});
            }
        }
        for (const char *name : {"gearPanel", "controlStrip"}) {
            QQuickItem *card = named(name);
            QVERIFY2(card, name);
            cards.append({name, drawnRect(card)});
        }
        QVERIFY(named("sprintCard"));
        QVERIFY(cards.size() >= 6);
        apart(cards, everywhere);

        QQuickItem *strip = named("controlStrip");
        QList<QPair<QString, QRectF>> controls;
        QQuickItem *row = strip->findChild<QQuickItem *>("controls");
        QVERIFY(row);
        const QList<QQuickItem *> buttons = row->childItems();
        for (QQuickItem *button : buttons)
            if (button->isVisible())
                controls.append({button->property("label").toString() + button->property("text").toString(), drawnRect(button)});
        QCOMPARE(controls.size(), 7); // with the desktop launcher after Devices
        apart(controls, strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height())));

        // Minimal mode while paused: the paused card and the Show HUD button, apart.
        game.controls().setMinimal(true);
        game.controls().togglePause();
        QCoreApplication::processEvents();
        QVERIFY(game.controls().paused());
        QVERIFY(!named("controlStrip") && !named("leftColumn"));
        QQuickItem *paused = named("pausedCard");
        QQuickItem *show = named("showHudButton");
        QVERIFY(paused && show);
        if (content == QSize(940, 632))
            shot("hud-minimal-paused-940x632.png");
        else if (content.width() == 1203)
            shot("hud-minimal-paused-1203x720.png");
        apart({{"pausedCard", drawnRect(paused)}, {"showHudButton", drawnRect(show)}}, everywhere);
        game.controls().togglePause();
        game.controls().setMinimal(false);
        game.finishRide();
        game.newRide();
        game.sheets().closePanel();
    }

    // The desktop launcher of the control strip: its popover opens inside the window (above the
    // button at the window's bottom), holds the keys while it is open, closes with Escape, and
    // the single-key shortcuts work again once it is closed.
    void desktopLauncherPopover_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::newRow("minimum 940x632") << QSize(940, 632);
        QTest::newRow("1440x850") << QSize(1440, 850);
    }
    void desktopLauncherPopover()
    {
        QFETCH(QSize, content);
        plainPreview(content);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *launcher = item("desktopLauncher");
        QVERIFY(launcher);
        QObject *popover = overlay()->findChild<QObject *>("launcherPopover");
        QVERIFY(popover);
        const QRectF area(QPointF(0, 0), window()->contentItem()->size());
        for (int opening = 0; opening < 2; ++opening) {
            // The button's help goes with the click that opens the popover.
            clickPastHelp(launcher, QStringLiteral("Desktop HUD  \u00b7  O"));
            QTRY_VERIFY(isOpen(popover));
            QTRY_VERIFY(toolTipShown().isEmpty());
            QQuickItem *controls = nullptr;
            QTRY_VERIFY((controls = drawn("launcherControls")));
            QTRY_VERIFY(controls->height() > 100);
            // All of the panel is drawn inside the window, clear of the button.
            const QRectF drawn = controls->mapRectToScene(QRectF(0, 0, controls->width(), controls->height()));
            QVERIFY2(area.contains(drawn), qPrintable(QDebug::toString(drawn) + " outside " + QDebug::toString(area)));
            QVERIFY(!drawn.intersects(launcher->mapRectToScene(QRectF(0, 0, launcher->width(), launcher->height()))));
            QVERIFY(pm::test::findItem(controls, "closeControls", true));
            if (opening == 0)
                shot(QStringLiteral("desktop-launcher-%1x%2.png").arg(content.width()).arg(content.height()));
            popoverHoldsKeys(popover, [&] {
                if (opening == 0)
                    key(Qt::Key_Escape);
                else
                    clickItem(pm::test::findItem(controls, "closeControls", true));
            }, launcher, "configure");
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The bike-sound popover, from the control strip's speaker button and from the setup
    // screen's Sound button: the click that opens it puts the button's help away, it holds the
    // keys while it is open, Escape closes it and only it, and the single-key shortcuts work
    // again once it is closed. The help shows in the panels' look, as every tooltip does.
    void soundPopoverKeys()
    {
        Game &game = app->game();
        plainPreview(QSize(1280, 760));
        if (QTest::currentTestFailed())
            return;

        QQuickItem *strip = item("bikeSoundButton");
        QVERIFY(strip);
        QObject *popover = strip->findChild<QObject *>("soundPopover");
        QVERIFY(popover);
        QQuickItem *speaker = item("soundIconButton");
        QTest::mouseMove(window(), speaker->mapToScene(QPointF(speaker->width() / 2, speaker->height() / 2)).toPoint());
        QTRY_COMPARE(toolTipShown(), QStringLiteral("Bike sound settings"));
        auto *face = toolTip()->property("background").value<QQuickItem *>();
        auto *words = toolTip()->property("contentItem").value<QQuickItem *>();
        QVERIFY(face && words);
        QCOMPARE(face->property("color").value<QColor>(), pm::ui::Palette::surface());
        QCOMPARE(face->property("border").value<QObject *>()->property("color").value<QColor>(), pm::ui::Palette::line());
        QCOMPARE(words->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(words->property("font").value<QFont>().family(), pm::ui::Fonts::system());
        shot("sound-button-help.png");
        for (int opening = 0; opening < 2; ++opening) {
            clickPastHelp(speaker, QStringLiteral("Bike sound settings"));
            QTRY_VERIFY(popover->property("opened").toBool());
            QTRY_VERIFY(toolTipShown().isEmpty());
            popoverHoldsKeys(popover, [&] {
                if (opening == 0)
                    key(Qt::Key_Escape);
                else
                    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, window()->height() / 2));
            }, strip, "showMix");
            if (QTest::currentTestFailed())
                return;
        }

        // On the setup screen Escape closes the popover, not the screen.
        key(Qt::Key_M);
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        QQuickItem *setup = nullptr;
        QTRY_VERIFY((setup = drawn("setupSoundButton")));
        QObject *setupPopover = setup->findChild<QObject *>("soundPopover");
        QVERIFY(setupPopover);
        clickItem(pm::test::findItem(setup, "soundCompactButton", true));
        QTRY_VERIFY(setupPopover->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(setupPopover));
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        key(Qt::Key_Escape);
        QVERIFY(!game.sheets().panel());
    }

    // The problem banner over the ride menu, the career sheet and the garage never lies on the
    // sheet's card, at any size; over the plain ride it keeps its place a quarter of the window
    // above the middle.
    void problemBannerClearOfSheets_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<pm::Sheet>("panel");
        QTest::addColumn<pm::CareerTab>("tab");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("header");
        const QList<QSize> sizes{{940, 632}, {1203, 720}, {1440, 850}, {1512, 920}, {940, 1000}};
        for (const QSize &size : sizes) {
            const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("setup " + tag)) << size << pm::Sheet::Setup << pm::CareerTab::Overview << "setupPanel"
                                                           << QStringLiteral("section%1").arg(int(pm::Sheet::Setup));
            QTest::newRow(qPrintable("career " + tag))
                << size << pm::Sheet::Career << pm::CareerTab::Overview << "careerPanel" << "tab_Overview";
            QTest::newRow(qPrintable("garage " + tag))
                << size << pm::Sheet::Career << pm::CareerTab::Garage << "garageScreen" << "garageScreen";
        }
    }
    void problemBannerClearOfSheets()
    {
        QFETCH(QSize, content);
        QFETCH(pm::Sheet, panel);
        QFETCH(pm::CareerTab, tab);
        QFETCH(QString, sheet);
        QFETCH(QString, header);
        Game &game = app->game();
        resizeContent(content);
        game.sheets().closePanel();
        game.messages().setProblem(QStringLiteral("Control unavailable · Trainer control was not granted."));
        QCoreApplication::processEvents();
        QQuickItem *banner = item("problemBanner");
        QVERIFY(banner && banner->isVisible());
        // Over the ride: a quarter of the window above the middle.
        QCOMPARE(banner->mapToScene(QPointF(0, banner->height() / 2)).y() - overlay()->mapToScene(QPointF(0, 0)).y(),
                 0.25 * content.height());
        game.sheets().setCareerTab(tab);
        game.sheets().openPanel(panel);
        QTRY_VERIFY(drawn(header));
        QCoreApplication::processEvents();
        QQuickItem *card = drawn(sheet);
        QVERIFY(card);
        QVERIFY(QQuickTest::qWaitForPolish(window(), pm::test::waitLimitMs));
        const QRectF cardRect = drawnRect(card);
        const QRectF drawn = drawnRect(banner);
        QVERIFY2(!drawn.intersects(cardRect), qPrintable(QDebug::toString(drawn) + " over " + QDebug::toString(cardRect)));
        const QRectF area = overlay()->mapRectToScene(QRectF(QPointF(0, 0), overlay()->size()));
        QVERIFY(area.contains(banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()))));
        if (content == QSize(1440, 850) || content == QSize(940, 632))
            shot(QStringLiteral("problem-banner-%1-%2x%3.png")
                     .arg(QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0))
                     .arg(content.width()).arg(content.height()));
        game.sheets().closePanel();
        game.messages().dismissProblem();
    }

    // Nor does the banner hide the card under it: over the finished ride it keeps clear of the
    // finish card, also with the three lines of a failed save; over the ride it keeps clear of the
    // power card's cadence and of every card along the top, down to the smallest window.
    void problemBannerClearOfCards_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("problem");
        const QString saveFailed = texts::saveFailed()
            + QStringLiteral(" The file “/home/rider/.local/share/pedalmoor/library/4F0C2A7E-9B1D-4C55-8E3A-2D6B1F7A9C10.fit” "
                             "couldn’t be written: No space left on device");
        const QString oneLine = texts::fitFailed();
        const QList<QSize> sizes{{940, 632}, {1000, 700}, {1100, 632}, {1203, 720}, {1440, 850}, {940, 1000}, {1560, 632}};
        for (const QSize &size : sizes) {
            const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const QString &layer : {QStringLiteral("finish"), QStringLiteral("ride"), QStringLiteral("workout")}) {
                QTest::newRow(qPrintable(layer + " " + tag + " failed save")) << size << layer << saveFailed;
                QTest::newRow(qPrintable(layer + " " + tag + " one line")) << size << layer << oneLine;
            }
        }
    }
    void problemBannerClearOfCards()
    {
        QFETCH(QSize, content);
        QFETCH(QString, layer);
        QFETCH(QString, problem);
        Game &game = app->game();
        // Back to the preview in Free ride afterwards, also when a check fails.
        const auto reset = qScopeGuard([&game] {
            game.messages().dismissProblem();
            if (!game.preview())
                game.finishRide();
            game.newRide();
            game.sheets().closePanel();
            game.setMode(pm::Mode::free);
        });
        resizeContent(content);
        game.sheets().closePanel();
        game.setSource(pm::RideInput::demo);
        game.setMode(layer == u"workout" ? pm::Mode::workout : pm::Mode::free);
        // Shown before the ride starts: the banner moves as the cards come.
        game.messages().setProblem(problem);
        game.startRide();
        rideFor(3);
        if (layer == u"finish") {
            game.finishRide();
            QTRY_VERIFY(showing("finishCard"));
        }
        if (layer == u"workout")
            QTRY_VERIFY(showing("workoutPanel"));
        QCoreApplication::processEvents();
        QQuickItem *banner = item("problemBanner");
        QVERIFY(banner && banner->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(window(), pm::test::waitLimitMs));
        if (problem.startsWith(texts::saveFailed()))
            QVERIFY(item("problemText")->property("lineCount").toInt() >= 3);
        const QRectF drawn = drawnRect(banner);
        const QRectF area = overlay()->mapRectToScene(QRectF(QPointF(0, 0), overlay()->size()));
        QVERIFY(area.contains(drawn));
        QList<QPair<QString, QRectF>> kept;
        if (layer == u"finish") {
            kept.append({"finish card", drawnRect(item("finishCard"))});
        } else {
            kept.append({"cadence", drawnRect(item("cadence"))});
            // Every card shown along the top; a slot counts only with a card in it.
            for (const char *column : {"leftColumn", "centerColumn", "rightColumn"})
                for (QQuickItem *child : item(column)->childItems())
                    if (QQuickItem *card = pm::test::slotContent(child);
                        card && child->isVisible() && card->isVisible() && card->height() > 0)
                        kept.append({QString(column) + "/" + card->objectName(), drawnRect(card)});
        }
        if (content == QSize(940, 632) || content == QSize(1440, 850))
            shot(QStringLiteral("problem-banner-%1-%2x%3-%4.png")
                     .arg(layer).arg(content.width()).arg(content.height())
                     .arg(problem.startsWith(texts::saveFailed()) ? "save" : "line"));
        for (const auto &[name, rect] : kept)
            QVERIFY2(!drawn.intersects(rect), qPrintable(QDebug::toString(drawn) + " over the " + name + QDebug::toString(rect)));
        // Where a quarter of the window above the middle meets none of them, it stays there.
        const QRectF ownPlace = banner->mapRectToScene(QRectF(QPointF(0, 0), banner->size()));
        const double quarter = area.top() + 0.25 * content.height();
        const QRectF atQuarter = ownPlace.translated(0, quarter - ownPlace.center().y());
        if (std::none_of(kept.begin(), kept.end(), [&](const auto &k) { return atQuarter.intersects(k.second); }))
            QCOMPARE(ownPlace.center().y(), quarter);
    }

    void quitPath()
    {
        // The running event loop ends, although the window itself refuses to close.
        QSignalSpy ready(app.get(), &RideApp::quitReady);
        QEventLoop loop;
        QTimer::singleShot(0, app.get(), [this] { app->requestQuit(); });
        QTimer::singleShot(pm::test::waitLimitMs, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(ready.count(), 1);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    // A widgets application, as the app's own: this program is built with QtWidgets, and QtTest's
    // key and mouse functions then take the application for one.
    QApplication app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window.moc"
