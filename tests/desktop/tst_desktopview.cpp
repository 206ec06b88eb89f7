#include "base/RowListModel.h"
#include "desktop/DesktopHudModel.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DesktopX11.h"
#include "hud/HudFixtures.h"
#include "hud/HudModel.h"
#include "support/ModelTesters.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"
#include "support/RowSignals.h"
#include "ui/Fonts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_HudPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_DesktopPlugin)

using namespace pm;
using namespace pm::desktop;
using pm::test::clickItem;
using pm::test::findItem;
using pm::test::needItem;

namespace {

Ride sampleRide()
{
    QList<std::pair<int, int>> plan{{300, 55}, {240, 105}, {120, 60}, {240, 105}, {300, 50}};
    Ride ride = hudfixture::workoutRide(plan, 1);
    ride.blockElapsed = 95;
    ride.elapsed = 395;
    ride.distance = 3210;
    ride.speed = 9.1;
    ride.watts = 214;
    ride.rpm = 88;
    ride.heart = 141;
    ride.peak = 402;
    ride.joules = 70000;
    for (int s = 1; s <= 395; ++s) {
        RidePoint p;
        p.second = s;
        p.watts = 180 + (s * 37 % 60);
        p.cadence = 85 + s % 7;
        if (s < 350 || s > 356)
            p.heart = 120 + s / 20;
        ride.points << p;
    }
    return ride;
}

// Runs the event loop until one of its turns delivers nothing but this call's own marker: what
// the turns before posted (a deferred call, a QML Timer's next step, the step that one posts in
// turn) has been delivered by then, however deep the chain. No turn is bounded by a time.
bool settle()
{
    struct Counter : QObject
    {
        int events = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++events;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    bool quiet = false;
    while (!quiet) {
        bool arrived = false;
        counter.events = 0;
        QMetaObject::invokeMethod(&counter, [&arrived] { arrived = true; }, Qt::QueuedConnection);
        if (!pm::test::waitFor([&arrived] { return arrived; }))
            break;
        quiet = counter.events == 1; // the marker's own call
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quiet;
}

} // namespace

// The floating HUD, the desktop controls and the launcher as a rider sees and uses them.
class TestDesktopView : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<DesktopSettings> settings;
    std::unique_ptr<DesktopHudModel> model;
    std::unique_ptr<pm::hud::HudModel> source;
    std::unique_ptr<QQuickItem> item;
    pm::test::ModelTesters models;

    QQuickItem *show(const QByteArray &qml, const QVariantMap &props, QSize size)
    {
        item.reset();
        {
            // A source that does not compile is reported rather than created.
            QQmlComponent check(engine);
            check.setData(qml, QUrl(QStringLiteral("qrc:/test/Shown.qml")));
            if (!check.isReady()) {
                qWarning().noquote() << check.errorString();
                return nullptr;
            }
        }
        QString error;
        item = pm::test::showItem(engine, qml, props, window.get(), size, &error);
        if (!item)
            qWarning() << error;
        return item.get();
    }

    void update(const Ride &ride, DesktopSession session = {})
    {
        source->update(ride, {});
        model->update(ride, session);
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/"));
        warnings.watch(engine);
    }
    // A warning while the engine goes fails the program.
    void cleanupTestCase()
    {
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    void init()
    {
        window = std::make_unique<QQuickWindow>();
        settings = std::make_unique<DesktopSettings>(nullptr);
        model = std::make_unique<DesktopHudModel>(settings.get());
        source = std::make_unique<pm::hud::HudModel>();
        models.watch(model.get(), "primaryTiles");
        models.watch(model.get(), "extraTiles");
        for (const char *cards : {"presetCards", "cornerCards", "numberChecklist", "graphChecklist"})
            models.watch(settings.get(), cards);
    }

    void cleanup()
    {
        warnings.teardown([this] {
            models.clear();
            item.reset();
            window.reset();
        }, __FILE__, __LINE__);
    }

    void hudFollowsThePreferences()
    {
        Ride ride = sampleRide();
        DesktopSession session;
        session.coachEnabled = true;
        session.rideIsLive = true;
        session.hint = "Hold 95 rpm through this block, then ease off.";
        session.author = "Local coach";
        update(ride, session);
        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\n"
                               "DesktopHUD { width: 1400; height: 860 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(1440, 900));
        QVERIFY(hud);
        window->setColor(QColor(70, 90, 110));
        QVERIFY(findItem(hud, "primaryNumbers", true));
        QVERIFY(findItem(hud, "intervalBar", true));
        QVERIFY(findItem(hud, "traces", true));
        QVERIFY(findItem(hud, "coachCue", true));
        QVERIFY(!findItem(hud, "extraNumbers", true));
        QCOMPARE(needItem(hud, "statusRow")->opacity(), 1.0);
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-medium.png"));

        settings->setPreset(DesktopPreset::full);
        settings->setCorner(DesktopCorner::bottomRight);
        QVERIFY(pm::test::waitForLayout(window.get()));
        QQuickItem *extras = findItem(hud, "extraNumbers", true);
        QVERIFY(extras);
        QVERIFY(findItem(hud, "workoutGraph", true));
        // The main column sits at the right edge, the extras at the left.
        QQuickItem *main = needItem(hud, "mainColumn");
        QVERIFY(main->mapToScene(QPointF(main->width(), 0)).x() > 1300);
        QVERIFY(extras->mapToScene(QPointF(0, 0)).x() < 100);
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-full-bottom-right.png"));

        // A problem shows in gold above the status row; a paused demo reads "Paused".
        session.problem = "The ride could not be saved.";
        session.paused = true;
        session.rideIsLive = false;
        update(ride, session);
        QVERIFY(findItem(hud, "notice", true));
        QVERIFY(!findItem(hud, "coachCue", true));
        QCOMPARE(model->stateLabelValue().text, QString("Paused"));
        settings->setOpacity(0.25);
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-paused-notice.png"));

        // The finished ride: only the finish card, in the corner.
        RideSummary summary;
        summary.input = "Demo";
        summary.distance = 10000;
        summary.duration = 1205;
        summary.average = 180;
        session = {};
        session.result = summary;
        update(ride, session);
        QVERIFY(findItem(hud, "finishCard", true));
        QVERIFY(!findItem(hud, "mainColumn", true));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-finished.png"));
    }

    // The tiles follow the ride one by one: new readings change values in place and the tiles
    // stay; a preset with more numbers inserts tiles and one with fewer removes them.
    void tilesChangeOneByOne()
    {
        Ride ride = sampleRide();
        update(ride);
        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopHUD { width: 1400; height: 860 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(1440, 900));
        QVERIFY(hud);
        pm::test::RowSignals primary(*model->primaryTiles()), extra(*model->extraTiles());
        QVERIFY(model->primaryTiles()->count() > 0);
        const QString firstItem = model->primaryTiles()->value(0, "item").toString();
        QQuickItem *first = findItem(hud, "tile:" + firstItem);
        QVERIFY(first);

        ride.elapsed += 61;
        ride.distance += 700;
        ride.watts = 305;
        ride.rpm = 97;
        ride.heart = 152;
        update(ride);
        QVERIFY(!primary.log.isEmpty());
        for (const QString &line : primary.take())
            QVERIFY2(line.startsWith("change ") && line.contains("value"), qPrintable(line));
        QCOMPARE(findItem(hud, "tile:" + firstItem), first);

        QCOMPARE(model->extraTiles()->count(), 0);
        settings->setPreset(DesktopPreset::full);
        QVERIFY(model->extraTiles()->count() > 0);
        for (const QString &line : extra.take())
            QVERIFY2(line.startsWith("insert "), qPrintable(line));
        // The extra tiles' values and units are those of their rows.
        const QVariantList items = extra.column("item");
        for (qsizetype i = 0; i < items.size(); ++i) {
            QQuickItem *tile = findItem(hud, "tile:" + items.at(i).toString(), true);
            QVERIFY2(tile, qPrintable(items.at(i).toString()));
            QCOMPARE(needItem(tile, "value")->property("text"), extra.column("value").at(i));
        }
        settings->setPreset(DesktopPreset::medium);
        QCOMPARE(model->extraTiles()->count(), 0);
        for (const QString &line : extra.take())
            QVERIFY2(line.startsWith("remove "), qPrintable(line));
        QCOMPARE(findItem(hud, "tile:" + firstItem), first);
    }

    void emptySelectionKeepsTheStatusRow()
    {
        Ride ride = hudfixture::freeRide();
        ride.source = RideInput::bluetooth;
        update(ride);
        settings->setPreset(DesktopPreset::minimal);
        for (DesktopItem item : settings->activeItems())
            settings->toggle(item);
        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopHUD { width: 800; height: 600 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(840, 640));
        QVERIFY(hud);
        QCOMPARE(model->designWidth(), 398.0);
        QVERIFY(!findItem(hud, "primaryNumbers", true));
        // The idle preview of a Bluetooth ride: the row is laid out but transparent.
        QCOMPARE(needItem(hud, "statusRow")->opacity(), 0.0);
        QVERIFY(needItem(hud, "statusRow")->isVisible());
    }

    // The mission block shows the tracked mission only while it is selected, the ride is a
    // Bluetooth ride and a mission is tracked.
    void trackedMission_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("tracked on a Bluetooth ride") << true << true << true << true;
        QTest::newRow("demo ride") << true << false << true << false;
        QTest::newRow("nothing tracked") << true << true << false << false;
        QTest::newRow("not selected") << false << true << true << false;
    }

    void trackedMission()
    {
        QFETCH(bool, selected);
        QFETCH(bool, bluetooth);
        QFETCH(bool, tracked);
        QFETCH(bool, shown);
        Ride ride = sampleRide();
        ride.source = bluetooth ? RideInput::bluetooth : RideInput::demo;
        settings->setPreset(DesktopPreset::full);
        if (!selected)
            settings->toggle(DesktopItem::mission);
        QCOMPARE(settings->activeItems().contains(DesktopItem::mission), selected);
        DesktopSession session;
        session.usesControl = bluetooth;
        update(ride, session);
        QSignalSpy changes(model.get(), &DesktopHudModel::missionChanged);
        const DesktopMission mission{"Weekly distance", "point.topleft.down.to.point.bottomright.curvepath",
                                     "62.4 / 100 km", 0.624};
        model->setMission(tracked ? std::optional(mission) : std::nullopt);
        QCOMPARE(changes.count(), tracked ? 1 : 0);
        model->setMission(tracked ? std::optional(mission) : std::nullopt);
        QCOMPARE(changes.count(), tracked ? 1 : 0); // the same mission redraws nothing
        QCOMPARE(model->showMission(), shown);

        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopHUD { width: 1400; height: 860 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(1440, 900));
        QVERIFY(hud);
        QCOMPARE(findItem(hud, "missionBlock", true) != nullptr, shown);
        if (!shown)
            return;
        QCOMPARE(needItem(hud, "missionName")->property("text").toString(), QString("Weekly distance"));
        QCOMPARE(needItem(hud, "missionProgress")->property("text").toString(), QString("62.4 / 100 km"));
        QQuickItem *fill = needItem(hud, "missionFill");
        QCOMPARE(fill->width(), fill->parentItem()->width() * 0.624);
        // In the extras column, below the workout graph.
        QVERIFY(needItem(hud, "missionBlock")->mapToScene(QPointF(0, 0)).y()
                > needItem(hud, "workoutGraph")->mapToScene(QPointF(0, 0)).y());
        window->setColor(QColor(70, 90, 110));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-tracked-mission.png"));
        // A mission dropped by the rider takes the block away.
        model->setMission(std::nullopt);
        QTRY_VERIFY(!findItem(hud, "missionBlock", true));
    }

    // The HUD's window is shaped to its cards: the corner's blocks and the extras at the
    // opposite edge are in it, the desktop between them is not.
    void shapeFollowsTheCards_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::newRow("top left") << "Top left";
        QTest::newRow("bottom right") << "Bottom right";
    }

    void shapeFollowsTheCards()
    {
        QFETCH(QString, corner);
        update(sampleRide());
        settings->setPreset(DesktopPreset::full);
        settings->setCorner(*cornerFromRaw(corner));
        settings->setScale(1.25);
        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopHUD { width: 1400; height: 860 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(1400, 860));
        QVERIFY(hud);
        QVERIFY(pm::test::waitForLayout(window.get()));
        const QRegion shape = hudShape(*hud);
        const bool left = corner.endsWith("left");
        const bool top = corner.startsWith("Top");
        for (const char *name : {"primaryNumbers", "statusRow", "extraNumbers", "workoutGraph"}) {
            QQuickItem *block = findItem(hud, name, true);
            QVERIFY2(block, name);
            // Scaled with the HUD: the whole card is in the shape.
            const QRect drawn = block->mapRectToScene(QRectF(0, 0, block->width(), block->height())).toRect();
            QVERIFY2(shape.contains(drawn.adjusted(2, 2, -2, -2)), name);
        }
        QQuickItem *primary = needItem(hud, "primaryNumbers");
        QCOMPARE(primary->mapToItem(hud, QPointF(left ? 0 : primary->width(), 0)).x(), left ? 18.0 : 1400.0 - 18);
        // The middle of the screen and the far corners belong to the desktop below.
        const auto at = [hud](double x, double y) { return hud->mapToScene(QPointF(x, y)).toPoint(); };
        QVERIFY(!shape.contains(at(700, 430)));
        QVERIFY(!shape.contains(at(left ? 5 : 1395, top ? 5 : 855)));
        QVERIFY(!shape.contains(at(700, top ? 850 : 10)));
        // A notice grows the shape with the card it adds; hidden cards leave it.
        DesktopSession session;
        session.problem = "The ride could not be saved.";
        update(sampleRide(), session);
        QVERIFY(pm::test::waitForLayout(window.get()));
        QQuickItem *notice = findItem(hud, "notice", true);
        QVERIFY(notice);
        QVERIFY(hudShape(*hud).contains(notice->mapToScene(QPointF(notice->width() / 2, notice->height() / 2)).toPoint()));
        QVERIFY(hudShape(*hud) != shape);
    }

    // The cards are drawn at the new size as soon as the rider moves Size or picks a preset
    // that changes the design width, not only when the HUD's area changes.
    void drawnSizeFollowsTheSettingsAtOnce()
    {
        update(sampleRide());
        QQuickItem *hud = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopHUD { width: 1400; height: 860 }",
                               {{"model", QVariant::fromValue(model.get())}, {"source", QVariant::fromValue(source.get())}},
                               QSize(1440, 900));
        QVERIFY(hud);
        QQuickItem *primary = findItem(hud, "primaryNumbers", true);
        QVERIFY(primary);
        // The primary card's drawn width over its laid-out width.
        const auto drawnScale = [primary] {
            return primary->mapRectToScene(QRectF(0, 0, primary->width(), primary->height())).width() / primary->width();
        };
        QCOMPARE(drawnScale(), 1.0);
        settings->setScale(1.3);
        QCOMPARE(drawnScale(), 1.3);
        // 1.6 would not fit the height: 860 - 36 over 535.
        settings->setScale(1.6);
        QCOMPARE(drawnScale(), 824.0 / 535);
        settings->setScale(0.75);
        QCOMPARE(drawnScale(), 0.75);

        // On 700 × 500 the width bounds the wide layout and the height the narrow one.
        settings->setScale(1.0);
        hud->setSize(QSizeF(700, 500));
        settings->setPreset(DesktopPreset::full);
        QCOMPARE(model->designWidth(), 820.0);
        QCOMPARE(drawnScale(), 664.0 / 820);
        settings->setPreset(DesktopPreset::minimal);
        QCOMPARE(model->designWidth(), 398.0);
        QCOMPARE(drawnScale(), 464.0 / 535);
        QVERIFY(pm::test::screenshot(window.get(), "desktop-hud-size-followed.png"));
    }

    void controlsArrangeTheHud()
    {
        QQuickItem *controls = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopControls { running: true }",
                                    {{"settings", QVariant::fromValue(settings.get())}}, QSize(460, 720));
        QVERIFY(controls);
        // The count under the checklists follows the preset's set and every toggle.
        const auto footer = [controls] { return needItem(controls, "footerText")->property("text").toString(); };
        const auto selected = [](qsizetype count) { return QStringLiteral("%1 elements selected").arg(count); };
        const qsizetype medium = defaultItems(DesktopPreset::medium).size();
        QCOMPARE(footer(), selected(medium));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-controls-numbers.png"));
        // A click on the row's empty part toggles the item.
        QQuickItem *power = findItem(controls, "item:Power", true);
        QVERIFY(power);
        QVERIFY(power->property("shown").toBool());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, pm::test::scenePoint(power, 0.9, 0.5));
        QTRY_VERIFY(!settings->activeItems().contains(DesktopItem::power));
        QVERIFY(!power->property("shown").toBool());
        QCOMPARE(footer(), selected(medium - 1));
        clickItem(window.get(), findItem(controls, "preset:Full", true));
        QCOMPARE(rawValue(settings->preset()), QString("Full"));
        QCOMPARE(footer(), selected(defaultItems(DesktopPreset::full).size()));
        clickItem(window.get(), findItem(controls, "tab:Graphs & extras", true));
        QVERIFY(findItem(controls, "item:Workout graph", true));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-controls-graphs.png"));
        clickItem(window.get(), findItem(controls, "tab:Layout", true));
        clickItem(window.get(), findItem(controls, "corner:Bottom left", true));
        QCOMPARE(rawValue(settings->corner()), QString("Bottom left"));
        settings->setScale(1.25);
        QVERIFY(pm::test::screenshot(window.get(), "desktop-controls-layout.png"));
        clickItem(window.get(), findItem(controls, "resetButton", true));
        QCOMPARE(rawValue(settings->corner()), QString("Top left"));
        QCOMPARE(settings->scaleText(), QString("100%"));
        // The reset leaves the items of Medium as the rider set them.
        settings->setPreset(DesktopPreset::medium);
        QVERIFY(!settings->activeItems().contains(DesktopItem::power));

        // Ride buttons follow the session and the hot-key flags.
        settings->setShortcuts(true, true);
        controls->setProperty("usesControl", true);
        QVERIFY(pm::test::waitForLayout(window.get()));
        QCOMPARE(needItem(controls, "endRideButton", true)->property("text").toString(),
                 QStringLiteral("End & release   Ctrl+Alt+Super+E"));
        QSignalSpy finish(controls, SIGNAL(finishRide()));
        clickItem(window.get(), findItem(controls, "endRideButton", true));
        QCOMPARE(finish.count(), 1);
        controls->setProperty("finished", true);
        QVERIFY(pm::test::waitForLayout(window.get()));
        QVERIFY(!findItem(controls, "pauseButton", true));
        QCOMPARE(needItem(controls, "backButton", true)->property("text").toString(), QString("Show ride results"));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-controls-running-finished.png"));
    }

    // The display picker offers the game's display, then every screen by name; the one chosen
    // is stored by its id and shown as the current entry.
    void displayPickerChoosesAScreen()
    {
        QQuickItem *controls = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopControls {}",
                                    {{"settings", QVariant::fromValue(settings.get())}}, QSize(460, 720));
        QVERIFY(controls);
        clickItem(window.get(), findItem(controls, "tab:Layout", true));
        QQuickItem *picker = findItem(controls, "displayPicker", true);
        QVERIFY(picker);
        const QList<QScreen *> screens = QGuiApplication::screens();
        QVERIFY(!screens.isEmpty());
        QCOMPARE(picker->property("count").toInt(), screens.size() + 1);
        const auto entry = [picker](int i) {
            QString text;
            QMetaObject::invokeMethod(picker, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
            return text;
        };
        QCOMPARE(entry(0), QString("Game display"));
        for (int i = 0; i < screens.size(); ++i)
            QCOMPARE(entry(i + 1), screens.at(i)->name());
        QCOMPARE(picker->property("currentIndex").toInt(), 0);

        picker->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Down);
        const std::uint32_t first = displayID(screens.first()->name(), screens.first()->serialNumber());
        QTRY_COMPARE(settings->preferences().displayID, std::optional<std::uint32_t>(first));
        QCOMPARE(picker->property("currentIndex").toInt(), 1);
        settings->setDisplay(QVariant());
        QTRY_COMPARE(picker->property("currentIndex").toInt(), 0);
    }

    void launcherOpensControlsAndAsksForDesktop()
    {
        QQuickItem *launcher = show("import QtQuick\nimport Pedalmoor.Desktop\nDesktopLauncher {}",
                                    {{"settings", QVariant::fromValue(settings.get())}}, QSize(520, 760));
        QVERIFY(launcher);
        launcher->setPosition(QPointF(230, 10));
        QSignalSpy request(launcher, SIGNAL(requestDesktop()));
        clickItem(window.get(), launcher);
        QTRY_VERIFY(findItem(window->contentItem(), "launcherControls", true));
        QQuickItem *controls = findItem(window->contentItem(), "launcherControls", true);
        QVERIFY(!findItem(controls, "pauseButton", true));
        QVERIFY(pm::test::screenshot(window.get(), "desktop-launcher-open.png", 300));
        // Close keeps what was changed and closes.
        clickItem(window.get(), findItem(controls, "preset:Minimal", true));
        clickItem(window.get(), findItem(controls, "closeControls", true));
        QTRY_VERIFY(!launcher->property("configure").toBool());
        QCOMPARE(rawValue(settings->preset()), QString("Minimal"));
        // Every opening starts on Numbers; "Show over desktop" closes first, then asks.
        clickItem(window.get(), launcher);
        QTRY_VERIFY(findItem(window->contentItem(), "launcherControls", true));
        controls = findItem(window->contentItem(), "launcherControls", true);
        QCOMPARE(controls->property("page").toString(), QString("Numbers"));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, pm::test::scenePoint(needItem(controls, "showOverDesktop", true)));
        QTRY_COMPARE(request.count(), 1);
        // Once: a second request, on any later turn, has come by the time the loop is idle.
        QVERIFY(settle());
        QCOMPARE(request.count(), 1);
        QVERIFY(!launcher->property("configure").toBool());
    }
};

QTEST_MAIN(TestDesktopView)
#include "tst_desktopview.moc"
