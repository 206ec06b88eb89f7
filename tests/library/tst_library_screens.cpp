/*
 * Checks the texts, flags and rows that the library screens show: body entry messages, rider
 * profile status, the finish card, the trainer release line and the ride history. Apart from the
 * history model test, which edits the library of a fake session and then announces the change, the
 * tests hand plain values to a function or small struct and compare what comes back. The ride()
 * helper supplies the summaries that the finish and history tests start from. Formatted numbers
 * are compared with literal strings, so a change in rounding, separator or spacing shows up here.
 */
#include "FakeLibrarySession.h"
#include "LibraryTestData.h"

#include "library/FinishScreen.h"
#include "library/HistoryScreen.h"
#include "library/LibraryTexts.h"
#include "library/ProfilesScreen.h"
#include "reallife/RealTrack.h"
#include "support/ModelTesters.h"
#include "ride/BodyDraft.h"

#include <QTest>
#include <QTimeZone>

using namespace pm;
using namespace pm::library;

namespace {

// Builds a summary whose fixed parts the expectations below repeat: the title "Free ride", 187 W
// and the dunes course, shown as "Suncrest Dunes". Peak power and work are left at their defaults,
// which is why the finish tiles expect "0 W" and "0 kJ".
RideSummary ride(double metres, std::int64_t seconds, const QUuid &rider)
{
    RideSummary r;
    // A new id for each summary keeps two rides with equal figures apart, and the sample log path
    // is looked up by it.
    r.id = QUuid::createUuid();
    r.riderID = rider;
    r.title = QStringLiteral("Free ride");
    r.distance = metres;
    r.duration = seconds;
    r.average = 187;
    r.input = QStringLiteral("Bluetooth");
    r.course = RideWorld(RideWorld::Kind::dunes);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test; a slot named like another plus _data fills a table,
// and its partner then runs once per row. The column names and types given in addColumn must match
// the QFETCH and QTEST calls of the partner, or the row fails at run time.
class TestLibraryScreens : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a draft as typed, with the message it must produce; an empty message stands for
    // a draft that is accepted. The rows mostly change one thing from a valid draft, so a failure
    // points at a single rule.
    void bodyDraftMessages_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("sex"); // -1 none
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");
        // The enums travel through the table as ints, which lets -1 in the sex column mean that no
        // sex was chosen.
        const int prop = int(BodyProfile::Source::Proportions), est = int(BodyProfile::Source::Estimate),
                  ent = int(BodyProfile::Source::Entered), male = int(BodyProfile::Sex::male);
        QTest::newRow("valid") << "72.5" << "178" << prop << "" << -1 << "" << "";
        QTest::newRow("comma weight") << "72,5" << "178" << prop << "" << -1 << "" << "";
        // Spaces around the weight are ignored, and a comma counts as the decimal point. The
        // height is stricter: " 178" and "178.0" are both refused further down.
        QTest::newRow("spaces around") << " 72.5 " << "178" << prop << "" << -1 << "" << "";
        QTest::newRow("unit") << "72.5kg" << "178" << prop << "" << -1 << "" << ridertext::weightRange;
        QTest::newRow("two points") << "72.5.1" << "178" << prop << "" << -1 << "" << ridertext::weightRange;
        QTest::newRow("empty weight") << "" << "178" << prop << "" << -1 << "" << ridertext::weightRange;
        // With 24.9 and 250.1 refused and 25 accepted below, the rows hold the weight to the range
        // that Rider validation also uses.
        QTest::newRow("24.9") << "24.9" << "178" << prop << "" << -1 << "" << ridertext::weightRange;
        QTest::newRow("250.1") << "250.1" << "178" << prop << "" << -1 << "" << ridertext::weightRange;
        // Puts two limits in one draft: the lowest weight, 25, with the greatest height, 225.
        QTest::newRow("25 and 250") << "25" << "225" << prop << "" << -1 << "" << "";
        QTest::newRow("height 178.0") << "72" << "178.0" << prop << "" << -1 << "" << ridertext::heightRange;
        QTest::newRow("height space") << "72" << " 178" << prop << "" << -1 << "" << ridertext::heightRange;
        QTest::newRow("height 119") << "72" << "119" << prop << "" << -1 << "" << ridertext::heightRange;
        // With both fields wrong the weight message is the one reported, so the weight has to be
        // checked before the height.
        QTest::newRow("both wrong") << "" << "119" << prop << "" << -1 << "" << ridertext::weightRange;
        // An estimate needs an age of at least 18 and a sex; 17 with a sex, or 40 without one,
        // gives the same inputs message.
        QTest::newRow("age 17") << "75" << "180" << est << "17" << male << "" << bodytext::estimateInputs;
        QTest::newRow("no sex") << "75" << "180" << est << "40" << -1 << "" << bodytext::estimateInputs;
        // Every input is acceptable on its own here; it is the resulting estimate that falls out
        // of range. The next row differs only in weight, 75 instead of 140, and passes.
        QTest::newRow("estimate out") << "140" << "180" << est << "40" << male << "" << bodytext::estimateRange;
        QTest::newRow("estimate ok") << "75" << "180" << est << "40" << male << "" << "";
        QTest::newRow("entered 12,5") << "75" << "180" << ent << "" << -1 << "12,5" << "";
        QTest::newRow("entered 80") << "75" << "180" << ent << "" << -1 << "80" << ridertext::bodyFatRange;
        // An empty percentage is an error only when the source is Entered; the proportions rows
        // leave it empty too and are valid.
        QTest::newRow("entered empty") << "75" << "180" << ent << "" << -1 << "" << ridertext::bodyFatRange;
    }
    // Ties the two entry points of the draft together: apply() must return true exactly when
    // validationMessage() has nothing to report, so the screen can rely on either.
    void bodyDraftMessages()
    {
        QFETCH(QString, weight);
        QFETCH(QString, height);
        QFETCH(int, source);
        QFETCH(QString, age);
        QFETCH(int, sex);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        BodyDraft d;
        d.weight = weight;
        d.height = height;
        d.source = BodyProfile::Source(source);
        d.age = age;
        if (sex >= 0)
            d.sex = BodyProfile::Sex(sex);
        d.percent = percent;
        // value_or turns "no message" into an empty string, which is how the table writes a valid
        // draft.
        QCOMPARE(d.validationMessage().value_or(QString()), message);
        Rider r = Rider::makeDefault();
        const Rider before = r;
        QCOMPARE(d.apply(r), message.isEmpty());
        // A refused draft must leave the rider as it was. A partial write, say of a good weight
        // before a bad height is noticed, would fail here.
        if (!message.isEmpty())
            QCOMPARE(r, before);
    }

    // The readout names its source, and is empty when there is no valid figure to show: 80 is out
    // of range, and proportions give no percentage at all.
    void bodyFatReadout_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("readout");
        const int est = int(BodyProfile::Source::Estimate), ent = int(BodyProfile::Source::Entered);
        // Both estimate rows use 180 cm, 75 kg and 40 years from the test body, so sex alone
        // accounts for 21 against 32 percent.
        QTest::newRow("male estimate") << est << int(BodyProfile::Sex::male) << "" << "≈ 21% estimated";
        QTest::newRow("female estimate") << est << int(BodyProfile::Sex::female) << "" << "≈ 32% estimated";
        QTest::newRow("entered") << ent << -1 << "12,5" << "12.5% entered";
        QTest::newRow("entered 80") << ent << -1 << "80" << "";
        QTest::newRow("proportions") << int(BodyProfile::Source::Proportions) << -1 << "" << "";
    }
    void bodyFatReadout()
    {
        QFETCH(int, source);
        QFETCH(int, sex);
        QFETCH(QString, percent);
        BodyDraft d;
        d.height = QStringLiteral("180");
        d.weight = QStringLiteral("75");
        d.age = QStringLiteral("40");
        d.source = BodyProfile::Source(source);
        if (sex >= 0)
            d.sex = BodyProfile::Sex(sex);
        d.percent = percent;
        // The locale is fixed to English so that the typed "12,5" must come back as "12.5%
        // entered" whatever the machine's own settings are.
        QTEST(d.readout(QLocale(QLocale::English)), "readout");
    }

    // Fills in age, sex and percentage without choosing a source that uses them, then checks that
    // apply() stores none of the three. Otherwise values left over from another source would end
    // up in the saved profile.
    void bodyDraftApplyKeepsOnlyUsedFields()
    {
        BodyDraft d;
        d.weight = QStringLiteral("72,5");
        d.age = QStringLiteral("40");
        d.percent = QStringLiteral("12");
        d.sex = BodyProfile::Sex::female;
        Rider r = Rider::makeDefault();
        QVERIFY(d.apply(r));
        QCOMPARE(r.weight, 72.5);
        QVERIFY(r.bodyProfile);
        QVERIFY(!r.bodyProfile->age && !r.bodyProfile->sex && !r.bodyProfile->percent);
        // init() goes the other way, from number to editable text in the reader's locale: 75.0 has
        // no decimals to show, and 72.456 is rounded to two, giving "72,46" in German.
        QCOMPARE(BodyDraft::init(Rider::makeDefault(), QLocale(QLocale::German)).weight, QStringLiteral("75"));
        Rider light = Rider::makeDefault();
        light.weight = 72.456;
        QCOMPARE(BodyDraft::init(light, QLocale(QLocale::German)).weight, QStringLiteral("72,46"));
    }

    // Kind and text describe the status line, canSave the button beside it. An unreadable or
    // out-of-range weight gives kind none with no text, a bad name or FTP gives amber with the
    // rule, and a valid profile gives its power per kilogram.
    void profileStatus_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("isActive");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canSave");
        const int none = int(ProfileStatus::Kind::none), muted = int(ProfileStatus::Kind::muted),
                  amber = int(ProfileStatus::Kind::amber), ratio = int(ProfileStatus::Kind::ratio);
        const QString rule = ridertext::profileRule;
        // 250 W over 70 kg is 3.571, shown as 3.57; with 72.5 kg it is 3.448, shown as 3.45.
        QTest::newRow("ratio") << true << true << "Ana" << 250 << "70" << ratio << "3.57 W/kg" << true;
        QTest::newRow("comma weight") << true << true << "Ana" << 250 << "72,5" << ratio << "3.45 W/kg" << true;
        QTest::newRow("spaces") << true << false << "Ana" << 250 << " 70 " << ratio << "3.57 W/kg" << true;
        QTest::newRow("unit") << true << true << "Ana" << 250 << "70 kg" << none << "" << false;
        QTest::newRow("empty weight") << true << true << "Ana" << 250 << "" << none << "" << false;
        QTest::newRow("24.9") << true << true << "Ana" << 250 << "24.9" << none << "" << false;
        QTest::newRow("30 characters") << true << true << QString(30, u'a') << 250 << "70" << ratio << "3.57 W/kg" << true;
        QTest::newRow("31 characters") << true << true << QString(31, u'a') << 250 << "70" << amber << rule << false;
        // Length is counted with the spaces: 28 letters and 2 spaces make 30 and pass, while the
        // next row adds a leading space, reaches 31 and is refused.
        QTest::newRow("30 with spaces") << true << true << QString(28, u'a') + "  " << 250 << "70" << ratio << "3.57 W/kg" << true;
        QTest::newRow("31 with spaces") << true << true << " " + QString(28, u'a') + "  " << 250 << "70" << amber << rule << false;
        // A name must hold something besides spaces, so this one breaks the rule though it is
        // short enough.
        QTest::newRow("spaces only") << true << true << "   " << 250 << "70" << amber << rule << false;
        QTest::newRow("empty name") << true << true << "" << 250 << "70" << amber << rule << false;
        // FTP limits are inclusive, 40 and 600. The heavier 80 kg rider makes the ratios exact: 40
        // / 80 is 0.50 and 600 / 80 is 7.50.
        QTest::newRow("ftp 40") << true << true << "Ana" << 40 << "80" << ratio << "0.50 W/kg" << true;
        QTest::newRow("ftp 39") << true << true << "Ana" << 39 << "80" << amber << rule << false;
        QTest::newRow("ftp 600") << true << true << "Ana" << 600 << "80" << ratio << "7.50 W/kg" << true;
        QTest::newRow("ftp 601") << true << true << "Ana" << 601 << "80" << amber << rule << false;
        // When preview is false, a profile other than the active one cannot be saved. This
        // outranks the other checks: the next row has an empty name and still gets the muted line,
        // not the amber rule.
        QTest::newRow("ride, other rider") << false << false << "Ana" << 250 << "70" << muted
                                           << texts::finishToSwitch << false;
        QTest::newRow("ride, other invalid") << false << false << "" << 250 << "70" << muted << texts::finishToSwitch << false;
        QTest::newRow("ride, active") << false << true << "Ana" << 250 << "70" << ratio << "3.57 W/kg" << true;
    }
    void profileStatus()
    {
        QFETCH(bool, preview);
        QFETCH(bool, isActive);
        QFETCH(QString, name);
        QFETCH(int, ftp);
        QFETCH(QString, weight);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, canSave);
        Rider draft = Rider::makeDefault();
        draft.name = name;
        draft.ftp = ftp;
        // The weight comes from the typed text, not from the rider: the draft still weighs its
        // default 75 kg, yet the table expects 3.57 for "70", where 250 / 75 would give 3.33.
        BodyDraft body = BodyDraft::init(draft);
        body.weight = weight;
        const QUuid active = isActive ? draft.id : QUuid::createUuid();
        // The namespace is spelled out because inside the class the plain name finds this test
        // slot instead of the function.
        const ProfileStatus status = pm::library::profileStatus(draft, body, preview, active);
        QCOMPARE(int(status.kind), kind);
        QCOMPARE(status.text, text);
        QCOMPARE(profileCanSave(draft, body, preview, active), canSave);
    }

    // Two templates must have different ids, since the id identifies a rider in the history and in
    // the active setting. The empty name keeps a new rider from being saved before one is typed,
    // as the "empty name" status row shows.
    void newRiderTemplateIsFreshAndEmpty()
    {
        const Rider a = newRiderTemplate(), b = newRiderTemplate();
        QVERIFY(a.id != b.id);
        QVERIFY(a.name.isEmpty());
        QCOMPARE(a.ftp, 220);
        QCOMPARE(a.weight, 75.0);
        QVERIFY(!a.bodyProfile && !a.speedSettings && !a.kit && !a.preferredWorld && !a.trafficEnabled);
    }

    // One row per kind of ending. Exports (strava, csv, garmin) appear only in rows where the ride
    // was saved, and career appears unless there are rewards to show.
    void finishCard_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("previewOnly");
        QTest::addColumn<bool>("rewards");
        QTest::addColumn<bool>("test");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("ftp"); // 0: none
        QTest::addColumn<int>("activeFTP");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("button"); // "" no button; "!" prefix: disabled
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("outcomeNote");
        const int none = int(FinishCard::Release::none), offline = int(FinishCard::Release::offlinePreview),
                  label = int(FinishCard::Release::label);
        QTest::newRow("demo") << "Demo" << false << false << false << false << false << 0 << 250 << "DEMO" << "Free ride"
                              << none << texts::demoNotice << "" << "career" << true;
        QTest::newRow("bluetooth free") << "Bluetooth" << true << false << true << false << false << 0 << 250 << "BLUETOOTH"
                                        << "Free ride" << label << "" << "" << "strava csv garmin" << false;
        QTest::newRow("bluetooth not saved") << "Bluetooth" << false << false << false << false << false << 0 << 250
                                             << "BLUETOOTH" << "Free ride" << label << "" << "" << "career" << false;
        QTest::newRow("ramp without ftp") << "Bluetooth" << true << false << false << true << false << 0 << 250 << "BLUETOOTH"
                                          << "Free ride" << label << texts::noEstimate << "" << "strava csv garmin career" << true;
        // The button is offered because 265 is a usable FTP and differs from the active 250. In
        // the next row both are 265, so the button stays visible but disabled, with the "applied"
        // text.
        QTest::newRow("estimate 265") << "Bluetooth" << true << false << false << true << false << 265 << 250 << "BLUETOOTH"
                                      << "Free ride" << label << "Estimated FTP   265 W" << texts::useThisFTP
                                      << "strava csv garmin career" << false;
        QTest::newRow("applied") << "Bluetooth" << true << false << false << true << false << 265 << 265 << "BLUETOOTH"
                                 << "Free ride" << label << "Estimated FTP   265 W" << "!" + texts::applied
                                 << "strava csv garmin career" << false;
        // 35 and 620 lie outside the 40 to 600 a rider may have. The estimate is still shown, but
        // without a button that would store it.
        QTest::newRow("estimate 35") << "Bluetooth" << true << false << false << true << false << 35 << 250 << "BLUETOOTH"
                                     << "Free ride" << label << "Estimated FTP   35 W" << "" << "strava csv garmin career" << false;
        QTest::newRow("estimate 620") << "Bluetooth" << true << false << false << true << false << 620 << 250 << "BLUETOOTH"
                                      << "Free ride" << label << "Estimated FTP   620 W" << "" << "strava csv garmin career" << false;
        QTest::newRow("offline preview") << "Bluetooth" << false << true << false << false << false << 0 << 250
                                         << "BLUETOOTH" << "Free ride" << offline << "" << "" << "career" << false;
        // Completing the route replaces the ride's own title.
        QTest::newRow("real life complete") << "Bluetooth" << true << false << false << false << true << 0 << 250
                                            << "BLUETOOTH" << texts::routeComplete << label << "" << ""
                                            << "strava csv garmin career" << false;
    }
    void finishCard()
    {
        QFETCH(QString, input);
        QFETCH(bool, saved);
        QFETCH(bool, previewOnly);
        QFETCH(bool, rewards);
        QFETCH(bool, test);
        QFETCH(bool, complete);
        QFETCH(int, ftp);
        QFETCH(int, activeFTP);
        RideSummary r = ride(12500, 3725, QUuid::createUuid());
        r.input = input;
        // 0 in the table leaves the optional FTP unset, which is different from an estimate of
        // zero.
        if (ftp)
            r.ftp = ftp;
        FinishInputs in;
        in.saved = saved;
        in.bluetooth = input == QStringLiteral("Bluetooth");
        in.previewOnly = previewOnly;
        in.hasRewards = rewards;
        in.testMode = test;
        in.routeComplete = complete;
        in.riderName = QStringLiteral("Ana");
        in.activeFTP = activeFTP;
        const FinishCard c = pm::library::finishCard(r, in);
        QTEST(c.input, "header");
        QTEST(c.title, "title");
        QCOMPARE(c.subtitle, QStringLiteral("Suncrest Dunes  ·  Ana"));
        QTEST(int(c.release), "release");
        QTEST(c.outcomeText, "outcome");
        QFETCH(QString, button);
        QCOMPARE(c.ftpButton, !button.isEmpty());
        // Enabled state and text are compared only when there is a button, as the table has no
        // expectation for them otherwise.
        if (c.ftpButton) {
            QCOMPARE(c.ftpButtonEnabled, !button.startsWith(u'!'));
            QCOMPARE(c.ftpButtonText, button.startsWith(u'!') ? button.mid(1) : button);
        }
        // Joins the flags in a fixed order, so one string comparison covers all four, including
        // those that should be off. The table must list them in this same order.
        QStringList actions;
        if (c.strava)
            actions << "strava";
        if (c.csv)
            actions << "csv";
        if (c.garmin)
            actions << "garmin";
        if (c.career)
            actions << "career";
        QTEST(actions.join(u' '), "actions");
        QTEST(c.outcomeNote(), "outcomeNote");
    }

    void finishTiles_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("duration");
        QTest::addColumn<double>("ascent");
        QTest::addColumn<QStringList>("values");
        // 999.5 m is 0.9995 km and rounds up to 1.00, while the climb is cut, not rounded: 12.9 m
        // shows as 12. 3725 s is one hour, 2 minutes and 5 seconds.
        QTest::newRow("rounded up km") << 999.5 << 3725 << 12.9
                                       << QStringList{"1.00 km", "1:02:05", "12 m", "187 W", "0 W", "0 kJ"};
        // One second short of an hour, so the hour part is left out.
        QTest::newRow("under an hour") << 12500.0 << 3599 << 0.4 << QStringList{"12.50 km", "59:59", "0 m", "187 W", "0 W", "0 kJ"};
    }
    void finishTiles()
    {
        QFETCH(double, distance);
        QFETCH(int, duration);
        QFETCH(double, ascent);
        RideSummary r = ride(distance, duration, QUuid::createUuid());
        r.ascent = ascent;
        r.bestSprint = 14.256;
        // Default inputs are enough, because the tiles and the sprint line depend on the summary
        // alone.
        const FinishCard c = pm::library::finishCard(r, {});
        QTEST(c.tileValues, "values");
        QCOMPARE(c.tileLabels, (QStringList{"DISTANCE", "TIME", "CLIMB", "AVG POWER", "PEAK POWER", "WORK"}));
        QCOMPARE(c.sprint, QStringLiteral("Best 200 m sprint  ·  14.26 s"));
    }

    // A ride that starts 500 m into a route has only the rest of it to cover. One metre before
    // that rest is done the route is not complete; at exactly the rest it is.
    void routeCompleteCountsFromTheOffset()
    {
        const auto route = test::testRoute(2000);
        Ride r = Ride::make(Rider::makeDefault(), RideWorld::route(route), 500, RideInput::bluetooth, Mode::free, Workout{}, 1);
        r.routeOffset = 500;
        r.distance = route->length() - 500 - 1;
        QVERIFY(!routeComplete(r));
        r.distance = route->length() - 500;
        QVERIFY(routeComplete(r));
        Ride loop = Ride::make(Rider::makeDefault(), RideWorld(), 0, RideInput::bluetooth, Mode::free, Workout{}, 1);
        // 1000 km on a world without a route: there is no end to reach, so no distance completes
        // it.
        loop.distance = 1e6;
        QVERIFY(!routeComplete(loop));
    }

    void releaseLine_data()
    {
        QTest::addColumn<bool>("releasing");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<ReleaseLine>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("symbol");
        // Releasing wins even though acknowledged is set as well, so an earlier acknowledgement
        // cannot show while a release is under way.
        QTest::newRow("releasing") << true << true << ReleaseLine::Releasing << texts::waitingRelease << false;
        QTest::newRow("acknowledged") << false << true << ReleaseLine::Acknowledged << texts::resetAcknowledged << true;
        // The reason is passed in every row but belongs in the text only when the reset is
        // unconfirmed.
        QTest::newRow("unconfirmed") << false << false << ReleaseLine::Unconfirmed << "Trainer reset unconfirmed · No reply" << true;
    }
    void releaseLine()
    {
        QFETCH(bool, releasing);
        QFETCH(bool, acknowledged);
        const ReleaseState s{releasing, acknowledged, QStringLiteral("No reply")};
        QTEST(releaseKind(s), "kind");
        QTEST(releaseText(s), "text");
        QTEST(releaseSymbol(s), "symbol");
    }

    void historyRows()
    {
        test::FakeLibrarySession session;
        const QUuid me = session.lib.active, other = QUuid::createUuid();
        // The session starts with somebody else's ride only, so the active rider's list must be
        // empty rather than show it.
        session.lib.history = {ride(99, 10, other)};
        HistoryScreen screen(&session);
        test::ModelTesters models;
        models.watch(&screen);
        QCOMPARE(screen.count(), 0);
        QCOMPARE(screen.summary(), QStringLiteral("0 rides · 0.0 km"));

        RideSummary real = ride(7300, 65, me);
        real.title = QStringLiteral("Morning ride");
        real.routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
        real.routeName = QStringLiteral("Harbour loop");
        // Another rider's ride sits between the two of the active one, so row numbers and history
        // positions differ: row 1 is history entry 2. The total also shows the filter at work:
        // 7300 + 12500 m is 19.8 km, and the extra 99 m would have made it 19.9.
        session.lib.history = {real, ride(99, 10, other), ride(12500, 3725, me)};
        // Assigning to the history notifies nobody; the screen learns of the change through this
        // call.
        session.announce();
        QCOMPARE(screen.count(), 2);
        QCOMPARE(screen.summary(), QStringLiteral("2 rides · 19.8 km"));
        const QModelIndex first = screen.index(0), second = screen.index(1);
        // On a real route the route name becomes the title and the ride's own title moves to the
        // end of the detail line, where other rides name their course.
        QCOMPARE(screen.data(first, HistoryScreen::TitleRole).toString(), QStringLiteral("Harbour loop"));
        QVERIFY(screen.data(first, HistoryScreen::DetailRole).toString().endsWith(QStringLiteral(" · Morning ride")));
        QCOMPARE(screen.data(first, HistoryScreen::DurationRole).toString(), QStringLiteral("01:05"));
        QCOMPARE(screen.data(first, HistoryScreen::DistanceRole).toString(), QStringLiteral("7.30 km"));
        QCOMPARE(screen.data(second, HistoryScreen::TitleRole).toString(), QStringLiteral("Free ride"));
        QVERIFY(screen.data(second, HistoryScreen::DetailRole).toString().endsWith(QStringLiteral(" · Suncrest Dunes")));
        QCOMPARE(screen.data(second, HistoryScreen::DurationRole).toString(), QStringLiteral("1:02:05"));
        QCOMPARE(screen.data(second, HistoryScreen::DistanceRole).toString(), QStringLiteral("12.50 km"));
        QCOMPARE(screen.data(second, HistoryScreen::PowerRole).toString(), QStringLiteral("187 W"));

        session.lib.history = {ride(12500, 10, me)};
        session.announce();
        QCOMPARE(screen.summary(), QStringLiteral("1 ride · 12.5 km"));
        screen.csv(0);
        // The row number must lead back to the ride's id, since the revealed path is built from
        // that id and the session's folder.
        QCOMPARE(session.revealed, QStringList{Library::samplesURL(session.lib.history[0].id, session.folder)});
    }

    // The detail line's date: an abbreviated date with hours and minutes in the reader's locale
    // and zone, never seconds. 2026-01-05 15:24:37 UTC.
    void historyDates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QString>("date");
        const QTimeZone utc = QTimeZone::utc(), berlin("Europe/Berlin");
        QTest::newRow("C") << QLocale::c() << utc << "Jan 5, 2026, 3:24\u202fPM";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << utc << "Jan 5, 2026, 3:24\u202fPM";
        // Berlin is one hour ahead of UTC in January, so 15:24 becomes 16:24.
        QTest::newRow("en_GB, Berlin") << QLocale(QLocale::English, QLocale::UnitedKingdom) << berlin << "5 Jan 2026, 16:24";
        QTest::newRow("de_DE, Berlin") << QLocale(QLocale::German, QLocale::Germany) << berlin << "5. Jan. 2026, 16:24";
    }
    void historyDates()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QFETCH(QString, date);
        RideSummary r = ride(12500, 3725, QUuid::createUuid());
        // Subtracts the Unix time of 2001-01-01 UTC to get from Unix seconds to the summary's own
        // count. The time ends in 37 seconds, so rounding to the nearest minute would show 15:25
        // and fail.
        r.date = 1767626677 - 978307200; // seconds since 2001
        QCOMPARE(historyRow(r, locale, zone).detail, date + QStringLiteral(" · Suncrest Dunes"));
    }
};

// Runs on a core application without a display, which suffices because nothing here opens a
// window.
QTEST_GUILESS_MAIN(TestLibraryScreens)
#include "tst_library_screens.moc"
