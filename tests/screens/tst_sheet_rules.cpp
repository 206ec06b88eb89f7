/*
 * Checks the rules behind the setup sheets without drawing a window: number fields and their
 * ranges, the speed preview, the power breakdown of a ride, the traffic prompt, the world cards
 * and the shortcuts. Most tests pass plain values to a function and compare the numbers or the
 * exact display text. The speed tests share one fixed model, which the breakdown tests place
 * inside a ride. Tests of objects that act on a session use a fake one, which records saves and
 * panel changes for the test to read back.
 */
#include "FakeSheetSession.h"

#include "screens/SetupShortcuts.h"
#include "screens/SheetTexts.h"
#include "screens/SpeedBreakdown.h"
#include "screens/SpeedDraft.h"
#include "screens/SpeedSetup.h"
#include "screens/TrafficScreen.h"
#include "screens/WorldPicker.h"
#include "support/RowSignals.h"

#include <QTest>

#include <cmath>

using namespace pm;
using namespace pm::screens;

namespace {

// An efficiency below 1 also switches the meter to the crank, where drivetrain loss lies between
// the measured power and the wheel. At the default of 1.0 the meter is at the hub. The two must
// agree, since the power note is checked for both cases.
SpeedModel testModel(double efficiency = 1.0)
{
    SpeedModel m;
    m.mass = 85;
    m.cda = 0.32;
    m.crr = 0.004;
    m.efficiency = efficiency;
    m.meter = efficiency < 1 ? SpeedSettings::PowerMeter::crank : SpeedSettings::PowerMeter::hub;
    return m;
}

Ride testRide()
{
    Ride r = Ride::make(Rider::makeDefault(), RideWorld(RideWorld::Kind::dunes), 0, RideInput::bluetooth, Mode::free,
                        Workout{}, 3);
    // Replaces the physics that came with the default rider, so the 85.00 kg and CdA 0.320
    // expected in the breakdown texts depend on testModel() alone.
    r.physics = testModel();
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. A failed check returns from the slot at once, so later lines may rely on earlier checks,
// for example before dereferencing an optional. The class has no fields, so tests share nothing
// through it.
class TestSheetRules : public QObject
{
    Q_OBJECT

private slots:
    void parseNumber_data()
    {
        // Three outcomes are kept apart: a blank field is absent, unreadable text is NaN, and the
        // rest is a number. The value column is filler unless kind is 2.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // 0 absent, 1 NaN, 2 value
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0 << 0.0;
        QTest::newRow("blank") << "  \t" << 0 << 0.0;
        QTest::newRow("comma") << "8,5" << 2 << 8.5;
        QTest::newRow("point") << " 8.5 " << 2 << 8.5;
        QTest::newRow("unit") << "8.5 kg" << 1 << 0.0;
        // A minus sign makes the text unreadable, so a negative entry gives NaN and not a number
        // below the range.
        QTest::newRow("negative") << "-5" << 1 << 0.0;
        QTest::newRow("exponent") << "1e3" << 1 << 0.0;
        QTest::newRow("two points") << "1.2.3" << 1 << 0.0;
        QTest::newRow("lone point") << "." << 1 << 0.0;
        QTest::newRow("leading point") << ".5" << 2 << 0.5;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        const auto parsed = SpeedDraft::parseNumber(text);
        // NaN counts as a present value here. That is how a wrong entry differs from an empty one,
        // and it makes the dereferences below valid for kinds 1 and 2.
        QCOMPARE(parsed.has_value(), kind != 0);
        if (kind == 1)
            QVERIFY(std::isnan(*parsed));
        if (kind == 2)
            QCOMPARE(*parsed, value);
    }

    // The field text of a stored value in an English and a German locale, read back as typed.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("whole") << 9.0 << "9" << "9";
        QTest::newRow("small") << 0.0045 << "0.0045" << "0,0045";
        QTest::newRow("seven digits") << 8.1234567 << "8.123457" << "8,123457";
        // No grouping mark is written. The usual German form 1.234,5 would put two separators in
        // the field, while the parser takes text with one.
        QTest::newRow("thousands") << 1234.5 << "1234.5" << "1234,5";
    }
    void numberText()
    {
        QFETCH(double, value);
        const QLocale english(QLocale::English, QLocale::UnitedStates), german(QLocale::German, QLocale::Germany);
        QTEST(SpeedDraft::numberText(value, english), "english");
        QTEST(SpeedDraft::numberText(value, german), "german");
        // An absent value becomes an empty field, the counterpart of parseNumber() reading an
        // empty field as absent.
        QCOMPARE(SpeedDraft::numberText(std::nullopt, german), QString());
        const double back = *SpeedDraft::parseNumber(SpeedDraft::numberText(value, german));
        // The text keeps at most six decimals, so the trip back gives the rounded value: 8.1234567
        // is written as 8,123457 and read as 8.123457.
        QCOMPARE(back, std::round(value * 1e6) / 1e6);
        QCOMPARE(*SpeedDraft::parseNumber(SpeedDraft::numberText(value, english)), back);
    }

    void draftFromStoredSettingsInTheDefaultLocale()
    {
        // The default locale belongs to the whole process, and SpeedDraft::of() takes no locale
        // argument, so the German default must be in place before the call.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SpeedSettings s;
        s.bikeKg = 9;
        s.cda = 0.2875;
        s.crr = 0.0045123456;
        const SpeedDraft d = SpeedDraft::of(s);
        // Set before the checks, because a failed check leaves the function and would otherwise
        // leave German as the default for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(d.bike, QStringLiteral("9"));
        QCOMPARE(d.area, QStringLiteral("0,2875"));
        QCOMPARE(d.rolling, QStringLiteral("0,004512"));
        // The comma text is still read correctly with an English default. The stored 0.0045123456
        // comes back as 0.004512, since the draft holds the shortened text.
        QCOMPARE(*d.settings().crr, 0.004512);
        QCOMPARE(SpeedDraft::of(std::nullopt), SpeedDraft{});
    }

    void problem_data()
    {
        QTest::addColumn<QString>("bike");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("rolling");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << "" << "" << "" << "";
        // The limits themselves are allowed: 4 to 60 for the bike, 0.12 to 1.20 for the area and
        // 0.001 to 0.080 for rolling. The rows further down step just outside some of them.
        QTest::newRow("lower bounds") << "4" << "0.12" << "0.001" << "";
        QTest::newRow("upper bounds") << "60" << "1,20" << "0.080" << "";
        QTest::newRow("bike 60.01") << "60.01" << "" << "" << speedsettingstext::bikeRange;
        QTest::newRow("bike text") << "8.5 kg" << "" << "" << speedsettingstext::bikeRange;
        QTest::newRow("area 0.119") << "" << "0.119" << "" << speedsettingstext::cdaRange;
        QTest::newRow("crr 0.0009") << "" << "" << "0.0009" << speedsettingstext::crrRange;
        // With several wrong fields a single message appears, chosen in the order bike, area,
        // rolling.
        QTest::newRow("area and crr bad") << "" << "2" << "1" << speedsettingstext::cdaRange;
        QTest::newRow("all bad") << "1" << "2" << "1" << speedsettingstext::bikeRange;
    }
    void problem()
    {
        SpeedDraft d;
        QFETCH(QString, bike);
        QFETCH(QString, area);
        QFETCH(QString, rolling);
        QFETCH(QString, message);
        d.bike = bike;
        d.area = area;
        d.rolling = rolling;
        QCOMPARE(d.problem().value_or(QString()), message);
        // settings() can be called on a wrong draft too; the result then reports itself invalid.
        // Both checks must agree, so a field without a message never yields invalid settings in
        // these rows.
        QCOMPARE(d.settings().isValid(), message.isEmpty());
    }

    // Reference speeds from a separate implementation of the same still-air balance.
    void steadySpeed_data()
    {
        QTest::addColumn<double>("watts");
        QTest::addColumn<double>("grade");
        QTest::addColumn<double>("efficiency");
        QTest::addColumn<QString>("speed");
        QTest::newRow("200 W flat") << 200.0 << 0.0 << 1.0 << "34.1 km/h";
        QTest::newRow("200 W down") << 200.0 << -5.0 << 1.0 << "57.8 km/h";
        QTest::newRow("200 W up 5") << 200.0 << 5.0 << 1.0 << "14.9 km/h";
        QTest::newRow("200 W up 10") << 200.0 << 10.0 << 1.0 << "8.2 km/h";
        QTest::newRow("coasting flat") << 0.0 << 0.0 << 1.0 << "0.0 km/h";
        QTest::newRow("coasting down") << 0.0 << -5.0 << 1.0 << "50.2 km/h";
        QTest::newRow("800 W flat") << 800.0 << 0.0 << 1.0 << "56.2 km/h";
        // The crank row loses 2.5% on the way to the wheel: 800 W becomes 780 W, and the speed
        // drops from 56.2 to 55.7 km/h.
        QTest::newRow("800 W crank") << 800.0 << 0.0 << 0.975 << "55.7 km/h";
        QTest::newRow("50 W up 10") << 50.0 << 10.0 << 1.0 << "2.1 km/h";
        // On a 60% grade the slope pulls back with about 430 N. Power alone would still allow
        // roughly 2.5 km/h, but the tyre cannot pass on that much force, so the expected speed is
        // zero.
        QTest::newRow("beyond traction") << 300.0 << 60.0 << 1.0 << "0.0 km/h";
    }
    void steadySpeed()
    {
        QFETCH(double, watts);
        QFETCH(double, grade);
        QFETCH(double, efficiency);
        // The full qualification is needed because this slot has the same name and would hide the
        // free function.
        QTEST(QString::asprintf("%.1f km/h", pm::screens::steadySpeed(testModel(efficiency), watts, grade)), "speed");
    }

    void previewRowsScaleToTheDescent()
    {
        const auto rows = previewGrades(testModel(), 200);
        QCOMPARE(rows.size(), 4);
        // The label uses the typographic minus sign, unlike powerText(), which writes a plain
        // hyphen.
        QCOMPARE(rows[0].label, QStringLiteral("−5%"));
        QCOMPARE(rows[0].fraction, 1.0);
        QCOMPARE(rows[1].speedText, QStringLiteral("34.1 km/h"));
        // Bars are measured against the descent in the first row, so that one is full. The flat
        // row would be about 34.1 / 57.8 = 0.59.
        QCOMPARE(rows[3].fraction, rows[3].speed / rows[0].speed);
        QCOMPARE(powerNote(testModel(0.98)), QStringLiteral("Pedal power includes 2.0% drivetrain loss."));
        QCOMPARE(powerNote(testModel(0.975)), QStringLiteral("Pedal power includes 2.5% drivetrain loss."));
        QCOMPARE(powerNote(testModel()), sheettext::hubNote);
        QCOMPARE(previewTotal(testModel()), QStringLiteral("85.00 kg total  ·  Hoods"));
    }

    void speedSetupSavesAndLeaves()
    {
        test::FakeSheetSession session;
        SpeedSetup setup(&session);
        QCOMPARE(setup.draft(), SpeedDraft{});
        QCOMPARE(setup.wattsText(), QStringLiteral("200 W"));
        // The preview's grades change in place with the power; a wrong field takes them away.
        test::RowSignals grades(*setup.grades());
        QVERIFY(setup.grades()->count() > 0);
        // The labels are kept from before the change, to show that new power alters the speeds
        // while the rows stay the same.
        const QVariantList labels = grades.column("label");
        setup.setWatts(333);
        QCOMPARE(setup.wattsText(), QStringLiteral("335 W"));
        QCOMPARE(grades.column("label"), labels);
        const QStringList seen = grades.take();
        QVERIFY(!seen.isEmpty());
        for (const QString &line : seen)
            QVERIFY2(line.startsWith("change "), qPrintable(line));
        // Too much power is limited to 800 W, not refused.
        setup.setWatts(5000);
        QCOMPARE(setup.watts(), 800.0);
        // Takes out the signals from the last power change, so the later check for a reset sees
        // just those caused by the field edits.
        grades.take();
        setup.setBike(QStringLiteral("9"));
        setup.setArea(QStringLiteral("2"));
        QVERIFY(setup.hasProblem());
        QCOMPARE(setup.grades()->count(), 0);
        QVERIFY(!grades.take().contains("reset"));
        // The area of 2 is above 1.20, so save() must not reach the session even though the bike
        // weight is fine.
        setup.save();
        QVERIFY(session.saved.isEmpty());
        setup.setArea(QString());
        // Now the draft is valid but the session refuses it. The sheet must stay open, so no panel
        // change may be recorded.
        session.acceptSave = false;
        setup.save();
        QVERIFY(session.panels.isEmpty());
        session.acceptSave = true;
        setup.save();
        QCOMPARE(session.saved.size(), 1);
        QCOMPARE(session.saved.first().bikeKg, 9.0);
        // The emptied area field is saved as absent, not as zero.
        QVERIFY(!session.saved.first().cda);
        QCOMPARE(session.panels, QStringList{QStringLiteral("set:Ride setup")});
        setup.resetToDefaults();
        QCOMPARE(setup.draft(), SpeedDraft{});
        // Resetting clears the draft only. The rider's stored 9 kg remains, as nothing has been
        // saved since.
        QCOMPARE(session.lib.riders.first().speedSettings->bikeKg, 9.0);
    }

    void breakdown_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("watts");
        QTest::addColumn<int>("assistance");
        QTest::addColumn<double>("brake");
        QTest::addColumn<double>("grade"); // course position chosen for it: flat or not
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("line");
        // The slope row is missing from this list because its label carries text that varies;
        // breakdown() drops it before comparing.
        const QStringList four{"Power at wheel", "Air drag", "Tyres & bearings"};
        QTest::newRow("riding") << 9.0 << 220 << 0 << 0.0 << 0.0 << QStringList{four + QStringList{"Net power"}} << "";
        QTest::newRow("standstill") << 0.0 << 400 << 0 << 0.0 << 0.0 << QStringList{four + QStringList{"Net power"}} << "";
        QTest::newRow("braking") << 12.0 << 150 << 0 << 80.0 << 0.0
                                 << QStringList{four + QStringList{"Corner braking", "Net power"}} << "";
        // A brake power of 0.5 W is too small to get its own row, yet it still counts in the net
        // power.
        QTest::newRow("braking 0.5") << 12.0 << 150 << 0 << 0.5 << 0.0 << QStringList{four + QStringList{"Net power"}} << "";
        QTest::newRow("drafting") << 11.0 << 200 << 1 << 0.0 << 0.0 << QStringList{four + QStringList{"Net power"}}
                                  << sheettext::drafting;
        // The net power row is absent in this mode. The solo speed in the line is the ride's 11.0
        // m/s times 3.6, which is 39.6 km/h.
        QTest::newRow("band") << 11.0 << 200 << 2 << 0.0 << 0.0 << four << "Stay together · solo 39.6 km/h";
    }
    void breakdown()
    {
        QFETCH(double, speed);
        QFETCH(int, watts);
        QFETCH(int, assistance);
        QFETCH(double, brake);
        QFETCH(QStringList, labels);
        Ride r = testRide();
        r.speed = speed;
        r.watts = watts;
        r.assistance = Ride::Assistance(assistance);
        r.brakeWatts = brake;
        const Breakdown b = speedBreakdown(r);
        QStringList shown;
        // The slope label becomes an empty string here, and the removal below takes it out.
        for (const BreakdownRow &row : b.rows)
            shown << (row.label.startsWith(QStringLiteral("Slope  ")) ? QString() : row.label);
        shown.removeAll(QString());
        QCOMPARE(shown, labels);
        QTEST(b.assistance, "line");
        QVERIFY(b.wind.isEmpty());
        // The rows add up to the net power, braking included even while its row is hidden.
        double sum = 0;
        // Net power is the result and braking is subtracted separately, so both are left out of
        // the sum. That way one formula serves whether the braking row is shown or hidden: with 80
        // W of braking, the sum less 80 must equal the net.
        for (const BreakdownRow &row : b.rows) {
            if (row.label != sheettext::netPower && row.label != sheettext::cornerBraking)
                sum += row.value;
        }
        QVERIFY(std::abs(sum - brake - b.net) < 1e-9);
        // Power is force times speed, so at standstill even 400 W from the rider shows as 0 W in
        // each row.
        if (speed == 0) {
            for (const BreakdownRow &row : b.rows)
                QCOMPARE(row.text, QStringLiteral("0 W"));
        }
    }

    void breakdownTexts()
    {
        QCOMPARE(powerText(-12.4), QStringLiteral("-12 W"));
        // Below half a watt either way the text is a bare zero without a sign; from 0.5 on the
        // sign appears, even when the number rounds to 0.
        QCOMPARE(powerText(0.49), QStringLiteral("0 W"));
        QCOMPARE(powerText(-0.49), QStringLiteral("0 W"));
        QCOMPARE(powerText(3.5), QStringLiteral("+4 W"));
        // As "%+.0f W" writes them: halves to the even whole watt, the sign of a loss kept.
        QCOMPARE(powerText(-0.5), QStringLiteral("-0 W"));
        QCOMPARE(powerText(0.5), QStringLiteral("+0 W"));
        QCOMPARE(powerText(2.5), QStringLiteral("+2 W"));

        // At 1 m/s, 2000 W would need 2000 N at the wheel, more than twice the weight of 85 kg, so
        // grip sets the limit. This speed also makes a force in newtons and its power in watts the
        // same number, which allows the direct comparison with the traction force.
        Ride r = testRide();
        r.speed = 1;
        r.watts = 2000;
        const Breakdown b = speedBreakdown(r);
        const auto f = r.forces(r.routeOffset + r.distance, false);
        QCOMPARE(b.rows[0].value, f.traction); // traction-limited, not the rider's power
        QVERIFY(b.rows[0].mint);
        QCOMPARE(b.speed, QStringLiteral("3.6 km/h"));
        QCOMPARE(b.constants, QStringLiteral("85.00 kg  ·  Hoods  ·  Paved"));
        QVERIFY(b.physics.startsWith(QStringLiteral("CdA 0.320 m²  ·  Crr 0.0040  ·  ")));

        // The weather needs a value before its fields can be set through the arrow. Rides without
        // weather have an empty wind line, as breakdown() checks.
        r.weather = RideWeather{};
        r.weather->wind = 3;
        r.weather->pressure = 1013;
        r.weather->temperature = 15;
        QVERIFY(speedBreakdown(r).wind.startsWith(QStringLiteral("At rider height · ")));
    }

    void promptWindow_data()
    {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<bool>("traffic");
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("reportedAt"); // < 0: not reported
        QTest::addColumn<int>("face");
        const int none = int(PromptFace::None), prompt = int(PromptFace::Prompt), done = int(PromptFace::Confirmation);
        // The prompt is open from 3.2 up to but not including 15.2 seconds of the pass.
        QTest::newRow("too early") << true << true << 3.19 << -1.0 << none;
        QTest::newRow("opens") << true << true << 3.2 << -1.0 << prompt;
        QTest::newRow("last moment") << true << true << 15.19 << -1.0 << prompt;
        QTest::newRow("closed") << true << true << 15.2 << -1.0 << none;
        // A report replaces the prompt at once. The confirmation lasts 2.5 seconds, so one made at
        // 3.2 ends at 5.7, and the prompt does not return although its own window is still open.
        QTest::newRow("reported") << true << true << 3.2 << 3.2 << done;
        QTest::newRow("confirmation ends") << true << true << 5.69 << 3.2 << done;
        QTest::newRow("after confirmation") << true << true << 5.7 << 3.2 << none;
        QTest::newRow("paused or sheet") << false << true << 5.0 << -1.0 << none;
        QTest::newRow("traffic off") << true << false << 5.0 << -1.0 << none;
    }
    void promptWindow()
    {
        QFETCH(bool, showing);
        QFETCH(bool, traffic);
        QFETCH(double, age);
        QFETCH(double, reportedAt);
        TrafficPass pass;
        pass.age = age;
        // The negative marker in the table leaves the report time unset, rather than passing a
        // negative time on.
        if (reportedAt >= 0)
            pass.reportedAt = reportedAt;
        QTEST(int(promptFace({showing, traffic, pass})), "face");
        // Without a pass there is nothing to show, whatever the other two flags say.
        QCOMPARE(int(promptFace({showing, traffic, std::nullopt})), int(PromptFace::None));
    }

    void trafficTexts()
    {
        QCOMPARE(promptFraction(3.2), 1.0);
        // The fraction is the part of the 12 second window still left: at 9.2 it is (15.2 - 9.2) /
        // 12 = 0.5.
        QCOMPARE(promptFraction(9.2), 0.5);
        QCOMPARE(promptFraction(15.2), 0.0);
        QCOMPARE(rewardText(true), QStringLiteral("+5 demo XP"));
        QCOMPARE(rewardText(false), QStringLiteral("+5 XP"));
        QCOMPARE(caseText(2), QStringLiteral("RV Polizei  ·  #2"));
        // Both flags must be set for this text; either one alone gives the usual interval and
        // reward.
        QCOMPARE(trafficChip(true, true), QStringLiteral("3D only"));
        QCOMPARE(trafficChip(false, true), QStringLiteral("2–4 min  ·  +5 XP"));
        QCOMPARE(trafficChip(true, false), QStringLiteral("2–4 min  ·  +5 XP"));
        QCOMPARE(trafficHelp(), QStringLiteral("Cars honk and cut in every 2–4 minutes. Click Anzeigen or press A for 5 XP "
                                               "per car. Fictional reports only. Toggle with T."));
    }

    void worldCardsShortestFirst()
    {
        const auto cards = worldCards();
        QStringList names;
        for (const WorldCard &c : cards)
            names << c.name;
        QCOMPARE(names, (QStringList{"Suncrest Dunes", "Blossom Valley", "Vuraz Coast", "Midnight Circuit", "Glacier Fjord",
                                     "Copper Canyon", "Ember Ridge", "Alpine Divide"}));
        QCOMPARE(cards.last().kilometres, 24);
        // The ascent figure between the checked start and end of the text is left open.
        QVERIFY(cards.last().accessibility.startsWith(QStringLiteral("Alpine Divide, 24 kilometers, ")));
        QVERIFY(cards.last().accessibility.endsWith(QStringLiteral(" meters ascent")));
        const RideWorld dunes(RideWorld::Kind::dunes), ember(RideWorld::Kind::ember);
        // The flag picks between the two worlds: true gives the first, false the second.
        QCOMPARE(currentWorld(true, dunes, ember)->rawValue(), dunes.rawValue());
        QCOMPARE(currentWorld(false, dunes, ember)->rawValue(), ember.rawValue());
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("inRide");
        // The prefix tells which kind of panel call the session received, open or set, so a
        // shortcut that reaches the right panel by the other call fails.
        QTest::addColumn<QString>("panel"); // empty: disabled
        QTest::newRow("real life") << "realLife" << false << "open:Real Life";
        // Choosing a world is blocked during a ride, while devices, the speed model and the
        // workout builder stay available.
        QTest::newRow("real life in ride") << "realLife" << true << "";
        QTest::newRow("world card") << "worldCard" << false << "open:Worlds";
        QTest::newRow("world card in ride") << "worldCard" << true << "";
        QTest::newRow("worlds") << "worlds" << false << "open:Worlds";
        QTest::newRow("worlds in ride") << "worlds" << true << "";
        QTest::newRow("devices in ride") << "devices" << true << "open:Devices";
        QTest::newRow("speed in ride") << "speed" << true << "set:Speed model";
        QTest::newRow("new workout") << "newWorkout" << false << "set:Builder";
        QTest::newRow("new workout in ride") << "newWorkout" << true << "set:Builder";
    }
    void shortcuts()
    {
        QFETCH(QString, control);
        QFETCH(bool, inRide);
        QFETCH(QString, panel);
        test::FakeSheetSession session;
        session.inPreview = !inRide;
        SetupShortcuts shortcuts(&session);
        QCOMPARE(shortcuts.enabled(control), !panel.isEmpty());
        // Triggered even when disabled: the shortcut itself must then do nothing, without relying
        // on the caller to ask enabled() first.
        shortcuts.trigger(control);
        QCOMPARE(session.panels, panel.isEmpty() ? QStringList{} : QStringList{panel});
    }
};

// Runs with a core application and no GUI one, so tests added here must not create windows or
// items that need it.
QTEST_GUILESS_MAIN(TestSheetRules)
#include "tst_sheet_rules.moc"
