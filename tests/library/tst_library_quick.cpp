/*
 * Drives the rider, history and finish screens through real QML windows, with a fake session
 * standing in for the application. A test prepares the session's library, makes a screen object on
 * it, opens a small window that shows the screen, then clicks and types as a user would. Results
 * are read from the window's texts, from what the fake session recorded, and from the files in a
 * temporary folder. A change made directly to the session reaches an open screen through
 * announce(), so the tests call it after such changes.
 */
#include "FakeLibrarySession.h"
#include "LibraryTestData.h"

#include "library/FinishScreen.h"
#include "library/HistoryScreen.h"
#include "library/LibraryTexts.h"
#include "library/ProfilesScreen.h"
#include "ride/BodyDraft.h"
#include "support/FieldStart.h"
#include "support/ModelTesters.h"
#include "support/QuickHarness.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin needs this reference, or the linker may drop it and the imports
// in the sources below would fail. The macro belongs at file scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_LibraryPlugin)

using namespace pm;
using namespace pm::library;

namespace {

// The screen is a required property, so the window can't be created unless open() is given a value
// under exactly this name, "profiles". The other two sources work alike with "history" and
// "finish".
const QByteArray profilesSource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Library
Window {
    id: harness
    required property ProfilesScreen profiles
    width: 820; height: 405
    color: Ui.Palette.surface
    Profiles { anchors.fill: parent; anchors.margins: 20; profiles: harness.profiles }
})";

const QByteArray historySource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Library
Window {
    id: harness
    required property HistoryScreen history
    width: 1000; height: 520
    color: Ui.Palette.surface
    History { anchors.fill: parent; anchors.margins: 24; history: harness.history }
})";

// The view has a fixed width and no height set here, so it takes its own height, centred in the
// window.
const QByteArray finishSource = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Library
Window {
    id: harness
    required property FinishScreen finish
    width: 700; height: 760
    color: Ui.Palette.background
    FinishView { anchors.centerIn: parent; width: 580; finish: harness.finish }
})";

} // namespace

// Each test gets a new harness, session and library file from init(), while the temporary folder's
// path stays the same for the whole run. Screens hold a plain pointer to the session, so a screen
// has to be gone before init() replaces the session; cleanup() sees to that after each test.
class TestLibraryQuick : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::QuickHarness> ui;
    QTemporaryDir folder;
    std::unique_ptr<test::FakeLibrarySession> session;
    std::unique_ptr<QObject> screen; // outlives the window showing it

    // Keeps the new screen as a QObject, so one member serves the three screen types; the cast is
    // sound because the object was made as a Screen just before. A second call within a test
    // destroys the previous screen, so it must not come while a window still shows that one.
    template <typename Screen>
    Screen &make()
    {
        screen = std::make_unique<Screen>(session.get());
        return *static_cast<Screen *>(screen.get());
    }

    // Reads the library back from disk rather than from the session, so a check on it proves that
    // the change was saved.
    Library stored() const { return Library::load(folder.path()); }
    bool canSave() { return ui->item(QStringLiteral("saveAndUse"))->isEnabled(); }
    QString status() { return ui->text(QStringLiteral("profileStatus")); }

    // A saved Bluetooth ride of the active rider with its sample log on disk.
    RideSummary savedRide(int seconds)
    {
        const auto samples = test::steadySamples(seconds, 8.5, 210);
        RideSummary r = test::summaryFor(samples, session->lib.active, 800000000);
        // The log is filed under the summary's id, which is how the CSV and FIT exports find it
        // later.
        Library::writeSamples(r.id, samples, folder.path());
        // The latest ride goes first, so the last one saved is row 0 and earlier ones move down.
        // This changes the session's list alone; an open screen needs announce() to show it.
        session->lib.history.prepend(r);
        return r;
    }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        QVERIFY(folder.isValid());
        // Expected texts such as "2.93 W/kg" have a decimal point, so the locale is fixed rather
        // than taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        ui = std::make_unique<test::QuickHarness>();
        // This removes the folder itself along with the files of the previous test, so it has to
        // be made again before anything is saved there.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        session = std::make_unique<test::FakeLibrarySession>();
        session->folder = folder.path();
        // The profile tests look for this name in the form, both at the start and after switching
        // back.
        session->lib.riders.first().name = QStringLiteral("Rider");
        session->lib.save(folder.path());
    }
    void cleanup()
    {
        // The harness fails the function on a QML warning, one at its teardown too.
        ui.reset();
        screen.reset();
    }

    // A name of the longest the rule takes shows its start in the name field when the form
    // opens on it, and when picked in the list while the cursor is in the field on another
    // rider's name; and when typed and left. A wide one runs past the field.
    void longNameShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("picked");
        // 30 characters is the longest name the rule accepts; createEditAndSwitchRiders shows 31
        // being refused. Each name gives two rows, one for each way it can reach the field.
        for (const test::LongName &n : test::longNames(30)) {
            QTest::addRow("%s, the form opened on it", n.tag) << n.name << n.wide << false;
            QTest::addRow("%s, picked with the cursor in the field", n.tag) << n.name << n.wide << true;
        }
    }
    void longNameShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        QFETCH(bool, picked);
        // Made for both kinds of row, since it also proves that the long name is valid before the
        // screen is blamed for anything.
        Rider other = Rider::makeDefault();
        other.name = name;
        QVERIFY(other.isValid());
        // For a picked row the long name belongs to a second rider, listed as "rider1", and the
        // form opens on the short name. Otherwise the active rider carries it from the start.
        if (picked)
            session->lib.riders.append(other);
        else
            session->lib.riders.first().name = name;
        ProfilesScreen &profiles = make<ProfilesScreen>();
        QVERIFY(ui->open(profilesSource, {{"profiles", QVariant::fromValue(&profiles)}}));
        QQuickItem *field = ui->item("nameField");
        QVERIFY(field);
        if (picked) {
            ui->click(field);
            // With the cursor at the end, the field has a reason to show the end of the next text
            // put into it, which is the case under test.
            QTest::keyClick(ui->window.get(), Qt::Key_End);
            QVERIFY(field->hasActiveFocus());
            ui->click("rider1");
            // The click on the row must leave the focus in the field; otherwise this case would be
            // no different from opening the form.
            QVERIFY(field->hasActiveFocus());
        }
        QCOMPARE(field->property("text").toString(), name);
        // Proves that the name really is too long for the field; if it fitted, its start would be
        // visible whatever the field did.
        if (wide) // once the form is laid out anew
            QTRY_VERIFY(test::overflows(field));
        QCOMPARE(test::startDrawn(field), QString());
        if (!picked)
            QVERIFY(!field->hasActiveFocus());

        // The second half types the same name. Typing leaves the cursor at the end, so the start
        // has to come back once the field is left.
        ui->type("nameField", name);
        QCOMPARE(field->property("text").toString(), name);
        QVERIFY(canSave());
        test::leave(field);
        QCOMPARE(test::startShown(field), QString());
    }

    // A new user makes a rider, meets every message on the way, saves it, edits it, switches
    // back; the library file holds what was typed.
    void createEditAndSwitchRiders()
    {
        ProfilesScreen &profiles = make<ProfilesScreen>();
        test::ModelTesters models;
        models.watch(&profiles, "rows");
        QVERIFY(ui->open(profilesSource, {{"profiles", QVariant::fromValue(&profiles)}}));
        // Kept to check at the end that switching back made this same rider active again.
        const QUuid first = session->lib.active;
        QCOMPARE(ui->text("nameField"), QStringLiteral("Rider"));
        QVERIFY(canSave());

        ui->click("newRider");
        QCOMPARE(ui->text("nameField"), QString());
        QCOMPARE(status(), ridertext::profileRule);
        QVERIFY(!canSave());

        ui->type("nameField", QStringLiteral("Ana Example"));
        QCOMPARE(status(), QStringLiteral("2.93 W/kg"));
        QVERIFY(canSave());
        // The limit from both sides: 31 characters are refused and 30 accepted. A name of spaces
        // alone is refused as well.
        ui->type("nameField", QString(31, u'x'));
        QCOMPARE(status(), ridertext::profileRule);
        QVERIFY(!canSave());
        ui->type("nameField", QString(30, u'x'));
        QCOMPARE(status(), QStringLiteral("2.93 W/kg"));
        ui->type("nameField", QStringLiteral("   "));
        QCOMPARE(status(), ridertext::profileRule);
        ui->type("nameField", QStringLiteral("Ana Example"));

        // 39 and 601 are refused and 265 is accepted. The message is the same one that a bad name
        // gives.
        ui->type("ftpField", QStringLiteral("39"));
        QCOMPARE(status(), ridertext::profileRule);
        QVERIFY(!canSave());
        ui->type("ftpField", QStringLiteral("601"));
        QCOMPARE(status(), ridertext::profileRule);
        ui->type("ftpField", QStringLiteral("265"));
        // 265 W giving 3.53 W/kg puts the new rider's starting weight at about 75 kg; the 2.93
        // above then comes from about 220 W.
        QCOMPARE(status(), QStringLiteral("3.53 W/kg"));

        ui->type("weightField", QStringLiteral("24.9"));
        QCOMPARE(ui->text("bodyMessage"), ridertext::weightRange);
        // Without a usable weight there is no W/kg to show, so the status goes blank and the
        // reason appears in the body message instead.
        QCOMPARE(status(), QString());
        QVERIFY(!canSave());
        // A unit after the number makes the whole entry invalid, while a comma as the decimal mark
        // is accepted: 62,5 is read as 62.5, and 265 / 62.5 = 4.24 W/kg.
        ui->type("weightField", QStringLiteral("62,5 kg"));
        QCOMPARE(ui->text("bodyMessage"), ridertext::weightRange);
        ui->type("weightField", QStringLiteral("62,5"));
        QCOMPARE(ui->text("bodyMessage"), bodytext::proportionsHint);
        QCOMPARE(status(), QStringLiteral("4.24 W/kg"));
        ui->type("heightField", QStringLiteral("119"));
        QCOMPARE(ui->text("bodyMessage"), ridertext::heightRange);
        QVERIFY(!canSave());
        ui->type("heightField", QStringLiteral("171"));
        QVERIFY(canSave());
        // Choosing a body source makes its inputs required: with the percentage still empty, a
        // form that could be saved a moment ago no longer can.
        ui->click("bodySource2");
        QCOMPARE(ui->text("bodyMessage"), ridertext::bodyFatRange);
        QVERIFY(!canSave());
        ui->type("percentField", QStringLiteral("12,5"));
        QCOMPARE(ui->text("bodyMessage"), bodytext::enteredHint);
        ui->click("bodySource1");
        QCOMPARE(ui->text("bodyMessage"), bodytext::estimateInputs);
        // An age of 17 counts as no usable input: even with the sex chosen, the form goes on
        // asking for the estimate's inputs until the age is 40.
        ui->type("ageField", QStringLiteral("17"));
        ui->click("bodySex2");
        QCOMPARE(ui->text("bodyMessage"), bodytext::estimateInputs);
        QVERIFY(!canSave());
        ui->type("ageField", QStringLiteral("40"));
        QCOMPARE(ui->text("bodyMessage"), bodytext::estimateHint);
        QCOMPARE(ui->text("bodyFat"), QStringLiteral("≈ 19% estimated"));
        QVERIFY(canSave());
        ui->shoot(QStringLiteral("profiles-new-rider"));

        // One click does three things, checked in turn below: it writes the rider to the library
        // file, makes that rider active and asks the session for the ride setup panel.
        ui->click("saveAndUse");
        QCOMPARE(session->panels, QStringList{QStringLiteral("Ride setup")});
        Library file = stored();
        QCOMPARE(file.riders.size(), 2);
        const Rider ana = file.riders[1];
        QCOMPARE(ana.name, QStringLiteral("Ana Example"));
        QCOMPARE(ana.ftp, 265);
        QCOMPARE(ana.weight, 62.5);
        QVERIFY(ana.bodyProfile);
        QCOMPARE(ana.bodyProfile->height, 171);
        QCOMPARE(ana.bodyProfile->source, BodyProfile::Source::Estimate);
        QCOMPARE(ana.bodyProfile->age, 40);
        QCOMPARE(ana.bodyProfile->sex, BodyProfile::Sex::male);
        // 12,5 was typed under the other body source before the switch to the estimate. It must
        // not be saved beside an estimated profile.
        QVERIFY(!ana.bodyProfile->percent);
        QCOMPARE(file.active, ana.id);

        // Shown again: the active rider, edited and saved in place.
        profiles.loadActiveRider();
        QCOMPARE(ui->text("nameField"), QStringLiteral("Ana Example"));
        // Typed with a comma but shown with a point, since the field is filled from the stored
        // number and not from the text entered.
        QCOMPARE(ui->text("weightField"), QStringLiteral("62.5"));
        ui->type("ftpField", QStringLiteral("270"));
        ui->click("saveAndUse");
        file = stored();
        // Still two riders: the draft kept the rider's id, so saving replaced the entry instead of
        // adding one.
        QCOMPARE(file.riders.size(), 2);
        QCOMPARE(file.riders[1].ftp, 270);

        // Unsaved edits go with another row; switching back to the first rider.
        ui->type("nameField", QStringLiteral("Not kept"));
        // Picking another row drops the draft without asking, so "Not kept" must not turn up in
        // the file after the next save.
        ui->click("rider0");
        QCOMPARE(ui->text("nameField"), QStringLiteral("Rider"));
        ui->click("saveAndUse");
        file = stored();
        QCOMPARE(file.active, first);
        QCOMPARE(file.riders[1].name, QStringLiteral("Ana Example"));

        // Two new riders with equal names are two riders.
        for (int i = 0; i < 2; ++i) {
            ui->click("newRider");
            ui->type("nameField", QStringLiteral("Twin"));
            ui->click("saveAndUse");
        }
        // The first rider, Ana and the two twins make four. Had riders been matched by name, the
        // second twin would have replaced the first and left three.
        QCOMPARE(stored().riders.size(), 4);
    }

    // During a ride only the active rider can be edited.
    void ridersDuringARide()
    {
        Rider other = Rider::makeDefault();
        other.name = QStringLiteral("Ben");
        // The second rider is added to the session after init() saved the file, so at this point
        // the file on disk doesn't hold him.
        session->lib.riders.append(other);
        // Stands for a ride in progress. It is set before the screen is made, so no announcement
        // is needed here.
        session->inPreview = false;
        ProfilesScreen &profiles = make<ProfilesScreen>();
        QVERIFY(ui->open(profilesSource, {{"profiles", QVariant::fromValue(&profiles)}}));
        ui->click("rider1");
        QCOMPARE(ui->text("nameField"), QStringLiteral("Ben"));
        QCOMPARE(status(), texts::finishToSwitch);
        QVERIFY(!canSave());
        ui->shoot(QStringLiteral("profiles-during-ride"));
        ui->click("rider0");
        // The first rider is the active one, and saving him switches nobody, so it stays allowed
        // during the ride.
        QVERIFY(canSave());
        ui->click("newRider");
        // The new rider's name is still empty, yet the message is about the ride: the ban on
        // switching comes before the profile rule.
        QCOMPARE(status(), texts::finishToSwitch);
        QVERIFY(!canSave());

        // The ride ends while the screen is open: switching is allowed again.
        ui->click("rider1");
        session->inPreview = true;
        // The flag alone doesn't tell the open screen anything; the announcement makes it look at
        // the session again and enable the button with no further click.
        session->announce();
        QVERIFY(canSave());
        ui->click("saveAndUse");
        QCOMPARE(stored().active, other.id);
    }

    void historyEmptyAndWithRides()
    {
        HistoryScreen &history = make<HistoryScreen>();
        QVERIFY(ui->open(historySource, {{"history", QVariant::fromValue(&history)}}));
        QVERIFY(ui->shown("historyEmpty"));
        QCOMPARE(ui->text("historySummary"), QStringLiteral("0 rides · 0.0 km"));
        QCOMPARE(ui->text("historyEmptyHint"), QStringLiteral("Finish a Bluetooth ride to save it here."));
        ui->shoot(QStringLiteral("history-empty"));

        // While saving is off a finished ride is not saved here: the hint says where its files go
        // instead, the folder the finish card names, and reads whole in the screen.
        session->savingOffLine = QStringLiteral("The library couldn’t be read, so saving is off.");
        session->announce();
        QTRY_VERIFY(ui->shown("historySavingOff"));
        // The expected path is built as absolute and with the platform's separators, the form in
        // which the hint shows it.
        QCOMPARE(ui->text("historyEmptyHint"), QStringLiteral("Finish a Bluetooth ride to keep its CSV and FIT files in ")
                                                   + QDir::toNativeSeparators(QFileInfo(folder.path()).absoluteFilePath())
                                                   + QStringLiteral("."));
        QVERIFY(ui->shown("historyEmptyHint"));
        // A long folder path must not make the hint wider than the window, where its ends would be
        // cut off.
        QVERIFY(ui->item("historyEmptyHint")->width() <= ui->window->width());
        ui->shoot(QStringLiteral("history-empty-saving-off"));
        session->savingOffLine.clear();
        session->announce();
        // With saving back on, the hint has to return to its first wording, so the screen can't
        // hold on to the folder text.
        QTRY_COMPARE(ui->text("historyEmptyHint"), QStringLiteral("Finish a Bluetooth ride to save it here."));

        const RideSummary older = savedRide(1500);
        // Saved second, so this is row 0 and the older ride is row 1; the numbers in the button
        // names below follow from that.
        RideSummary real = savedRide(900);
        real.title = QStringLiteral("Lunch ride");
        real.routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
        real.routeName = QStringLiteral("Harbour loop");
        // savedRide returned a copy, so the changed ride has to be put back over the first entry
        // or the list would show it without its title and route.
        session->lib.history.first() = real;
        session->announce();
        QTRY_VERIFY(ui->shown("historyList"));
        QVERIFY(!ui->shown("historyEmpty"));
        // Both rides run at a steady 8.5 m/s: 1500 s makes 12.75 km and 900 s makes 7.65 km, 20.4
        // km together.
        QCOMPARE(ui->text("historySummary"), QStringLiteral("2 rides · 20.4 km"));
        ui->shoot(QStringLiteral("history-rides"));

        // CSV reveals the sample log; Garmin builds the FIT file once and reveals it.
        QTRY_VERIFY(pm::test::findItem(ui->window->contentItem(), "csv1"));
        ui->click("csv1");
        QCOMPARE(session->revealed.last(), Library::samplesURL(older.id, folder.path()));
        // Rows repeat the inner name "garminButton", so the button is looked up inside one row's
        // own control.
        ui->click(ui->item("garmin1")->findChild<QQuickItem *>("garminButton"));
        const QString fit = ActivityFiles::fileName(older.id, RideExportKind::virtualRide);
        QCOMPARE(QFileInfo(session->revealed.last()).fileName(), fit);
        QVERIFY(QFileInfo(session->revealed.last()).size() > 0);

        // The Real Life ride: its route is gone, so the map file fails while the menu's
        // virtual entry still exports.
        ui->click(ui->item("garmin0")->findChild<QQuickItem *>("garminButton"));
        // The failed export is reported to the session once, and the screen stays usable for the
        // menu that follows.
        QCOMPARE(session->problems.size(), 1);
        ui->click(ui->item("garmin0")->findChild<QQuickItem *>("garminMenuButton"));
        QQuickItem *virtualEntry = nullptr;
        // The menu may need a moment to appear, so the search is repeated until it finds the
        // entry. The pointer is assigned inside the condition to keep the item that was found.
        QTRY_VERIFY((virtualEntry = pm::test::findItem(ui->root(), QStringLiteral("garminVirtual"))));
        QTRY_VERIFY(virtualEntry->isVisible());
        // The entries laid out, one under the other, before a click aims at one.
        QTRY_VERIFY(virtualEntry->y() > ui->popupItem(QStringLiteral("garminRoad"))->y());
        // Both entries are shown whole on the panel's colours.
        for (const QString &name : {QStringLiteral("garminRoad"), QStringLiteral("garminVirtual")}) {
            QQuickItem *entry = ui->popupItem(name);
            QVERIFY(entry);
            // An implicit width above the real width means that the label doesn't fit and would be
            // cut; the message then gives both numbers.
            QVERIFY2(entry->implicitWidth() <= entry->width(),
                     qPrintable(name + QStringLiteral(" %1 > %2").arg(entry->implicitWidth()).arg(entry->width())));
        }
        ui->shoot(QStringLiteral("history-garmin-menu"));
        ui->click(virtualEntry);
        QTRY_COMPARE(QFileInfo(session->revealed.last()).fileName(),
                     ActivityFiles::fileName(real.id, RideExportKind::virtualRide));

        // Only the request is checked: the fake session records the ride it was handed, which must
        // be the one in row 1.
        ui->click("strava1");
        QCOMPARE(session->strava.size(), 1);
        QCOMPARE(session->strava.first().id, older.id);
    }

    // The list makes a ride's row only once the row comes into view: a row made ahead, past the
    // list's edge, is made asynchronously, and one whose making is cancelled keeps the engine
    // from ever reporting its errors.
    void historyMakesNoRowAhead()
    {
        HistoryScreen &history = make<HistoryScreen>();
        constexpr int rides = 30;
        // Thirty rides are more than the 520-pixel window can show, so a list that makes rows on
        // demand has to leave some unmade.
        for (int i = 0; i < rides; ++i)
            savedRide(600 + i);
        session->announce();
        QVERIFY(ui->open(historySource, {{"history", QVariant::fromValue(&history)}}));
        QQuickItem *list = ui->item("historyList");
        QVERIFY(list);
        // A row counts as made once its CSV button can be found in the list.
        const auto row = [&](int i) { return pm::test::findItem(list, QStringLiteral("csv%1").arg(i)); };
        QTRY_VERIFY(row(0));
        // Rows made ahead are made asynchronously under an engine's incubation controller (without
        // one, as here, at once): the look comes once nothing is being made.
        if (QQmlIncubationController *incubation = qmlEngine(list)->incubationController())
            QTRY_COMPARE(incubation->incubatingObjectCount(), 0);
        const auto madeRows = [&] {
            QList<QQuickItem *> made;
            for (int i = 0; i < rides; ++i)
                if (QQuickItem *found = row(i))
                    made.append(found);
            return made;
        };
        for (QQuickItem *made : madeRows()) {
            // The row's top edge in the list's own coordinates. A row cut by the lower edge
            // passes, while one that starts at or below that edge was made too early.
            const qreal top = made->mapToItem(list, QPointF(0, 0)).y();
            QVERIFY2(top < list->height(), qPrintable(made->objectName() + QStringLiteral(" made at %1, under a list of %2").arg(top).arg(list->height())));
        }
        // Guards the loop above: if the list grew tall enough to hold all its rows, each would
        // pass the edge check although nothing was left unmade.
        QVERIFY(madeRows().size() < rides);
        // Scrolled to its end, the list makes the last ride's row.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // Being able to reach row 29 shows that the missing rows were merely put off. The scroll
        // call goes by name because ListView has no public C++ class.
        QTRY_VERIFY(row(rides - 1));
    }

    void finishDemoRide()
    {
        session->live = Ride::make(session->lib.riders.first(), RideWorld(RideWorld::Kind::blossom), 0, RideInput::demo,
                                   Mode::free, Workout{}, 1);
        // Made without savedRide, so this ride has neither a log on disk nor a place in the
        // history, and there is nothing to export.
        RideSummary result = test::summaryFor(test::steadySamples(1800, 8.9, 190), session->lib.active, 800000000);
        result.input = QStringLiteral("Demo");
        result.course = RideWorld(RideWorld::Kind::blossom);
        result.title = QStringLiteral("Free ride");
        FinishScreen &finish = make<FinishScreen>();
        // The result is handed over before the window opens, so the view has a ride to show from
        // its first moment.
        finish.setResult(result);
        QVERIFY(ui->open(finishSource, {{"finish", QVariant::fromValue(&finish)}}));
        QCOMPARE(ui->text("finishInput"), QStringLiteral("DEMO"));
        QCOMPARE(ui->text("finishOutcome"), texts::demoNotice);
        QVERIFY(!ui->shown("finishRelease"));
        // CSV, Garmin and Strava all start from a recorded ride, so a demo ride must offer none of
        // them.
        QVERIFY(!ui->shown("finishStrava") && !ui->shown("finishCsv") && !ui->shown("finishGarmin"));
        QVERIFY(ui->shown("finishCareer"));
        ui->shoot(QStringLiteral("finish-demo"));
        ui->click("finishCareer");
        ui->click("finishNewRide");
        QCOMPARE(session->careers, 1);
        QCOMPARE(session->newRides, 1);
    }

    void finishBluetoothRideExportsToGarmin()
    {
        // Set below the 265 W estimate used further down, so that there is a different FTP to
        // offer.
        session->lib.riders.first().ftp = 250;
        session->live = Ride::make(session->lib.riders.first(), RideWorld(RideWorld::Kind::alpine), 0,
                                   RideInput::bluetooth, Mode::ramp, Workout{}, 1);
        session->releaseState = {false, true, QString()};
        RideSummary result = savedRide(1260);
        result.ftp = 265;
        result.bestSprint = 13.84;
        // The FTP and sprint were added to the returned copy, so the history entry is replaced to
        // match the result on the finish screen.
        session->lib.history.first() = result;
        FinishScreen &finish = make<FinishScreen>();
        finish.setResult(result);
        QVERIFY(ui->open(finishSource, {{"finish", QVariant::fromValue(&finish)}}));
        QCOMPARE(ui->text("finishInput"), QStringLiteral("BLUETOOTH"));
        QCOMPARE(ui->text("finishReleaseText"), texts::resetAcknowledged);
        QCOMPARE(ui->text("finishEstimate"), QStringLiteral("Estimated FTP   265 W"));
        QCOMPARE(ui->text("useFTP"), texts::useThisFTP);
        QVERIFY(ui->shown("finishStrava") && ui->shown("finishCsv") && ui->shown("finishGarmin"));
        ui->shoot(QStringLiteral("finish-bluetooth"));

        ui->click("useFTP");
        QCOMPARE(session->ftpApplies, 1);
        // The test plays the application's part: it stores the new FTP itself and announces it.
        // With the rider at 265 W, equal to the estimate, the button reads as applied and can't be
        // pressed again.
        session->lib.riders.first().ftp = 265;
        session->announce();
        QCOMPARE(ui->text("useFTP"), texts::applied);
        QVERIFY(!ui->item("useFTP")->isEnabled());

        // The first export builds the FIT file from the sample log; the second reuses it.
        const QString fit = ActivityFiles{folder.path(), {}}.path(result.id, RideExportKind::virtualRide);
        // The file must not exist yet, or its presence after the click would not prove that the
        // click built it.
        QVERIFY(!QFileInfo::exists(fit));
        ui->click(ui->item("finishGarmin")->findChild<QQuickItem *>("garminButton"));
        QCOMPARE(session->revealed, QStringList{fit});
        const QDateTime written = QFileInfo(fit).lastModified();
        QVERIFY(QFileInfo(fit).size() > 0);
        ui->click(ui->item("finishGarmin")->findChild<QQuickItem *>("garminButton"));
        QCOMPARE(session->revealed, (QStringList{fit, fit}));
        // Writing the file again would normally give it a later time, so an unchanged one shows
        // that the second click reused it.
        QCOMPARE(QFileInfo(fit).lastModified(), written);
        ui->click("finishCsv");
        QCOMPARE(session->revealed.last(), Library::samplesURL(result.id, folder.path()));

        // The release line follows the devices.
        session->releaseState = {true, false, QString()};
        session->announce();
        // The line was right when the window opened; now it has to change under an open window,
        // with only an announcement to prompt it.
        QCOMPARE(ui->text("finishReleaseText"), texts::waitingRelease);
    }
};

// These tests open windows, so they need a GUI application, unlike the in-memory library tests.
QTEST_MAIN(TestLibraryQuick)
#include "tst_library_quick.moc"
