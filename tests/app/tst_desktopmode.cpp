#include "GameRig.h"
#include "app/GameDesktop.h"
#include "app/PreviewDesktop.h"
#include "app/RideMessages.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DesktopTexts.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pm::app;
using namespace pm::app::test;

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(pm::test::waitLimitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A program the test runs beside the app (a panel host, a compositing manager), stopped again
// at the end of the scope. An empty program starts nothing.
struct Helper
{
    QProcess process;
    Helper(const QString &program, const QStringList &arguments)
    {
        if (!program.isEmpty())
            process.start(program, arguments);
    }
    ~Helper()
    {
        process.terminate();
        process.waitForFinished(pm::test::waitLimitMs);
    }
};

// The whole X screen, as the rider sees it, into PM_SCREENSHOT_DIR.
void shootScreen(const QString &file)
{
    const QString dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
    if (dir.isEmpty() || QStandardPaths::findExecutable("import").isEmpty())
        return;
    QTest::qWait(300);
    run("import", {"-window", "root", QDir(dir).filePath(file)});
}

} // namespace

// Desktop mode against the X server: without a panel host the app says so and stays in its
// window; with one (trayer) the HUD floats click-through over other windows, the panel item
// opens the controls, and the hot keys end the ride and return to the window.
class TestDesktopMode : public QObject
{
    Q_OBJECT

    std::unique_ptr<GameRig> rig;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> main;
    std::unique_ptr<DesktopController> desktop;
    std::unique_ptr<Helper> tray;

    // The panel host (trayer), started by the first test that needs one and kept to the end: Qt
    // takes a host that went away for present until the X server says otherwise, so a host of
    // each test's own would meet the last one's ghost.
    bool startPanelHost()
    {
        if (!tray) {
            tray = std::make_unique<Helper>("trayer", QStringList{"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                                  "--width", "120", "--height", "32", "--transparent", "false",
                                                                  "--tint", "0x333333"});
            if (!tray->process.waitForStarted())
                return false;
        }
        return pm::test::waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    }

    void setUpApp()
    {
        rig = std::make_unique<GameRig>();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        main = std::make_unique<QQuickWindow>();
        main->setTitle("pedalmoor");
        main->setColor(QColor(30, 60, 90));
        main->resize(900, 600);
        main->setPosition(200, 150);
        main->show();
        QVERIFY(pm::test::waitForExposed(main.get()));
        desktop = std::make_unique<DesktopController>(*rig->game, main.get(), engine.get());
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        pm::ui::Fonts::load();
    }

    void cleanup()
    {
        desktop.reset();
        main.reset();
        engine.reset();
        rig.reset();
    }

    void cleanupTestCase() { tray.reset(); }

    void withoutPanelHostItSaysSo()
    {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a panel host is already running");
        setUpApp();
        rig->game->askForDesktop();
        QCOMPARE(rig->game->messages().feedbackText(), pm::desktop::texts::panelControlsFailed);
        QVERIFY(!rig->game->desktopActive());
        QCOMPARE(desktop->state(), DesktopController::State::off);
        QVERIFY(main->isVisible());
        QVERIFY(!desktop->panel());
    }

    void overTheDesktop()
    {
        if (QStandardPaths::findExecutable("trayer").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs trayer and xdotool");
        QVERIFY(startPanelHost());
        // A compositing manager, when there is one, makes the HUD's window see-through.
        Helper compositor(QStandardPaths::findExecutable("xcompmgr"), {});
        setUpApp();

        // Another application's window under the HUD, taking clicks.
        QQuickWindow below;
        below.setTitle("Another application");
        below.setColor(QColor(225, 228, 232));
        below.setGeometry(60, 40, 900, 600);
        QString error;
        auto clicks = pm::test::showItem(engine.get(),
                                         "import QtQuick\nMouseArea { property int count: 0; width: 660; height: 460;"
                                         " onClicked: count++\n Text { x: 20; y: 20; text: 'Another application'; font.pixelSize: 22 } }",
                                         {}, &below, QSize(900, 600), &error);
        QVERIFY2(clicks, qPrintable(error));
        below.setColor(QColor(225, 228, 232));

        rig->game->startRide();
        rig->game->askForDesktop();
        QVERIFY(rig->game->desktopActive());
        QCOMPARE(desktop->state(), DesktopController::State::on);
        QVERIFY(desktop->activityHeld());
        QVERIFY(desktop->panel());
        QVERIFY(desktop->panel()->flags() & Qt::WindowTransparentForInput);
        QVERIFY(desktop->panel()->flags() & Qt::WindowStaysOnTopHint);
        QTRY_VERIFY(desktop->panel()->isExposed());
        QTRY_VERIFY(!main->isVisible());
        QVERIFY(rig->game->desktopSettings()->returnShortcut());
        QVERIFY(rig->game->desktopSettings()->endShortcut());
        QCOMPARE(desktop->panel()->geometry(), desktop->panel()->screen()->geometry());
        // On every virtual desktop.
        if (!QStandardPaths::findExecutable("xprop").isEmpty()) {
            QProcess xprop;
            xprop.start("xprop", {"-id", QString::number(desktop->panel()->winId()), "_NET_WM_DESKTOP", "_NET_WM_STATE"});
            QVERIFY(xprop.waitForFinished(pm::test::waitLimitMs));
            const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
            QVERIFY2(out.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), qPrintable(out));
            QVERIFY2(out.contains("_NET_WM_STATE_STICKY"), qPrintable(out));
        }
        shootScreen("desktop-mode-over-window.png");

        // A click where the HUD draws reaches the window below it.
        QQuickItem *hud = pm::test::findItem(desktop->panel()->contentItem(), "primaryNumbers", true);
        QVERIFY(hud);
        const QPoint onHud = desktop->panel()->mapToGlobal(pm::test::scenePoint(hud, 0.9, 0.5));
        QVERIFY2(below.geometry().contains(onHud), "the HUD's tiles lie over the other window");
        QVERIFY(run("xdotool", {"mousemove", QString::number(onHud.x()), QString::number(onHud.y()), "click", "1"}));
        QTRY_COMPARE(clicks->property("count").toInt(), 1);

        // The panel item opens the controls; a second activation closes them.
        desktop->toggleControls();
        QVERIFY(desktop->popover());
        QTRY_VERIFY(desktop->popover()->isExposed());
        QVERIFY(pm::test::findItem(desktop->popover()->contentItem(), "backButton", true));
        shootScreen("desktop-mode-controls.png");

        // Dragging Size in the open controls redraws the floating HUD at the new size at once.
        QQuickWindow *popover = desktop->popover();
        pm::test::clickItem(popover, pm::test::findItem(popover->contentItem(), "tab:Layout", true));
        QQuickItem *slider = pm::test::findItem(popover->contentItem(), "slider:Size", true);
        QVERIFY(slider);
        const auto drawnWidth = [hud] { return hud->mapRectToScene(QRectF(0, 0, hud->width(), hud->height())).width(); };
        // From the usual size: the setting is stored, and a run before this one may have left
        // another in the test's home.
        rig->game->desktopSettings()->setScale(1.0);
        QTRY_COMPARE(slider->property("value").toDouble(), 1.0);
        const double before = drawnWidth();
        QTest::mousePress(popover, Qt::LeftButton, {}, pm::test::scenePoint(slider, 0.35, 0.5));
        for (double f = 0.4; f <= 0.81; f += 0.05)
            QTest::mouseMove(popover, pm::test::scenePoint(slider, f, 0.5));
        QTest::mouseRelease(popover, Qt::LeftButton, {}, pm::test::scenePoint(slider, 0.8, 0.5));
        const double scale = rig->game->desktopSettings()->scale();
        QVERIFY2(scale > 1.2, qPrintable(QString::number(scale)));
        QTRY_COMPARE(drawnWidth(), before * scale);
        shootScreen("desktop-mode-size-dragged.png");
        desktop->toggleControls();
        QTRY_VERIFY(!desktop->popover()->isVisible());

        // Ctrl+Alt+Super+E ends the ride: the finish card shows, desktop mode stays on.
        QVERIFY(run("xdotool", {"key", "ctrl+alt+super+e"}));
        QTRY_VERIFY(rig->game->hasResult());
        QVERIFY(rig->game->desktopActive());
        QCOMPARE(desktop->state(), DesktopController::State::finished);
        QTRY_VERIFY(!rig->game->desktopSettings()->endShortcut());
        QVERIFY(rig->game->desktopSettings()->returnShortcut());
        QTRY_VERIFY(pm::test::findItem(desktop->panel()->contentItem(), "finishCard", true));
        shootScreen("desktop-mode-finished.png");

        // Ctrl+Alt+Super+O brings the window back.
        QVERIFY(run("xdotool", {"key", "ctrl+alt+super+o"}));
        QTRY_VERIFY(!rig->game->desktopActive());
        QTRY_VERIFY(main->isVisible());
        QVERIFY(!desktop->panel());
        QCOMPARE(desktop->state(), DesktopController::State::off);
        // The flags keep their values after leaving.
        QVERIFY(rig->game->desktopSettings()->returnShortcut());
    }

    // The HUD's window is shaped to its cards, so with a compositing manager or without one
    // the rest of the screen shows the windows below it, not black.
    void desktopAroundTheHud_data()
    {
        QTest::addColumn<bool>("composited");
        QTest::newRow("with a compositor") << true;
        QTest::newRow("without a compositor") << false;
    }

    void desktopAroundTheHud()
    {
        QFETCH(bool, composited);
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            QSKIP("needs trayer");
        if (composited && QStandardPaths::findExecutable("xcompmgr").isEmpty())
            QSKIP("needs xcompmgr");
        QVERIFY(startPanelHost());
        Helper compositor(composited ? QStringLiteral("xcompmgr") : QString(), {});
        setUpApp();
        QQuickWindow below;
        below.setColor(QColor(225, 228, 232));
        below.setGeometry(60, 40, 900, 600);
        below.show();
        QVERIFY(pm::test::waitForExposed(&below));

        rig->game->desktopSettings()->setPreset(pm::desktop::DesktopPreset::full);
        rig->game->askForDesktop();
        QVERIFY2(rig->game->desktopActive(), qPrintable(rig->game->messages().feedbackText()));
        QQuickWindow *panel = desktop->panel();
        QTRY_VERIFY(panel->isExposed());
        QQuickItem *tiles = pm::test::findItem(panel->contentItem(), "primaryNumbers", true);
        QVERIFY(tiles);
        const QRect onTiles = tiles->mapRectToScene(QRectF(0, 0, tiles->width(), tiles->height())).toRect();
        QTRY_VERIFY(panel->mask().contains(onTiles.adjusted(2, 2, -2, -2)));
        const QPoint between(700, 400); // between the corner's column and the extras column
        QVERIFY(!panel->mask().contains(panel->mapFromGlobal(between)));
        // The screen shows the cards once the HUD has drawn them (and a compositor has put them
        // on the screen), and the window below between them.
        const QPoint cardPoint = panel->mapToGlobal(onTiles.center() + QPoint(0, onTiles.height() / 4));
        QColor onCard, beside;
        QTRY_VERIFY2((onCard = panel->screen()->grabWindow(0).toImage().pixel(cardPoint)) != QColor(225, 228, 232),
                     qPrintable(onCard.name()));
        shootScreen(composited ? "desktop-mode-composited.png" : "desktop-mode-not-composited.png");
        beside = panel->screen()->grabWindow(0).toImage().pixel(between);
        QCOMPARE(beside, QColor(225, 228, 232));
    }

    // Entering from full screen (key O): the window first leaves full screen, then is hidden
    // behind the HUD and stays hidden; returning shows it in full screen again.
    void fromFullScreen()
    {
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            QSKIP("needs trayer");
        QVERIFY(startPanelHost());
        setUpApp();
        rig->game->startRide();
        main->showFullScreen();
        QTRY_COMPARE(main->visibility(), QWindow::FullScreen);
        desktop->enter();
        QTRY_VERIFY(desktop->state() != DesktopController::State::waiting);
        QVERIFY2(rig->game->desktopActive(), qPrintable(rig->game->messages().feedbackText()));
        QTRY_VERIFY(desktop->panel() && desktop->panel()->isExposed());
        QVERIFY(!main->isVisible());
        shootScreen("desktop-mode-from-full-screen.png");
        desktop->returnToApp();
        QTRY_VERIFY(main->isVisible());
        QTRY_COMPARE(main->visibility(), QWindow::FullScreen);
    }

    void enterRefusals()
    {
        setUpApp();
        // A ride result showing: nothing happens, silently.
        rig->game->startRide();
        rig->game->finishRide();
        desktop->enter();
        QVERIFY(!rig->game->desktopActive());
        // Return and Leave while off do nothing.
        desktop->returnToApp();
        desktop->leave();
        QVERIFY(!rig->game->desktopActive());
        QVERIFY(main->isVisible());
    }

    void previewImages()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("a/b");
        const QStringList written = renderDesktopPreviews(folder);
        QCOMPARE(written, desktopPreviewFiles());
        for (const QString &file : written) {
            const QImage image(QDir(folder).filePath(file));
            QVERIFY2(!image.isNull(), qPrintable(file));
            if (file != "desktop-controls.png")
                QCOMPARE(image.size(), desktopPreviewSize);
        }
        QCOMPARE(QImage(QDir(folder).filePath("desktop-controls.png")).width(), 414);
        // The transparent image is clear where the HUD draws nothing; the preset images have
        // black bars at top and bottom.
        const QImage alone(QDir(folder).filePath("desktop-transparent.png"));
        QCOMPARE(qAlpha(alone.pixel(720, 425)), 0);
        const QImage full(QDir(folder).filePath("desktop-full.png"));
        QCOMPARE(full.pixel(720, 3), qRgb(0, 0, 0));
        QCOMPARE(full.pixel(720, 846), qRgb(0, 0, 0));
        const QString shots = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            for (const QString &file : written)
                QFile::copy(QDir(folder).filePath(file), QDir(shots).filePath(file));
    }
};

QTEST_MAIN(TestDesktopMode)
#include "tst_desktopmode.moc"
