// Every button of the desktop HUD's controls, clicked through the X server in the real popover of
// the real application window, with a panel host (trayer) for the panel item: in a demo ride and
// after the ride has been finished from the controls. The application keeps running and keeps
// the ride.
#include "AppTeardown.h"
#include "app/Game.h"
#include "app/GameDesktop.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "desktop/DesktopSettings.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/SoftwareFrameLock.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

using namespace pm::app;

namespace {

// A program run beside the app for the length of a scope.
struct Helper
{
    QProcess process;
    Helper(const QString &program, const QStringList &arguments) { process.start(program, arguments); }
    ~Helper()
    {
        process.terminate();
        process.waitForFinished(pm::test::waitLimitMs);
    }
};

// Runs xdotool while this process's event loop goes on: the app under test answers the X server
// meanwhile (a pointer grab of an opening popup, for one).
bool xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return pm::test::waitFor([&p] { return p.state() == QProcess::NotRunning; })
           && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A left click at a point of the screen, as the rider's pointer makes it.
bool clickAt(QPoint at)
{
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The place and size of a window as the X server has it.
QRect serverGeometry(const QWindow &window)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::number(window.winId())});
    if (!pm::test::waitFor([&p] { return p.state() == QProcess::NotRunning; }) || p.exitCode() != 0)
        return {};
    QRect rect;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int value = line.mid(line.indexOf('=') + 1).toInt();
        if (line.startsWith("X="))
            rect.moveLeft(value);
        else if (line.startsWith("Y="))
            rect.moveTop(value);
        else if (line.startsWith("WIDTH="))
            rect.setWidth(value);
        else if (line.startsWith("HEIGHT="))
            rect.setHeight(value);
    }
    return rect;
}

} // namespace

// Runs a helper that checks, and stops the test at its first failure.
#define STEP(call)                                                                                                    \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TestDesktopControls : public QObject
{
    Q_OBJECT

    QStringList warnings;
    std::unique_ptr<Helper> tray;

    // The visible item of the open controls named `name`.
    static QQuickItem *control(DesktopController &desktop, const QString &name)
    {
        return desktop.popover() ? pm::test::findItem(desktop.popover()->contentItem(), name, true) : nullptr;
    }
    static QQuickItem *controlsRoot(DesktopController &desktop)
    {
        const QList<QQuickItem *> children = desktop.popover()->contentItem()->childItems();
        return children.isEmpty() ? nullptr : children.first();
    }

    // The names of the visible item rows, corner cards and sliders under `item`.
    static void collect(QQuickItem *item, QStringList &names)
    {
        if (!item->isVisible())
            return;
        const QString name = item->objectName();
        if (name.startsWith("item:") || name.startsWith("corner:") || name.startsWith("slider:"))
            names << name;
        for (QQuickItem *child : item->childItems())
            collect(child, names);
    }

    // Clicks the middle of a control of the open controls, once the controls are laid out and
    // the X server has their window where Qt has it: a click that changed the controls' size
    // (a preset, a page) moves the others.
    static void click(DesktopController &desktop, const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = control(desktop, name)) && item->width() > 0, qPrintable(name));
        QQuickWindow *popover = desktop.popover();
        QVERIFY2(QQuickTest::qWaitForPolish(popover, pm::test::waitLimitMs), qPrintable(name));
        QTRY_COMPARE(serverGeometry(*popover), popover->geometry());
        QVERIFY2(clickAt(item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint()), qPrintable(name));
    }

    // Opens the controls as the panel item's click does.
    static void openControls(DesktopController &desktop)
    {
        QVERIFY(desktop.status());
        desktop.toggleControls();
        QTRY_VERIFY(desktop.popover() && desktop.popover()->isExposed());
        QTRY_VERIFY(control(desktop, QStringLiteral("backButton")));
    }

    // Every page, preset, item, corner, slider, picker and reset of the controls, each clicked
    // once; each click shows its effect and leaves the controls open.
    void clickLayoutControls(DesktopController &desktop, Game &game)
    {
        pm::desktop::DesktopSettings &settings = *game.desktopSettings();
        for (const QString &page : {QStringLiteral("Numbers"), QStringLiteral("Graphs & extras"), QStringLiteral("Layout")}) {
            STEP(click(desktop, "tab:" + page));
            QTRY_COMPARE(controlsRoot(desktop)->property("page").toString(), page);
            QStringList names;
            collect(desktop.popover()->contentItem(), names);
            QVERIFY2(!names.isEmpty(), qPrintable(page));
            for (const QString &name : names) {
                const pm::desktop::ItemSet before = settings.activeItems();
                STEP(click(desktop, name));
                if (name.startsWith("item:"))
                    QTRY_VERIFY2(settings.activeItems() != before, qPrintable(name));
                if (name.startsWith("corner:"))
                    QTRY_COMPARE(pm::desktop::rawValue(settings.corner()), name.mid(7));
                QVERIFY2(desktop.popover() && desktop.popover()->isVisible(), qPrintable(name));
            }
            if (page == "Layout") {
                STEP(click(desktop, "displayPicker"));
                QObject *picker = control(desktop, "displayPicker");
                QObject *popup = picker->property("popup").value<QObject *>();
                QTRY_VERIFY(popup->property("visible").toBool());
                STEP(click(desktop, "displayPicker"));
                QTRY_VERIFY(!popup->property("visible").toBool());
            }
            STEP(click(desktop, "resetButton"));
            QTRY_VERIFY(desktop.popover()->isVisible());
        }
        for (const QString &preset : {QStringLiteral("Full"), QStringLiteral("Minimal"), QStringLiteral("Medium")}) {
            STEP(click(desktop, "preset:" + preset));
            QTRY_COMPARE(pm::desktop::rawValue(settings.preset()), preset);
        }
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        if (QStandardPaths::findExecutable("trayer").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs trayer and xdotool");
        pm::ui::Fonts::load();
        // One panel host for all rows: Qt takes a host that went away for present until the X
        // server says otherwise, so a host of each row's own would meet the last one's ghost.
        tray = std::make_unique<Helper>("trayer", QStringList{"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                              "--width", "120", "--height", "32", "--transparent", "false",
                                                              "--tint", "0x333333"});
        QVERIFY(tray->process.waitForStarted());
        QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }
    void cleanupTestCase() { tray.reset(); }

    void everyButton_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::newRow("in a ride") << false;
        QTest::newRow("after a finish") << true;
    }

    void everyButton()
    {
        QFETCH(bool, finish);
        QTemporaryDir data;
        GameServices services;
        services.libraryFolder = data.path();
        auto owned = std::make_unique<RideApp>(std::move(services));
        RideApp &app = *owned;
        connect(&app, &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app.launch(false));
        QVERIFY(pm::test::waitForExposed(app.window()));
        Game &game = app.game();
        DesktopController &desktop = app.desktop();

        game.startRide();
        QVERIFY(!game.preview());
        game.askForDesktop();
        QVERIFY2(game.desktopActive(), qPrintable(game.messages().feedbackText()));
        QTRY_VERIFY(!app.window()->isVisible());
        STEP(openControls(desktop));
        // The window and the desktop HUD's two windows draw their frames in turn on a software
        // rasteriser, which crashes when two of them present at once.
        for (QQuickWindow *window : {app.window(), desktop.panel(), desktop.popover()})
            QVERIFY(pm::SoftwareFrameLock::attached(window));
        STEP(clickLayoutControls(desktop, game));

        // Pause and resume.
        for (const bool paused : {true, false}) {
            STEP(click(desktop, "pauseButton"));
            QTRY_COMPARE(game.controls().paused(), paused);
        }

        // The close button closes the controls; the panel item opens them again.
        STEP(click(desktop, "closeControls"));
        QTRY_VERIFY(!desktop.popover()->isVisible());
        STEP(openControls(desktop));

        if (finish) {
            STEP(click(desktop, "endRideButton"));
            QTRY_VERIFY(game.hasResult());
            QVERIFY(game.desktopActive());
            QTRY_VERIFY(!control(desktop, "pauseButton"));
            QCOMPARE(control(desktop, "backButton")->property("text").toString(), QStringLiteral("Show ride results"));
            STEP(clickLayoutControls(desktop, game));
        } else {
            QCOMPARE(control(desktop, "backButton")->property("text").toString(), QStringLiteral("Back to pedalmoor"));
        }
        const double elapsed = game.ride().elapsed;

        // Back to the window: desktop mode ends, the app goes on with the ride or its result.
        const QPointer<QQuickWindow> panel = desktop.panel(), popover = desktop.popover();
        STEP(click(desktop, "backButton"));
        QTRY_VERIFY(!game.desktopActive());
        QTRY_VERIFY(app.window()->isVisible());
        QVERIFY(!desktop.panel());
        QVERIFY(!desktop.popover());
        // The retired windows go once the click that retired them has been handled.
        QTRY_VERIFY(!panel && !popover);
        QVERIFY(!game.preview());
        QCOMPARE(game.hasResult(), finish);
        if (finish)
            QCOMPARE(game.ride().elapsed, elapsed);
        else
            QTRY_VERIFY(game.ride().elapsed > elapsed); // still riding
        PM_DESTROY_APP(owned);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QApplication app(argc, argv);
    TestDesktopControls test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop_controls.moc"
