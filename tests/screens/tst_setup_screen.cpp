#include "SetupFake.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"

#include "library/LapGhost.h"
#include "ride/Mode.h"
#include "ride/Rider.h"
#include "screens/Builder.h"
#include "screens/ScreenSlots.h"
#include "screens/SetupModel.h"
#include "screens/SetupTexts.h"
#include "ui/BlockGraph.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_ScreensPlugin)

using namespace pm;
using namespace pm::screens;

// The setup panel on screen over a fake session: its forms, the clicks of a rider through
// them, the slots, and screenshots of each form when PM_SCREENSHOT_DIR names a folder.
class TestSetupScreen : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    QTemporaryDir folder;
    std::unique_ptr<SetupFake> fake;
    std::unique_ptr<SetupModel> model;
    std::unique_ptr<QQuickWindow> window;

    void open()
    {
        model = std::make_unique<SetupModel>(fake.get(), this);
        fake->onChange = [this] { model->refresh(); };
        QQmlComponent component(engine);
        component.setData(R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens
Window {
    id: harness
    required property SetupModel setup
    width: 900; height: 660
    color: Ui.Palette.background
    palette.windowText: "white"
    palette.text: "white"
    palette.buttonText: "white"
    palette.button: Qt.rgba(0.13, 0.17, 0.24, 1)
    palette.base: Ui.Palette.background
    palette.window: Ui.Palette.surface
    palette.highlight: Ui.Palette.accent
    SetupPanel { anchors.centerIn: parent; width: implicitWidth; height: implicitHeight; setup: harness.setup }
})", QUrl("qrc:/test/SetupHarness.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QObject *object = component.createWithInitialProperties({{"setup", QVariant::fromValue(model.get())}});
        if (!object)
            qWarning() << component.errors();
        window.reset(qobject_cast<QQuickWindow *>(object));
        QVERIFY(window);
        window->show();
        QVERIFY(pm::test::waitForExposed(window.get()));
    }
    // The section button of `sheet`, named by its value.
    static QString section(Sheet sheet) { return QStringLiteral("section%1").arg(int(sheet)); }
    // The visible item called `name`; null when there is none.
    QQuickItem *item(const QString &name) { return pm::test::findItem(window->contentItem(), name, true); }
    // The visible item called `name` that the test needs: without one the test fails naming it
    // (StandIns).
    QQuickItem *need(const QString &name) { return pm::test::needItem(window->contentItem(), name, true); }
    void click(const QString &name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2((target = item(name)), qPrintable(name));
        pm::test::clickItem(window.get(), target);
    }
    QString textOf(const QString &name)
    {
        QQuickItem *target = item(name);
        return target ? target->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    void shoot(const QString &name) { QVERIFY(pm::test::screenshot(window.get(), name + ".png", 50)); }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        QVERIFY(folder.isValid());
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
    }
    void init()
    {
        fake = std::make_unique<SetupFake>();
        fake->open = Sheet::Setup;
    }
    // A QML warning fails the test, one while its items go too; one while the engine goes
    // fails the program.
    void cleanup()
    {
        warnings.teardown([this] {
            window.reset();
            model.reset();
            fake.reset();
        }, __FILE__, __LINE__);
    }
    void cleanupTestCase()
    {
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    void symbolsResolve()
    {
        for (const char *symbol : {"bicycle", "chevron.down", "chevron.right", "xmark", "play.fill",
                                   "antenna.radiowaves.left.and.right", "map.fill", "globe.americas.fill", "person.2.fill",
                                   "speedometer", "play.circle.fill", "checkmark.circle.fill", "slider.horizontal.3",
                                   "person.2.wave.2.fill", "clock.arrow.circlepath", "waveform"})
            QVERIFY2(ui::Icons::known(symbol), symbol);
    }

    // Idle with Ride setup open, Demo and Free ride: form A, the free-ride card with its ghost
    // row, the demo note; a ghost saved on the course shows its time and switch.
    void freeRideForm()
    {
        auto ghost = LapGhost::validated({{0, 0, 80, 0}, {1234.5, 8000, 80, 0}});
        fake->lib.ghosts.emplace();
        fake->lib.ghosts->insert(Library::ghostKey(fake->lib.active, fake->course), *ghost);
        open();
        QVERIFY(item("idleSetupBar"));
        QVERIFY(!item("idleOtherBar"));
        QCOMPARE(textOf("startButton"), setuptext::startDemo);
        QVERIFY(item("freeRideCard"));
        QCOMPARE(textOf("ghostText"), QStringLiteral("Free ride best  ·  20:35"));
        QVERIFY(item("demoNote"));
        QVERIFY(!item("bluetoothBlock"));
        QCOMPARE(textOf("worldChipText"), model->worldChipText());
        shoot("setup-free-ride");

        // The Desktop HUD switch is drawn in the panel's colours, not the platform's light ones.
        QCOMPARE(need("desktopSwitchLabel")->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(need("desktopSwitchTrack")->property("color").value<QColor>().alphaF() < 0.5, !fake->desktop);

        click("ghostSwitch");
        QCOMPARE(fake->lib.riders.front().showGhost, std::optional<bool>(true));
    }

    // A rider chooses Bluetooth and each mode with the mouse; the column and the start button
    // follow.
    void bluetoothAndModes()
    {
        open();
        click("source Bluetooth");
        QCOMPARE(fake->input, RideInput::bluetooth);
        QTRY_VERIFY(item("bluetoothBlock"));
        QVERIFY(!item("demoNote"));
        QCOMPARE(textOf("startButton"), setuptext::pairDevices);
        QCOMPARE(textOf("controlHeading"), setuptext::freeShiftingHeading);
        QVERIFY(item("gearRange"));
        shoot("setup-bluetooth-pair");

        fake->trainer = "KICKR CORE 5A1B";
        fake->trainerReady = true;
        model->refresh();
        QCOMPARE(textOf("startButton"), setuptext::startFreeShifting);

        click("mode Ramp test");
        QCOMPARE(fake->rideMode, Mode::ramp);
        QTRY_COMPARE(textOf("testTitle"), setuptext::rampTitle);
        QCOMPARE(textOf("testDuration"), setuptext::rampDuration);
        // The card's chart draws the test's blocks.
        auto *testGraph = need("testCard")->findChild<ui::BlockGraph *>();
        QVERIFY(testGraph);
        QVERIFY(!testGraph->blocks().isEmpty());
        QCOMPARE(testGraph->blocks(), SetupModel::graphBlocks(modeBlocks(Mode::ramp, fake->chosen)));
        QCOMPARE(textOf("controlHeading"), setuptext::ergHeading);
        QVERIFY(!item("gearRange"));
        QCOMPARE(textOf("startButton"), setuptext::startWithErg);
        shoot("setup-ramp-test");

        click("mode 20 min test");
        QTRY_COMPARE(textOf("testTitle"), setuptext::twentyTitle);
        QVERIFY(item("gearRange"));

        click("manageDevices");
        QCOMPARE(fake->calls.last(), QStringLiteral("open Devices"));
    }

    // ERG workout: the list offers the saved workouts first; a click selects one.
    void workoutList()
    {
        fake->lib.workouts = {Workout{QUuid::createUuid(), "Over-unders", {Interval::make("Over", 120, 105), Interval::make("Under", 180, 90)}}};
        open();
        click("mode ERG workout");
        QTRY_VERIFY(item("workoutList"));
        QVERIFY(item("workout Over-unders"));
        QCOMPARE(need("workoutRows")->property("count").toInt(), 4);
        // Each row's chart draws its workout's blocks.
        auto *graph = need("workout Over-unders")->findChild<ui::BlockGraph *>();
        QVERIFY(graph);
        QCOMPARE(graph->blocks(), (QList<ui::GraphBlock>{{120, 105, false}, {180, 90, false}}));
        click("workout " + Workout::builtIn().at(1).name);
        QCOMPARE(fake->chosen.id, Workout::builtIn().at(1).id);
        QTRY_VERIFY(item("workout " + Workout::builtIn().at(1).name)->property("selected").toBool());
        QVERIFY(!need("workout Over-unders")->property("selected").toBool());
        shoot("setup-erg-list");
    }

    // "New workout" opens the builder; a set inserted and saved comes back selected in ERG mode.
    void builderRoundTrip()
    {
        open();
        click("mode ERG workout");
        click("newWorkoutButton");
        QCOMPARE(fake->calls.last(), QStringLiteral("show Builder"));
        QTRY_VERIFY(item("powerEditor"));
        QVERIFY(need(section(Sheet::Workouts))->property("selected").toBool());
        QVERIFY(item("idleOtherBar"));
        click("insertButton");
        QTRY_COMPARE(model->builder()->count(), 4);
        shoot("builder-set-selected");
        click("saveButton");
        QTRY_VERIFY(item("workoutList"));
        QCOMPARE(fake->rideMode, Mode::workout);
        QCOMPARE(fake->lib.workouts.size(), 1);
        QCOMPARE(fake->chosen, fake->lib.workouts.front());
        QVERIFY(need("workout " + fake->chosen.name)->property("selected").toBool());
    }

    // Screens of other folders: a placeholder with the screen's title until one registers, then
    // the registered file, given the session object.
    void screenSlots()
    {
        open();
        click(section(Sheet::History));
        QCOMPARE(fake->calls.last(), QStringLiteral("show History"));
        QTRY_COMPARE(textOf("seamTitle"), QStringLiteral("History screen"));
        QVERIFY(item("idleOtherBar"));
        shoot("setup-history-seam");
        click("rideSetupButton");
        QTRY_VERIFY(item("idleSetupBar"));

        QFile probe(folder.filePath("Probe.qml"));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write("import QtQuick\nItem { objectName: \"probe\"; required property QtObject game }\n");
        probe.close();
        ScreenSlots::add(Sheet::History, QUrl::fromLocalFile(probe.fileName()));
        click(section(Sheet::History));
        QTRY_VERIFY(item("probe"));
        QCOMPARE(need("probe")->property("game").value<QObject *>(), model->game());
        QVERIFY(!item("seamTitle"));
        ScreenSlots::remove(Sheet::History);

        // A screen built for the active rider starts afresh when another rider becomes active.
        ScreenSlots::add(Sheet::Friends, QUrl::fromLocalFile(probe.fileName()));
        click(section(Sheet::Friends));
        QTRY_VERIFY(item("probe"));
        QPointer<QQuickItem> first = item("probe");
        Rider other = fake->lib.riders.front();
        other.id = QUuid::createUuid();
        fake->lib.riders << other;
        fake->lib.active = other.id;
        model->refresh();
        QTRY_VERIFY(!first);
        QVERIFY(item("probe"));
        ScreenSlots::remove(Sheet::Friends);
    }

    // A ride under the card: form C with the finish and back buttons and the screen's note.
    void ridingForm()
    {
        fake->idle = false;
        fake->control = true;
        fake->open = Sheet::Coach;
        open();
        QVERIFY(item("ridingBar"));
        QCOMPARE(textOf("finishButton"), setuptext::endAndRelease);
        QCOMPARE(textOf("middleText"), setuptext::appliesOnResume);
        shoot("setup-riding-coach");
        click(section(Sheet::Setup));
        QTRY_VERIFY(!item("middleText"));
        QVERIFY(!need("realLifeChip")->isEnabled());
        QVERIFY(!need("worldChip")->isEnabled());
        QVERIFY(!need("worldsButton")->isEnabled());
        click("backToRide");
        QCOMPARE(fake->calls.last(), QStringLiteral("close"));
    }
};

QTEST_MAIN(TestSetupScreen)
#include "tst_setup_screen.moc"
