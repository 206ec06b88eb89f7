/*
 * Runs three sheet screens in a Qt Quick window against a fake session, checking both what the
 * window shows and what the session receives. A test builds its screen object over the session,
 * hands it to a QML source as a required property, then clicks and types on items found by object
 * name. Live state changed while a window is open is followed by announce(), after which the
 * screen is checked again. Window, screen objects and session are renewed for each test function,
 * so recorded saves, panels and reports start afresh.
 */
#include "FakeSheetSession.h"

#include "screens/PowerBreakdown.h"
#include "screens/SheetTexts.h"
#include "screens/SpeedSetup.h"
#include "screens/TrafficScreen.h"
#include "screens/WorldPicker.h"
#include "support/ModelTesters.h"
#include "support/QuickHarness.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QGuiApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the QML modules' plugins into the test program, so that the Pedalmoor imports in the
// sources below resolve when the modules are built as static libraries.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_ScreensPlugin)

using namespace pm;
using namespace pm::screens;

namespace {

// Required properties must be given when the window is created, so both objects are passed on
// opening even though the breakdown starts hidden. The popover takes its size from the card, and
// the panel is declared first so that it paints behind it.
const QByteArray speedSource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens
Window {
    id: harness
    required property SpeedSetup speed
    required property PowerBreakdown breakdown
    property bool popover: false
    width: 820; height: 405
    color: Ui.Palette.surface
    SpeedSetupScreen { anchors.fill: parent; anchors.margins: 20; speed: harness.speed }
    Item {
        visible: harness.popover
        x: 470; y: 40
        width: card.implicitWidth; height: card.implicitHeight
        Ui.PanelCard { anchors.fill: parent }
        SpeedBreakdownCard { id: card; objectName: "breakdownCard"; breakdown: harness.breakdown }
    }
})";

const QByteArray worldSource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens
Window {
    id: harness
    required property WorldPicker picker
    width: 940; height: 520
    color: Ui.Palette.surface
    WorldPickerScreen { anchors.fill: parent; anchors.margins: 20; picker: harness.picker }
})";

// The prompt over a ride's picture (the Vuraz Coast card when it is bundled), with the setup
// sheet's traffic row below.
const QByteArray trafficSource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens
Window {
    id: harness
    required property TrafficScreen traffic
    required property string backdrop
    width: 940; height: 632
    color: Ui.Palette.background
    Image { anchors.fill: parent; source: harness.backdrop; fillMode: Image.PreserveAspectCrop; visible: harness.backdrop !== "" }
    TrafficPrompt {
        objectName: "trafficPrompt"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 120
        width: implicitWidth; height: implicitHeight
        traffic: harness.traffic
    }
    TrafficControls { x: 20; y: parent.height - 60; traffic: harness.traffic }
})";

} // namespace

class TestSheetScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::QuickHarness> ui;
    std::unique_ptr<test::FakeSheetSession> session;
    // Both are built over the session, and cleanup empties them before the next init replaces it.
    std::unique_ptr<QObject> first, second; // outlive the window showing them

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        // Fixes the default locale so that numbers formatted with it do not follow the settings of
        // the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        ui = std::make_unique<test::QuickHarness>();
        session = std::make_unique<test::FakeSheetSession>();
    }
    void cleanup()
    {
        // The harness fails the function on a QML warning, one at its teardown too.
        ui.reset();
        first.reset();
        second.reset();
    }

    void speedPanelWithABadField()
    {
        session->live.speed = 9.4;
        session->live.watts = 231;
        session->live.physics = SpeedModel::make(session->lib.riders.first(), RideInput::bluetooth);
        auto *speed = new SpeedSetup(session.get());
        auto *breakdown = new PowerBreakdown(session.get());
        first.reset(speed);
        second.reset(breakdown);
        QVERIFY(ui->open(speedSource, {{"speed", QVariant::fromValue(speed)}, {"breakdown", QVariant::fromValue(breakdown)}}));
        QVERIFY(ui->shown("speedPreview"));
        // The preview's 200 W is separate from the 231 W of the live state above.
        QCOMPARE(ui->text("speedWatts"), QStringLiteral("200 W"));

        ui->click("position4");
        QCOMPARE(speed->draft().position, SpeedSettings::Position::aero);
        ui->click("meter1");
        QCOMPARE(speed->draft().meter, SpeedSettings::PowerMeter::crank);
        // A unit after the number is refused: the range note appears, the preview goes and saving
        // is disabled, while the calibration check stays.
        ui->type("bikeField", QStringLiteral("8.5 kg"));
        QCOMPARE(ui->text("speedNote"), speedsettingstext::bikeRange);
        QVERIFY(ui->shown("checkCalibration"));
        QVERIFY(!ui->shown("speedPreview"));
        QVERIFY(!ui->item("speedSave")->isEnabled());
        ui->shoot(QStringLiteral("speed-bad-field"));

        // A comma is accepted as the decimal separator even under the US locale; this entry is
        // saved below as 8.5.
        ui->type("bikeField", QStringLiteral("8,5"));
        QCOMPARE(ui->text("speedNote"), sheettext::calibrationHint);
        QVERIFY(ui->shown("speedPreview"));
        ui->type("areaField", QStringLiteral("0.119"));
        QCOMPARE(ui->text("speedNote"), speedsettingstext::cdaRange);
        // Empty is valid here, unlike 0.119: it saves as no value at all, which the check on cda
        // confirms.
        ui->type("areaField", QString());
        QVERIFY(ui->item("speedSave")->isEnabled());

        ui->window->setProperty("popover", true);
        QTRY_VERIFY(ui->shown("breakdownCard"));
        // The live speed of 9.4 m/s times 3.6 is 33.84, shown to one decimal.
        QCOMPARE(ui->text("roadSpeed"), QStringLiteral("33.8 km/h"));
        ui->shoot(QStringLiteral("speed-breakdown"));

        ui->click("speedSave");
        QCOMPARE(session->saved.size(), 1);
        QCOMPARE(session->saved.first().bikeKg, 8.5);
        QCOMPARE(session->saved.first().position, SpeedSettings::Position::aero);
        QVERIFY(!session->saved.first().cda);
        QCOMPARE(session->panels, QStringList{QStringLiteral("set:Ride setup")});
    }

    void worldPickerInAndOutOfARide()
    {
        auto *picker = new WorldPicker(session.get());
        first.reset(picker);
        // Local to the function, so the model checks end before cleanup deletes the picker.
        test::ModelTesters models;
        models.watch(picker);
        QVERIFY(ui->open(worldSource, {{"picker", QVariant::fromValue(picker)}}));
        QCOMPARE(picker->rowCount(), 8);
        QCOMPARE(picker->data(picker->index(0), WorldPicker::NameRole).toString(), QStringLiteral("Suncrest Dunes"));
        QVERIFY(picker->data(picker->index(2), WorldPicker::CurrentRole).toBool()); // Vuraz Coast
        ui->shoot(QStringLiteral("world-picker"));

        ui->click("world_canyon");
        QCOMPARE(session->chosen.rawValue(), QStringLiteral("canyon"));
        // The click has to come back from the session as the current row, moving it from row 2 to
        // row 5.
        QTRY_VERIFY(picker->data(picker->index(5), WorldPicker::CurrentRole).toBool());
        ui->click("realLifeButton");
        QCOMPARE(session->panels, QStringList{QStringLiteral("set:Real Life")});

        // During a ride: the ride's world is current and nothing reacts.
        session->inPreview = false;
        session->live.world = RideWorld(RideWorld::Kind::midnight);
        // Announced once, after both fields are set, so the picker reads the ride and its world
        // together.
        session->announce();
        QVERIFY(!ui->item("realLifeButton")->isEnabled());
        QTRY_VERIFY(picker->data(picker->index(3), WorldPicker::CurrentRole).toBool());
        ui->click("world_dunes");
        ui->click("realLifeButton");
        // Both values are left from the preview clicks above; a click that got through would have
        // changed the world or added a second panel.
        QCOMPARE(session->chosen.rawValue(), QStringLiteral("canyon"));
        QCOMPARE(session->panels.size(), 1);
        ui->shoot(QStringLiteral("world-picker-ride"));
    }

    void trafficPromptOverARide()
    {
        TrafficPass pass;
        pass.id = 4;
        pass.age = 6.2;
        pass.car.paint = 0xE54035;
        pass.car.plate = QStringLiteral("RV 07");
        session->live.traffic.pass = pass;
        // One report already made, so the one sent below is confirmed as #2.
        session->live.traffic.reports = 1;
        auto *traffic = new TrafficScreen(session.get());
        first.reset(traffic);
        QVERIFY(ui->open(trafficSource, {{"traffic", QVariant::fromValue(traffic)},
                                         {"backdrop", worldPicture(RideWorld(RideWorld::Kind::vuraz))}}));
        QVERIFY(ui->shown("trafficPromptFace"));
        QCOMPARE(ui->text("trafficPlate"), QStringLiteral("RV 07"));
        QCOMPARE(ui->text("trafficReward"), QStringLiteral("+5 demo XP"));
        QVERIFY(ui->shown("trafficChip"));
        // The time bar is the career level bar in gold, full at 3.2 s and empty at 15.2 s.
        QQuickItem *bar = ui->item("trafficBar");
        // At age 6.2 s, 9 of the 12 seconds remain, a fraction of 0.75.
        QCOMPARE(bar->property("fraction").toDouble(), (15.2 - 6.2) / 12);
        QCOMPARE(bar->property("tint").value<QColor>().rgba(), pm::ui::Palette::gold().rgba());
        QCOMPARE(bar->height(), 7.0);
        ui->shoot(QStringLiteral("traffic-prompt"));

        ui->click("reportButton");
        QCOMPARE(session->reports, QList<int>{4});
        QTRY_VERIFY(ui->shown("trafficConfirmation"));
        QCOMPARE(ui->text("trafficCase"), QStringLiteral("RV Polizei  ·  #2"));
        ui->shoot(QStringLiteral("traffic-confirmation"));
        // At 8.8 s the bar would not yet be empty, so the prompt goes because of the report and
        // not because time ran out.
        session->live.traffic.pass->age = 6.2 + 2.6;
        session->announce();
        QVERIFY(!ui->item("trafficPrompt")->isVisible());

        ui->click("hornButton");
        QVERIFY(session->muted);
        QCOMPARE(traffic->hornLabel(), sheettext::unmuteHorns);
        // Comes after the horn check, since switching traffic off also hides the horn button.
        ui->click("trafficSwitch");
        QVERIFY(!session->traffic);
        QVERIFY(!ui->shown("hornButton"));
        QVERIFY(!ui->shown("trafficChip"));
    }
};

// The test class is declared in a source file, so its generated moc code must be included here,
// after the class.
QTEST_MAIN(TestSheetScreens)
#include "tst_sheet_screens.moc"
