// The desktop's file dialog keeps the keys while it is open, and the main window has them back
// once it closes: under a window manager (openbox), with clicks and keys from the display server
// (xdotool), as the rider's mouse and keyboard give them. A click on the main window while the
// dialog opens or shows (its View menu, say) made Qt give the blocked window the keyboard focus,
// and Escape and typing did nothing until the rider clicked into the dialog. Cycles of the import
// dialog, the View menu and desktop mode never leave the main window without keys.

#include "AppTeardown.h"
#include "app/Game.h"
#include "app/GameSheets.h"
#include "app/RideApp.h"
#include "app/WindowSystemFence.h"
#include "AppProcess.h"
#include "GameRig.h"
#include "library/Library.h"
#include "support/FileDialogs.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QFileDialog>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;
using pm::sheets::Sheet;

class TestDialogFocus : public QObject
{
    Q_OBJECT

    test::DesktopHost m_desktop;
    QTemporaryDir m_runtime;
    std::unique_ptr<RideApp> m_app;
    QStringList m_warnings;
    int m_keys = 0;

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *find(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    // Where the item's centre is on the screen, for a click of the display server's.
    QPoint onScreen(QQuickItem *item) const { return window()->mapToGlobal(pm::test::scenePoint(item)); }
    static bool clickAt(QPoint at)
    {
        return test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    // The title of the menu bar's View menu.
    QQuickItem *viewTitle() const
    {
        auto *bar = window()->property("menuBar").value<QQuickItem *>();
        QList<QQuickItem *> todo{bar};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->inherits("QQuickMenuBarItem") && item->property("text").toString() == QLatin1String("View"))
                return item;
            todo << item->childItems();
        }
        return nullptr;
    }
    // Waits until the app has handled every event the display server gave it before, and then
    // what it asked of the server meanwhile (a change of the keyboard focus) has come back.
    static bool caughtUp()
    {
        WindowSystemFence fence;
        int passed = 0;
        fence.after([&] { fence.after([&] { ++passed; }); });
        return pm::test::waitFor([&] { return passed == 1; });
    }
    // Whether the ride view has the keys: the window is active and its focus lies in the overlay.
    bool rideViewHasKeys() const
    {
        if (!window()->isActive())
            return false;
        QQuickItem *overlay = pm::test::findItem(window()->contentItem(), QStringLiteral("overlay"));
        for (QQuickItem *item = window()->activeFocusItem(); item; item = item->parentItem())
            if (item == overlay)
                return true;
        return false;
    }
    QString focusState() const
    {
        QWindow *focus = QGuiApplication::focusWindow();
        QQuickItem *item = window()->activeFocusItem();
        QStringList popups;
        for (QQuickItem *layer : window()->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem *shown : layer->childItems())
                    if (shown->isVisible())
                        popups << QString::fromLatin1(shown->parent() ? shown->parent()->metaObject()->className() : "?") + ' '
                                      + (shown->parent() ? shown->parent()->objectName() : QString());
        QStringList chain;
        for (QQuickItem *i = item; i; i = i->parentItem())
            chain << QString::fromLatin1(i->metaObject()->className()) + ':' + i->objectName();
        const QByteArray xFocus = test::runTool("xdotool", {"getwindowfocus"}).value_or("?").trimmed();
        const QByteArray active = test::runTool("xdotool", {"getactivewindow"}).value_or("?").trimmed();
        const auto panel = m_app->game().sheets().panel();
        return QStringLiteral("sheet %11, result %12; X focus %7, active %8 (main %9), keys seen %10; focus window %1, main window active %2, its focus item %3 \"%4\"; popups shown: %5; focus chain %6")
            .arg(focus ? focus->title() : QStringLiteral("none"), window()->isActive() ? "yes" : "no",
                 item ? QString::fromLatin1(item->metaObject()->className()) : QStringLiteral("none"),
                 item ? item->objectName() : QString(), popups.join(", "), chain.join(" < "))
            .arg(QString::fromLatin1(xFocus), QString::fromLatin1(active), QString::number(window()->winId()), QString::number(m_keys))
            .arg(panel ? QString::number(int(*panel)) : QStringLiteral("none"), m_app->game().hasResult() ? "yes" : "no");
    }

private slots:
    void initTestCase()
    {
        PM_START_DESKTOP(m_desktop);
        pm::ui::Fonts::load();
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        pm::Library::makeDefault().save();
        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.makeCentral = test::fakeCentral();
        services.scenery = test::noScenery();
        m_app = std::make_unique<RideApp>(std::move(services));
        qApp->installEventFilter(this);
        connect(m_app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { m_warnings << w; });
        QVERIFY(m_app->launch(false));
        QVERIFY(pm::test::waitForExposed(window()));
        QVERIFY(pm::test::waitForActive(window()));
    }
    void cleanupTestCase()
    {
        pm::test::closeLeftFileDialog();
        PM_DESTROY_APP(m_app);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == window())
            ++m_keys;
        return false;
    }

private:
    // Opens the file dialog from the logo studio or from Real Life, clicking the View menu as it opens or
    // once it shows; the dialog has the keys, and Escape closes it.
    void importAndCancel(const QString &where, bool fromLogoStudio, bool whileOpening)
    {
        QQuickItem *import = nullptr;
        if (fromLogoStudio) {
            m_app->game().sheets().openPanel(Sheet::Career);
            m_app->game().sheets().setCareerTab(pm::CareerTab::Garage);
            QTRY_VERIFY(find("section_Jersey"));
            QVERIFY(clickAt(onScreen(find("section_Jersey"))));
            QTRY_VERIFY(find("group_Print") && find("group_Print")->x() > find("group_Colors")->x());
            QVERIFY(clickAt(onScreen(find("group_Print"))));
            QTRY_VERIFY(find("row_jerseyLogo"));
            QVERIFY(pm::test::waitForLayout(window()));
            QVERIFY(clickAt(onScreen(pm::test::needItem(find("row_jerseyLogo"), "logoButton", true))));
            QTRY_VERIFY(find("grid"));
            QTRY_VERIFY((import = find("importButton")));
        } else {
            m_app->game().sheets().openPanel(Sheet::RealLife);
            QTRY_VERIFY((import = find("importButton")));
        }
        QVERIFY(pm::test::waitForLayout(window()) && pm::test::waitForPopupOpened(import));
        QVERIFY(clickAt(onScreen(import)));
        if (whileOpening)
            QVERIFY(clickAt(onScreen(viewTitle())));
        QPointer<QFileDialog> dialog = pm::test::waitForFileDialog();
        QVERIFY2(dialog, qPrintable(where + "the dialog did not show"));
        if (!whileOpening)
            QVERIFY(clickAt(onScreen(viewTitle())));
        // The window manager has replayed the click to the app, and the app has handled it.
        QVERIFY(test::TestDisplay().windowManagerCaughtUp() && caughtUp());
        QTRY_VERIFY2(dialog->isActiveWindow(), qPrintable(where + focusState()));
        QVERIFY(test::AppProcess::keys({"Escape"}));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(where + pm::test::shownFileDialogState()));
        if (fromLogoStudio) {
            // The studio has the keys again: Escape closes it.
            QTRY_VERIFY2(window()->isActive(), qPrintable(where + focusState()));
            QVERIFY(test::AppProcess::keys({"Escape"}));
            QTRY_VERIFY2(!find("grid"), qPrintable(where + "the logo studio stayed open: " + focusState()));
            m_app->game().sheets().closePanel();
        } else {
            QTRY_VERIFY2(rideViewHasKeys(), qPrintable(where + focusState()));
            QVERIFY(test::AppProcess::keys({"Escape"}));
            QTRY_VERIFY2(!m_app->game().sheets().panel(), qPrintable(where + "Real Life stayed open: " + focusState()));
        }
    }

    // The ride view has the keys: D opens Devices, Escape closes it.
    void rideKeysWork(const QString &where)
    {
        QTRY_VERIFY2(rideViewHasKeys(), qPrintable(where + focusState()));
        QVERIFY(test::AppProcess::keys({"d"}));
        QTRY_VERIFY2(m_app->game().sheets().panel() == Sheet::Devices, qPrintable(where + "D did nothing: " + focusState()));
        QVERIFY(test::AppProcess::keys({"Escape"}));
        QTRY_VERIFY2(!m_app->game().sheets().panel(), qPrintable(where + "Escape did nothing: " + focusState()));
    }

private slots:
    // The import dialog of Real Life and that of the logo studio, the rider clicking the View
    // menu as it opens or once it shows, and desktop mode between: each dialog has the keys, and
    // the ride view has them back after each round.
    void dialogKeepsTheKeys()
    {
        for (int cycle = 0; cycle < 16; ++cycle) {
            const QString where = QStringLiteral("cycle %1: ").arg(cycle);
            importAndCancel(where, cycle % 4 >= 2, cycle % 2 == 0);
            if (QTest::currentTestFailed())
                return;
            rideKeysWork(where);
            if (QTest::currentTestFailed())
                return;
            if (cycle % 3 == 2) {
                m_app->toggleDesktop();
                QTRY_VERIFY(m_app->game().desktopActive());
                m_app->toggleDesktop();
                QTRY_VERIFY(!m_app->game().desktopActive());
                rideKeysWork(where + "back from desktop mode: ");
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
};

QTEST_MAIN(TestDialogFocus)
#include "tst_dialog_focus.moc"
