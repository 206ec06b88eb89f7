/*
 * Checks the rules of SetupModel without any QML. A SetupFake stands in for the session: a test
 * sets its fields, builds the model on it and reads the texts and choices the model derives, or
 * calls an action and looks at the fake's fields and its ordered list of calls. Many getters read
 * the session at the moment they are asked, so a changed field shows at once. The builder and the
 * row models catch up in refresh(), which the tests have to call after changing what those depend
 * on.
 */
#include "SetupFake.h"

#include "library/LapGhost.h"
#include "ride/Rider.h"
#include "screens/Builder.h"
#include "screens/SetupModel.h"
#include "screens/SetupTexts.h"
#include "support/ModelTesters.h"
#include "support/RowSignals.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm;
using namespace pm::screens;
using Screen = std::optional<Sheet>;

// A column of the current data row, as an expression.
#define DATA(T, n) (*static_cast<T *>(QTest::qData(#n, ::qMetaTypeId<T>())))

// Test data columns are stored and fetched by meta-type id, which these declarations provide for
// the types. They have to stand outside any namespace.
Q_DECLARE_METATYPE(pm::Mode)
Q_DECLARE_METATYPE(pm::RideInput)
Q_DECLARE_METATYPE(std::optional<pm::Sheet>)
Q_DECLARE_METATYPE(pm::RideWorld::Kind)

// The setup panel's rules: forms, enabled choices, texts and the start decision, over a fake
// session.
class TestSetupPanel : public QObject
{
    Q_OBJECT

    static void addGhost(SetupFake &fake, const RideWorld &world, double lapTime)
    {
        // The shortest lap that can be used here: one sample at time 0 and distance 0, and one at
        // the full lap length after lapTime. The result is optional, so it is checked before use.
        auto ghost = LapGhost::validated({{0, 0, 80, 0}, {lapTime, world.lapLength(), 80, 0}});
        QVERIFY(ghost);
        // The table of ghosts can be absent altogether, and then it has to be created before
        // anything is inserted.
        if (!fake.lib.ghosts)
            fake.lib.ghosts.emplace();
        // The key joins the rider active at this moment with the course, so both have to be set
        // before the call.
        fake.lib.ghosts->insert(Library::ghostKey(fake.lib.active, world), *ghost);
    }

private slots:
    // Demo starts in every row, with or without a trainer. Bluetooth starts with a trainer alone,
    // and its title then tells free shifting from the ERG modes.
    void startButton_data()
    {
        QTest::addColumn<RideInput>("input");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("trainer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("call");
        const QString play = "play.fill", pair = "antenna.radiowaves.left.and.right";
        QTest::newRow("demo free") << RideInput::demo << Mode::free << false << setuptext::startDemo << play << "start";
        QTest::newRow("demo ramp") << RideInput::demo << Mode::ramp << false << setuptext::startDemo << play << "start";
        QTest::newRow("demo erg, trainer") << RideInput::demo << Mode::workout << true << setuptext::startDemo << play << "start";
        // Without a trainer the same button turns into the way to the Devices screen, with its own
        // title and symbol.
        QTest::newRow("bluetooth, no trainer") << RideInput::bluetooth << Mode::free << false << setuptext::pairDevices << pair
                                               << "open Devices";
        QTest::newRow("bluetooth free") << RideInput::bluetooth << Mode::free << true << setuptext::startFreeShifting << play
                                        << "start";
        QTest::newRow("bluetooth erg") << RideInput::bluetooth << Mode::workout << true << setuptext::startWithErg << play
                                       << "start";
        QTest::newRow("bluetooth ramp") << RideInput::bluetooth << Mode::ramp << true << setuptext::startWithErg << play
                                        << "start";
        QTest::newRow("bluetooth 20 min") << RideInput::bluetooth << Mode::twenty << true << setuptext::startWithErg << play
                                          << "start";
    }
    void startButton()
    {
        QFETCH(RideInput, input);
        QFETCH(Mode, mode);
        QFETCH(bool, trainer);
        SetupFake fake;
        fake.open = Sheet::Setup;
        fake.input = input;
        fake.rideMode = mode;
        // A name alone is not enough to start, so a usable trainer needs both fields.
        if (trainer) {
            fake.trainer = "KICKR";
            fake.trainerReady = true;
        }
        SetupModel model(&fake, nullptr);
        QCOMPARE(model.startTitle(), DATA(QString, title));
        QCOMPARE(model.startSymbol(), DATA(QString, symbol));
        model.start();
        // Comparing the whole list shows that the one expected call was made and that nothing else
        // happened beside it.
        QCOMPARE(fake.calls, QStringList{DATA(QString, call)});
    }

    // A trainer that is connected but does not grant control still asks for pairing.
    void trainerWithoutControlAsksForPairing()
    {
        SetupFake fake;
        fake.input = RideInput::bluetooth;
        fake.trainer = "KICKR";
        SetupModel model(&fake, nullptr);
        // The title is asked for again after the flag changes, with no refresh() between, so the
        // model must work it out from the session each time.
        QCOMPARE(model.startTitle(), setuptext::pairDevices);
        fake.trainerReady = true;
        QCOMPARE(model.startTitle(), setuptext::startFreeShifting);
    }

    // While idle the form depends on whether the setup screen is open. During a ride it is the
    // same for every screen, and the middle text alone varies.
    void actionBar_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("finish");
        const QString next = setuptext::appliesNextRide;
        QTest::newRow("idle, setup") << true << Screen(Sheet::Setup) << false << int(SetupModel::IdleSetup) << ""
                                     << setuptext::finishRide;
        QTest::newRow("idle, devices") << true << Screen(Sheet::Devices) << false << int(SetupModel::IdleOther) << next
                                       << setuptext::finishRide;
        QTest::newRow("idle, none") << true << Screen() << false << int(SetupModel::IdleOther) << next << setuptext::finishRide;
        QTest::newRow("idle, career") << true << Screen(Sheet::Career) << false << int(SetupModel::IdleOther) << next
                                      << setuptext::finishRide;
        QTest::newRow("riding, setup") << false << Screen(Sheet::Setup) << false << int(SetupModel::Riding) << ""
                                       << setuptext::finishRide;
        // Coach is the one screen here whose changes apply on resume. The others shown during a
        // ride wait for the next one, and setup has no text.
        QTest::newRow("riding, coach") << false << Screen(Sheet::Coach) << false << int(SetupModel::Riding)
                                       << setuptext::appliesOnResume << setuptext::finishRide;
        // The finish title follows control of the trainer and not the screen: with control the
        // button also announces the release.
        QTest::newRow("riding, history") << false << Screen(Sheet::History) << true << int(SetupModel::Riding) << next
                                         << setuptext::endAndRelease;
        QTest::newRow("riding, builder") << false << Screen(Sheet::Workouts) << true << int(SetupModel::Riding) << next
                                         << setuptext::endAndRelease;
    }
    void actionBar()
    {
        SetupFake fake;
        fake.idle = DATA(bool, idle);
        fake.open = DATA(Screen, screen);
        fake.control = DATA(bool, control);
        SetupModel model(&fake, nullptr);
        // Compared as numbers because the column holds an int, which saves declaring the enum as a
        // meta type.
        QCOMPARE(int(model.actionForm()), DATA(int, form));
        QCOMPARE(model.middleText(), DATA(QString, middle));
        QCOMPARE(model.finishTitle(), DATA(QString, finish));
    }

    void screenArea_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<Sheet>("shown");
        QTest::addColumn<QString>("seam");
        // With no screen open, or with Career, which is not shown in this area, the setup screen
        // takes the place. The area is therefore never empty.
        QTest::newRow("none") << Screen() << Sheet::Setup << "Ride setup";
        QTest::newRow("career") << Screen(Sheet::Career) << Sheet::Setup << "Ride setup";
        QTest::newRow("setup") << Screen(Sheet::Setup) << Sheet::Setup << "Ride setup";
        QTest::newRow("devices") << Screen(Sheet::Devices) << Sheet::Devices << "Devices";
        QTest::newRow("riders") << Screen(Sheet::Riders) << Sheet::Riders << "Rider profiles screen";
        QTest::newRow("friends") << Screen(Sheet::Friends) << Sheet::Friends << "Friends pane and its pages";
        QTest::newRow("history") << Screen(Sheet::History) << Sheet::History << "History screen";
        QTest::newRow("coach") << Screen(Sheet::Coach) << Sheet::Coach << "Coach pane";
        QTest::newRow("speed") << Screen(Sheet::Speed) << Sheet::Speed << "Speed-model settings";
        QTest::newRow("worlds") << Screen(Sheet::Worlds) << Sheet::Worlds << "World picker";
        QTest::newRow("online") << Screen(Sheet::Online) << Sheet::Online << "Ride online pane";
        QTest::newRow("real life") << Screen(Sheet::RealLife) << Sheet::RealLife << "Real Life pane";
    }
    void screenArea()
    {
        SetupFake fake;
        fake.open = DATA(Screen, screen);
        SetupModel model(&fake, nullptr);
        QCOMPARE(model.shownScreen(), DATA(Sheet, shown));
        QCOMPARE(model.seamTitle(), DATA(QString, seam));
        // None of these rows opens the Workouts screen, so no builder may exist.
        QCOMPARE(model.builder() != nullptr, false);
        // Friends and Speed model are built for the active rider; the others for nobody.
        const Sheet shown = DATA(Sheet, shown);
        const bool perRider = shown == Sheet::Friends || shown == Sheet::Speed;
        // The identity is the rider's id for the two screens tied to a rider and empty for the
        // rest, so a change of rider concerns just those two.
        QCOMPARE(model.shownIdentity(), perRider ? fake.lib.active.toString(QUuid::WithoutBraces) : QString());
    }

    // The section buttons of the sheet table in its order, each with the sheet's title and
    // symbol; each sets the screen directly; the others open by chips.
    void sectionsAndControls()
    {
        SetupFake fake;
        fake.open = Sheet::Setup;
        SetupModel model(&fake, nullptr);
        test::ModelTesters models;
        // Watching starts before the rows are read, so the checks on the model's behaviour run
        // along with the rest of the test.
        models.watch(&model, "sections");
        const QList<Sheet> sections = sectionSheets();
        QCOMPARE(model.sections()->count(), int(sections.size()));
        for (int i = 0; i < sections.size(); ++i) {
            const Sheet sheet = sections.at(i);
            // Put into each failure message, since a failed check in a loop would otherwise not
            // tell which section it was.
            const QString row = QStringLiteral("section %1, %2").arg(i).arg(sheetTitle(sheet));
            QVERIFY2(model.sections()->value(i, "screen").toInt() == int(sheet), qPrintable(row));
            QVERIFY2(model.sections()->value(i, "title").toString() == sheetTitle(sheet), qPrintable(row));
            QVERIFY2(model.sections()->value(i, "symbol").toString() == sheetSymbol(sheet), qPrintable(row));
        }
        // The index is the sheet's enum value, not its place in the list of sections.
        QCOMPARE(model.openScreenIndex(), int(Sheet::Setup));

        model.showScreen(Sheet::History);
        model.showScreen(Sheet::Speed);   // the speed model chip
        model.openScreen(Sheet::Worlds);  // the world chip
        model.openScreen(Sheet::Devices); // "Manage devices"
        // A number outside the enum must be dropped without a call. Nine actions therefore leave
        // eight entries in the list below.
        model.showScreen(Sheet(99));      // nothing
        model.chooseBike();
        model.openCareer();
        model.finish();
        model.close();
        // The fake writes down show and open as different calls, so this also proves that each
        // action took the intended way.
        QCOMPARE(fake.calls, (QStringList{"show History", "show Speed model", "open Worlds", "open Devices", "career bikes",
                                          "career overview", "finish", "close"}));
    }

    // The builder exists while its screen shows, and each showing starts from a new draft.
    void builderLivesWithItsScreen()
    {
        SetupFake fake;
        fake.open = Sheet::Setup;
        SetupModel model(&fake, nullptr);
        QSignalSpy spy(&model, &SetupModel::builderChanged);
        QVERIFY(!model.builder());
        model.showScreen(Sheet::Workouts);
        // showScreen changes the session, and the model creates or drops its builder when it is
        // refreshed.
        model.refresh();
        // A guarded pointer turns null when the object is deleted, which is how the end of this
        // builder can be seen further down.
        QPointer<Builder> first = model.builder();
        QVERIFY(first);
        first->setName("Changed");
        model.showScreen(Sheet::Setup);
        model.refresh();
        QVERIFY(!model.builder());
        // The builder is deleted later and not at once. No event loop runs in this test, so the
        // pending deletions have to be carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        model.showScreen(Sheet::Workouts);
        model.refresh();
        QVERIFY(model.builder());
        // Compared with the name in a newly made Builder, so the test does not depend on what that
        // name is. A leftover "Changed" would fail here.
        QCOMPARE(model.builder()->name(), Builder(&fake).name());
        // Created, dropped and created again make three signals. A refresh with no change of
        // builder must not add one.
        QCOMPARE(spy.count(), 3);
    }

    // A builder save goes to the session and shows the setup screen in ERG mode, with the new
    // workout first in the list and selected.
    void builderSaveSelectsTheWorkout()
    {
        SetupFake fake;
        // The screen is open before the model is made, so the builder is there without a refresh.
        fake.open = Sheet::Workouts;
        SetupModel model(&fake, nullptr);
        QVERIFY(model.builder());
        model.builder()->setName("Over-unders");
        model.builder()->save();
        model.refresh();
        QCOMPARE(model.modePanel(), SetupModel::WorkoutList);
        QCOMPARE(model.shownScreen(), Sheet::Setup);
        WorkoutRows *rows = model.workouts();
        // The saved workout and the three built-in ones.
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::NameRole).toString(), QString("Over-unders"));
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::SelectedRole).toBool(), true);
        QCOMPARE(rows->data(rows->index(1), WorkoutRows::SelectedRole).toBool(), false);
    }

    // Free ride shows a card, ERG the list of workouts, and the two tests share one card that
    // differs in its texts.
    void modePanel_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("free") << Mode::free << int(SetupModel::FreeRideCard) << "" << "" << false;
        QTest::newRow("erg") << Mode::workout << int(SetupModel::WorkoutList) << "" << "" << false;
        QTest::newRow("ramp") << Mode::ramp << int(SetupModel::TestCard) << setuptext::rampTitle << setuptext::rampDuration
                              << true;
        QTest::newRow("20 min") << Mode::twenty << int(SetupModel::TestCard) << setuptext::twentyTitle
                                << setuptext::twentyDuration << true;
    }
    void modePanel()
    {
        QFETCH(Mode, mode);
        SetupFake fake;
        fake.rideMode = mode;
        SetupModel model(&fake, nullptr);
        QCOMPARE(int(model.modePanel()), DATA(int, panel));
        // Title, duration and description have a meaning for the two tests alone, so the empty
        // texts in the other rows are not compared.
        if (isTest(mode)) {
            QCOMPARE(model.testTitle(), DATA(QString, title));
            QCOMPARE(model.testDuration(), DATA(QString, duration));
            QCOMPARE(model.testDescription(), mode == Mode::ramp ? setuptext::rampDescription : setuptext::twentyDescription);
        }
        // The preview has blocks for a test and none for the other modes.
        QCOMPARE(!model.testBlocks().isEmpty(), DATA(bool, blocks));
        // Choosing a mode only publishes it, in the preview and during a ride alike.
        fake.idle = false;
        model.setModeText("ERG workout");
        QCOMPARE(fake.rideMode, Mode::workout);
        // A text that matches no mode leaves the last valid choice in place.
        model.setModeText("Nonsense");
        QCOMPARE(fake.rideMode, Mode::workout);
    }

    // The hint without a ghost names the lap length in whole kilometres, so each course has its
    // own text.
    void course_data()
    {
        QTest::addColumn<RideWorld::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("noGhost");
        QTest::newRow("vuraz") << RideWorld::Kind::vuraz << "Vuraz Coast" << QColor(0x4B, 0xD4, 0xFF)
                               << "Save a 8 km solo lap in Free ride.";
        QTest::newRow("alpine") << RideWorld::Kind::alpine << "Alpine Divide" << QColor(0xB9, 0xCC, 0xFF)
                                << "Save a 24 km solo lap in Free ride.";
        QTest::newRow("midnight") << RideWorld::Kind::midnight << "Midnight Circuit" << QColor(0xB8, 0x8B, 0xFF)
                                  << "Save a 10 km solo lap in Free ride.";
    }
    void course()
    {
        QFETCH(RideWorld::Kind, kind);
        SetupFake fake;
        fake.course = RideWorld(kind);
        SetupModel model(&fake, nullptr);
        QFETCH(QString, title);
        QCOMPARE(model.worldTitle(), title);
        // The expected text is put together from the course's own length and ascent, so it tests
        // the format and does not repeat the numbers.
        QCOMPARE(model.worldChipText(), title + "  ·  " + fake.course.lengthText() + "  /  " +
                                            QString::number(fake.course.ascent()) + " m");
        QCOMPARE(model.worldColor(), DATA(QColor, color));
        QVERIFY(!model.hasGhost());
        QCOMPARE(model.ghostText(), DATA(QString, noGhost));
        QVERIFY(model.courseEnabled());
        QVERIFY(!model.onRoute());
        // The course can be changed while idle and is locked as soon as a ride runs. The model
        // reads this directly, without a refresh.
        fake.idle = false;
        QVERIFY(!model.courseEnabled());
    }

    // Seconds are rounded to the nearest whole one before they are split: 1234.5 becomes 1235,
    // which is 20 × 60 + 35. The hours appear once there is a full hour.
    void ghostTime_data()
    {
        QTest::addColumn<double>("lapTime");
        QTest::addColumn<QString>("text");
        QTest::newRow("half rounds up") << 1234.5 << "Free ride best  ·  20:35";
        QTest::newRow("below half") << 1234.4 << "Free ride best  ·  20:34";
        QTest::newRow("one hour") << 3600.0 << "Free ride best  ·  1:00:00";
    }
    void ghostTime()
    {
        SetupFake fake;
        addGhost(fake, fake.course, DATA(double, lapTime));
        SetupModel model(&fake, nullptr);
        QVERIFY(model.hasGhost());
        QCOMPARE(model.ghostText(), DATA(QString, text));
        // Another course has no ghost.
        fake.course = RideWorld(RideWorld::Kind::dunes);
        QVERIFY(!model.hasGhost());
    }

    // Absent reads off; each toggle stores the value through the session, never absent again.
    void ghostSwitch()
    {
        SetupFake fake;
        SetupModel model(&fake, nullptr);
        // The setting has three states. Absent is checked apart from false, because the model
        // shows both as off.
        QVERIFY(!fake.lib.riders.front().showGhost.has_value());
        QVERIFY(!model.showGhost());
        model.setShowGhost(true);
        QCOMPARE(fake.lib.riders.front().showGhost, std::optional<bool>(true));
        QVERIFY(model.showGhost());
        model.setShowGhost(false);
        QCOMPARE(fake.lib.riders.front().showGhost, std::optional<bool>(false));
        // One save for each toggle, and none for reading the switch.
        QCOMPARE(fake.calls, (QStringList{"saveRider", "saveRider"}));
    }

    // Saved workouts first, then the three built-in ones; the selected id marks every row with it.
    void workoutList()
    {
        SetupFake fake;
        SetupModel model(&fake, nullptr);
        test::ModelTesters models;
        models.watch(&model, "workouts");
        WorkoutRows *rows = model.workouts();
        QCOMPARE(rows->rowCount(), 3);
        // A workout is chosen from the start, the first of the built-in ones.
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::SelectedRole).toBool(), true);

        Workout saved{QUuid::createUuid(), "Hill repeats", {Interval::make("Climb", 300, 105)}};
        // The same workout is listed twice on purpose, so that two rows share one id. With the
        // three built-in ones that makes five rows.
        fake.lib.workouts = {saved, saved};
        model.refresh();
        QCOMPARE(rows->rowCount(), 5);
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::NameRole).toString(), QString("Hill repeats"));
        // The duration is the sum over the blocks, here a single one of 300 s.
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::DurationRole).toString(), QString("05:00"));
        QCOMPARE(rows->data(rows->index(2), WorkoutRows::NameRole).toString(), Workout::builtIn().front().name);

        // The spies start after the rows were added, so they count just what the change of
        // selection causes.
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy data(rows, &QAbstractItemModel::dataChanged);
        model.selectWorkout(1);
        model.refresh();
        QCOMPARE(fake.chosen, saved);
        // A new selection must not reset the model, as a reset makes views rebuild all their rows.
        // A single change signal covers it.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(data.count(), 1);
        QCOMPARE(rows->data(rows->index(0), WorkoutRows::SelectedRole).toBool(), true);
        // Rows 0 and 1 have the same id, so choosing one of them marks both.
        QCOMPARE(rows->data(rows->index(1), WorkoutRows::SelectedRole).toBool(), true);
        QCOMPARE(rows->data(rows->index(2), WorkoutRows::SelectedRole).toBool(), false);
        // The last row is 4, so 7 is out of range and the choice stays as it was.
        model.selectWorkout(7);
        QCOMPARE(fake.chosen, saved);
    }

    // The heading follows the mode alone. The gear range needs Bluetooth and a mode in which gears
    // count.
    void inputColumn_data()
    {
        QTest::addColumn<RideInput>("input");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("gearRange");
        QTest::newRow("demo free") << RideInput::demo << Mode::free << setuptext::freeShiftingHeading << false;
        QTest::newRow("demo 20 min") << RideInput::demo << Mode::twenty << setuptext::ergHeading << false;
        QTest::newRow("bluetooth free") << RideInput::bluetooth << Mode::free << setuptext::freeShiftingHeading << true;
        QTest::newRow("bluetooth erg") << RideInput::bluetooth << Mode::workout << setuptext::ergHeading << false;
        QTest::newRow("bluetooth ramp") << RideInput::bluetooth << Mode::ramp << setuptext::ergHeading << false;
        // The 20 minute test has the ERG heading and still shows the gear range, unlike the ramp
        // test and the workouts.
        QTest::newRow("bluetooth 20 min") << RideInput::bluetooth << Mode::twenty << setuptext::ergHeading << true;
    }
    void inputColumn()
    {
        QFETCH(RideInput, input);
        SetupFake fake;
        fake.input = input;
        fake.rideMode = DATA(Mode, mode);
        SetupModel model(&fake, nullptr);
        QCOMPARE(model.bluetooth(), input == RideInput::bluetooth);
        QCOMPARE(model.controlHeading(), DATA(QString, heading));
        QCOMPARE(model.showGearRange(), DATA(bool, gearRange));
        QVERIFY(!model.showRouteNote());
        QCOMPARE(model.sourceCards()->count(), 2);
        // The two flags add up to 1, so exactly one card is chosen, whichever it is.
        QCOMPARE(model.sourceCards()->value(0, "chosen").toBool() + model.sourceCards()->value(1, "chosen").toBool(), 1);
    }

    // The Bluetooth card follows the trainer's name live; the cards change in place, only on a change.
    void sourceCards()
    {
        SetupFake fake;
        SetupModel model(&fake, nullptr);
        // Records what the rows signal from here on. take() hands over what has gathered since the
        // last call, so each check sees its own step alone.
        test::RowSignals cards(*model.sourceCards());
        const auto subtitle = [&] { return model.sourceCards()->value(1, "subtitle").toString(); };
        QCOMPARE(cards.column("source"), (QVariantList{"Demo", "Bluetooth"}));
        QCOMPARE(model.sourceCards()->value(0, "subtitle").toString(), setuptext::demoSubtitle);
        QCOMPARE(subtitle(), setuptext::pairSubtitle);
        model.refresh();
        // A refresh with nothing new has to stay silent.
        QCOMPARE(cards.take(), QStringList());
        fake.trainer = "Wahoo KICKR 1234";
        model.refresh();
        // A new trainer name touches one field of row 1. The row itself stays, so its view does
        // not have to be built anew.
        QCOMPARE(cards.take(), QStringList{"change 1 subtitle"});
        QCOMPARE(subtitle(), QString("Wahoo KICKR 1234"));
        model.setSourceText("Bluetooth");
        model.refresh();
        QCOMPARE(fake.input, RideInput::bluetooth);
        // A change of source alters both rows: one card loses the mark as the other gains it.
        QCOMPARE(cards.take(), (QStringList{"change 0 chosen", "change 1 chosen"}));
        QVERIFY(model.sourceCards()->value(1, "chosen").toBool());
        // Without a trainer the card goes back to the pairing text and does not keep the last
        // name.
        fake.trainer.reset();
        model.refresh();
        QCOMPARE(subtitle(), setuptext::pairSubtitle);
    }

    // "Strong" sets 1.25; leaving for ERG hides the picker but keeps the value.
    void gearRange()
    {
        SetupFake fake;
        fake.input = RideInput::bluetooth;
        SetupModel model(&fake, nullptr);
        QCOMPARE(model.gearLabels(), (QStringList{"Light", "Standard", "Strong"}));
        // The fake's starting value counts as "Standard", the middle of the three.
        QCOMPARE(model.gearIndex(), 1);
        model.setGearIndex(2);
        QCOMPARE(fake.gear, 1.25);
        model.setModeText("ERG workout");
        QVERIFY(!model.showGearRange());
        QCOMPARE(fake.gear, 1.25);
        model.setModeText("Free ride");
        // The index is found again from the stored value, which shows that hiding the picker did
        // not reset it.
        QCOMPARE(model.gearIndex(), 2);
        model.setGearIndex(0);
        QCOMPARE(fake.gear, 0.65);
        // There are three labels, so index 3 is out of range and the value stays at 0.65.
        model.setGearIndex(3);
        QCOMPARE(fake.gear, 0.65);
    }

    // The top row: the active rider's name and FTP, the bike chip's frame title and colour.
    void topRow()
    {
        SetupFake fake;
        // A copy of the first rider with an id, name, FTP and kit of its own, so that each text in
        // the row differs after the switch.
        Rider second = fake.lib.riders.front();
        second.id = QUuid::createUuid();
        second.name = "Ada";
        second.ftp = 287;
        RiderKit kit;
        kit.clubBike = ClubBike::brff;
        second.kit = kit;
        fake.lib.riders << second;
        SetupModel model(&fake, nullptr);
        QCOMPARE(model.riderName(), fake.lib.riders.front().name);
        QCOMPARE(model.ftpText(), QString("220 W FTP"));
        QCOMPARE(model.bikeTitle(), ClubBike(ClubBike::terraRace).title());
        // rgb() carries the alpha in its top byte, which is masked off to compare with the kit's
        // plain 24-bit colour.
        QCOMPARE(model.bikeColor().rgb() & 0xFFFFFF, RiderKit{}.frameColorRGB());
        // Changing the active id is enough. The row reads the active rider each time it is asked,
        // with no refresh.
        fake.lib.active = second.id;
        QCOMPARE(model.riderName(), QString("Ada"));
        QCOMPARE(model.ftpText(), QString("287 W FTP"));
        QCOMPARE(model.bikeTitle(), ClubBike(ClubBike::brff).title());
        QCOMPARE(model.careerColor(), QColor::fromRgbF(1, 0.79f, 0.30f));
    }
};

// No window is opened here, so an application object without a GUI is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(TestSetupPanel)
#include "tst_setup_panel.moc"
