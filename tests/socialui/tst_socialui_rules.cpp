/*
 * Checks the rules for the ride overlay, the friends list, the badge dot, the ride calendar and
 * the join button, mostly at the exact values where a result flips. Everything goes through free
 * functions that take values and return texts, tints or small structs, and the current time is
 * passed in as a number, so no test depends on a clock. The fixtures build friends, scheduled
 * rides and a straight route, and the tables add the distances, offsets and flags. The badge and
 * the calendar are tested against the same opening window for a ride, so a change to it touches
 * both tables.
 */
#include "socialui/FriendsRules.h"
#include "socialui/OnlineHudRules.h"
#include "socialui/SocialUiTexts.h"

#include "SocialUiFixtures.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace pm;

namespace {
// The id doubles as the name, so a failed order check can be read directly; only the distance
// matters to the gap rules.
OnlineRider rider(const QString &id, double distance)
{
    OnlineRider r;
    r.id = id;
    r.name = id;
    r.distance = distance;
    return r;
}
// Two different ids for the straight test route. The first is also put behind "gpx-" to form the
// world string of a ride or a live friend, which is how a ride is matched to a route in the list.
const QString routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString reverseID = QStringLiteral("fedcba9876543210fedcba9876543210");
} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be a private slot, and its
// table must carry the same name with _data added.
class TestSocialUiRules : public QObject
{
    Q_OBJECT

private slots:
    // Texts the screens show, byte for byte.
    void texts()
    {
        QCOMPARE(socialuitext::introServer,
                 QString("Sign in on the same server to find each other. Your local rider stays on this computer."));
        // The apostrophe in We’ll is the curly one, and a straight one on either side would fail
        // the comparison.
        QCOMPARE(socialuitext::needSameGpx,
                 QString("You need the same GPX on this computer. Ask for the file and import it here. We’ll check the route and direction."));
    }

    // A gap is the rider's distance minus one's own position. On a lap world it is brought to the
    // shorter way round: dunes has laps of 4000 m, so 3990 - 0 becomes -10, and 10 - 3995 = -3985
    // becomes +15.
    void hudGap_data()
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<double>("riderDistance");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("text");
        QTest::newRow("ahead") << "dunes" << 120.0 << 100.0 << 20.0 << "+20 m";
        QTest::newRow("lap wraps behind") << "dunes" << 3990.0 << 0.0 << -10.0 << "-10 m";
        QTest::newRow("lap wraps ahead") << "dunes" << 10.0 << 3995.0 << 15.0 << "+15 m";
        // Same gap as the first wrapped row but with laps of 8000 m, so the lap length has to come
        // from the world.
        QTest::newRow("lap 8000") << "vuraz" << 7990.0 << 0.0 << -10.0 << "-10 m";
        // The sign follows the unrounded gap and the number is rounded afterwards, so -0.3 reads
        // -0 m. Halves go to the even number: -0.5 gives -0 and 2.5 gives +2.
        QTest::newRow("minus zero") << "dunes" << 99.7 << 100.0 << -0.3 << "-0 m";
        QTest::newRow("half behind") << "dunes" << 99.5 << 100.0 << -0.5 << "-0 m";
        QTest::newRow("half ahead to even") << "dunes" << 102.5 << 100.0 << 2.5 << "+2 m";
        // A route has an end and is no lap. Wrapping at its 2000 m would turn 1990 into -10 and
        // show a rider far ahead as just behind.
        QTest::newRow("gpx no wrap") << "gpx" << 1990.0 << 0.0 << 1990.0 << "+1990 m";
    }

    void hudGap()
    {
        QFETCH(QString, world);
        QFETCH(double, riderDistance);
        QFETCH(double, position);
        QFETCH(double, gap);
        QFETCH(QString, text);
        // The word gpx is only a marker in this table and selects a route built here; the other
        // names are parsed as raw world values, and the result is dereferenced, so they must be
        // known ones.
        const RideWorld w = world == "gpx" ? RideWorld::route(test::straightRoute(routeID, reverseID, "East"))
                                           : *RideWorld::initRawValue(world);
        const double g = onlinehud::gap(riderDistance, position, w);
        // A tolerance is needed because 99.7 - 100.0 is not exactly -0.3 in binary. The text below
        // is made from the computed gap, not from the column.
        QCOMPARE_LE(std::abs(g - gap), 1e-9);
        QCOMPARE(onlinehud::gapText(g), text);
    }

    void hudNearbyKeepsThreeClosestInServerOrder()
    {
        const RideWorld dunes(RideWorld::Kind::dunes);
        // |gaps| from 1000 m: a 300, b 10 (wraps: 3990 → −10), c 50, d 10, e 200.
        const QList<OnlineRider> riders{rider("a", 1300), rider("b", 4990), rider("c", 950), rider("d", 1010),
                                        rider("e", 800)};
        QStringList ids;
        for (const OnlineRider &r : onlinehud::nearby(riders, 1000, dunes))
            ids << r.id;
        // Nearest first, by the size of the gap whatever its sign. Server order only settles ties:
        // b and d are both 10 m away and b came first, then c follows with 50; e and a fall
        // outside the three.
        QCOMPARE(ids, (QStringList{"b", "d", "c"}));
        // The comparison is strict, so equal distances are not closer in either direction. That is
        // what lets equal riders keep their order.
        QVERIFY(onlinehud::closerRider(-10, 11));
        QVERIFY(!onlinehud::closerRider(-10, 10));
    }

    void hudPositionLimitedOnRoute()
    {
        const RideWorld route = RideWorld::route(test::straightRoute(routeID, reverseID, "East"));
        // The two numbers add up to 2400, which a 2000 m route limits to its end. On dunes the sum
        // is returned unchanged.
        QCOMPARE(onlinehud::coursePosition(1500, 900, route), 2000.0);
        QCOMPARE(onlinehud::coursePosition(1500, 900, RideWorld(RideWorld::Kind::dunes)), 2400.0);
    }

    // The gate runs from 250 m to 450 m of each lap. Before it the row counts to the start, 250 -
    // 100 = 150; inside it, with the timer on, to the end, 450 - 300 = 150.
    void hudSprintRow_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("lap");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inGate");
        QTest::newRow("before gate") << 100.0 << 8000.0 << false << "Sprint in 150 m" << false;
        QTest::newRow("in gate timing") << 300.0 << 8000.0 << true << "Sprint · 150 m left" << true;
        // Here 450 - 300.4 = 149.6 m are left, shown as 150.
        QTest::newRow("in gate rounds up") << 300.4 << 8000.0 << true << "Sprint · 150 m left" << true;
        // Inside the gate without a running timer the rider has missed this sprint, so the row
        // points to the next lap: 8000 - 350 + 250 = 7900 m, or 7.9 km.
        QTest::newRow("in gate no timer") << 350.0 << 8000.0 << false << "Sprint in 7.9 km" << false;
        QTest::newRow("after gate 4000") << 460.0 << 4000.0 << false << "Sprint in 3.8 km" << false;
        // The end of the gate is already outside it, even with the timer still on: 4000 - 450 +
        // 250 = 3800 m to the next one.
        QTest::newRow("gate end") << 450.0 << 4000.0 << true << "Sprint in 3.8 km" << false;
        // The unit is chosen before rounding: 4000 - 3250.5 + 250 = 999.5 m is under a kilometre
        // and stays in metres, though it then reads 1000 m. Half a metre further from the gate the
        // row switches to 1.0 km.
        QTest::newRow("just under km") << 3250.5 << 4000.0 << false << "Sprint in 1000 m" << false;
        QTest::newRow("exactly km") << 3250.0 << 4000.0 << false << "Sprint in 1.0 km" << false;
    }

    void hudSprintRow()
    {
        QFETCH(double, p);
        QFETCH(double, lap);
        QFETCH(bool, timer);
        QFETCH(QString, text);
        QFETCH(bool, inGate);
        const auto row = onlinehud::sprintRow(p, lap, timer);
        QCOMPARE(row.text, text);
        QCOMPARE(row.inGate, inGate);
    }

    void hudRouteRow_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("text");
        // The remaining 999.2 m are rounded up, not to the nearest metre, which would give 999. As
        // with the sprint row, metres are kept until the unrounded value reaches 1000.
        QTest::newRow("999.2 left") << 2000.0 << 1000.8 << "1000 m left";
        QTest::newRow("1000 left") << 2000.0 << 1000.0 << "1.0 km left";
        // A position past the end would leave -100 m; the result is held at 0.
        QTest::newRow("past end") << 2000.0 << 2100.0 << "0 m left";
        QTest::newRow("long") << 42195.0 << 0.0 << "42.2 km left";
    }

    void hudRouteRow()
    {
        QFETCH(double, length);
        QFETCH(double, position);
        QFETCH(QString, text);
        QCOMPARE(onlinehud::routeLeft(length, position), text);
    }

    void hudHeaderAndTimes()
    {
        QCOMPARE(onlinehud::title(true, "Public"), QString("GROUP RIDE"));
        QCOMPARE(onlinehud::title(false, "Public"), QString("PUBLIC"));
        QCOMPARE(onlinehud::title(false, "ab12"), QString("AB12"));
        // The link icon needs the first flag set and the second clear; the other two combinations
        // tested show the people icon.
        QCOMPARE(onlinehud::headerIcon(true, false), QString("link"));
        QCOMPARE(onlinehud::headerIcon(true, true), QString("person.2.fill"));
        QCOMPARE(onlinehud::headerIcon(false, false), QString("person.2.fill"));
        QCOMPARE(onlinehud::countText(5, false), QString("5 riding"));
        QCOMPARE(onlinehud::countText(2, true), QString("2 on route"));
        QCOMPARE(onlinehud::waitingLine(true), QString("Reconnecting · Ride continues"));
        QCOMPARE(onlinehud::waitingLine(false), QString("Joining room…"));
        // Leading outranks the name of the leader, and without a name the row falls back to the
        // name of the sprint.
        QCOMPARE(onlinehud::jerseyTitle(true, "Bo"), QString("You lead"));
        QCOMPARE(onlinehud::jerseyTitle(false, "Bo"), QString("Bo"));
        QCOMPARE(onlinehud::jerseyTitle(false, ""), QString("200 m sprint"));
        // Zero means that no time has been set, so the text is empty instead of 0.00 s. Lap times
        // keep two decimals, 11.456 becoming 11.46.
        QCOMPARE(onlinehud::bestText(0), QString());
        QCOMPARE(onlinehud::bestText(11.456), QString("11.46 s"));
        QCOMPARE(onlinehud::lastText(12.5), QString("Last 12.50 s"));
        QCOMPARE(onlinehud::lastText(0), QString());
        QCOMPARE(onlinehud::mapLabel(true, 3), QString("3 on map"));
        QCOMPARE(onlinehud::mapLabel(false, 3), QString("Map unavailable"));
        QCOMPARE(onlinehud::wattsText(245), QString("245 W"));
        // With the flag set the shirt is mint and the given colour is ignored; otherwise that
        // colour is used as it is.
        QVERIFY(onlinehud::shirtColor(true, 0xFF8000) == ui::Shade(ui::Tone::mint));
        QVERIFY(onlinehud::shirtColor(false, 0xFF8000) == ui::Shade(0xFF8000u));
    }

    void friendsRankOrder()
    {
        // The groups come out as incoming requests, live friends, other friends, then outgoing
        // requests. Inside a group the server order stays: zed comes before abe, so nothing is
        // sorted by name, and in_b being live does not lift it over in_a.
        const QList<OnlineFriend> server{test::friendEntry("out_a", "outgoing"), test::friendEntry("pal_a", "friend"),
                                         test::friendEntry("in_a", "incoming"),
                                         test::friendEntry("live_a", "friend", true, QString("midnight")),
                                         test::friendEntry("in_b", "incoming", true), test::friendEntry("zed", "friend"),
                                         test::friendEntry("abe", "friend")};
        QStringList order;
        for (const OnlineFriend &f : friends::ranked(server))
            order << f.username;
        QCOMPARE(order, (QStringList{"in_a", "in_b", "live_a", "pal_a", "zed", "abe", "out_a"}));
    }

    void friendsRow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("liveWorld");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("subtitleTint");
        QTest::addColumn<int>("tint");
        const int mint = int(ui::Tone::mint), amber = int(ui::Tone::gold), muted = int(ui::Tone::muted);
        // A live friend's subtitle names the world. Without a world it falls back to the handle
        // but keeps the mint tint, so the tint follows the live flag and not the text. The local
        // name amber stands for Tone::gold.
        QTest::newRow("live midnight") << "friend" << true << "midnight" << "Kim" << "Midnight Circuit" << mint << mint;
        QTest::newRow("live no world") << "friend" << true << "" << "Kim" << "@kim" << mint << mint;
        QTest::newRow("live unknown gpx") << "friend" << true << "gpx-" + routeID << "Kim" << "Real Life · GPX" << mint
                                          << mint;
        // For an incoming request the handle moves up into the title, since the subtitle is taken
        // by the request text.
        QTest::newRow("incoming") << "incoming" << false << "" << "@kim" << "Friend request" << amber << amber;
        QTest::newRow("outgoing") << "outgoing" << false << "" << "Kim" << "@kim" << muted << muted;
        QTest::newRow("friend") << "friend" << false << "" << "Kim" << "@kim" << muted << muted;
    }

    void friendsRow()
    {
        QFETCH(QString, status);
        QFETCH(bool, live);
        QFETCH(QString, liveWorld);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(int, subtitleTint);
        QFETCH(int, tint);
        // An empty world in the table means no world at all and is passed as nullopt, not as an
        // empty string.
        const OnlineFriend f = test::friendEntry("kim", status, live,
                                                 liveWorld.isEmpty() ? std::nullopt : std::optional<QString>(liveWorld));
        QCOMPARE(friends::rowTitle(f), title);
        // The route list is empty, which is why the row with a gpx world gets the general Real
        // Life label and not a route name.
        const auto sub = friends::rowSubtitle(f, RouteList());
        QCOMPARE(sub.text, subtitle);
        QCOMPARE(int(sub.tint), subtitleTint);
        QCOMPARE(int(friends::friendTint(f)), tint);
        QCOMPARE(friends::avatarLetter(f.name), QString("K"));
    }

    // Blanks are trimmed first, then a single leading @ is dropped, and nothing is trimmed after
    // that. So "@ kim" keeps its inner blank as " kim", "@@rider_9" keeps one @, and the letter
    // case is left alone.
    void friendsCleanHandle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("blanks and at") << "  @Rider_9  " << "Rider_9";
        QTest::newRow("double at") << "@@rider_9" << "@rider_9";
        QTest::newRow("at alone") << "@" << "";
        QTest::newRow("no second trim") << "@ kim" << " kim";
        QTest::newRow("newline") << "\nkim\n" << "kim";
    }

    void friendsCleanHandle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        QCOMPARE(friends::cleanHandle(typed), clean);
    }

    void friendsJoinSwitch_data()
    {
        QTest::addColumn<bool>("participate");
        QTest::addColumn<bool>("privateRoom");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("caption");
        // The switch works only when participating in a room that is not private. Each blocked
        // case has its own caption, so the rider can see which condition is missing.
        QTest::newRow("offline") << false << false << false << socialuitext::offlineCaption;
        QTest::newRow("private") << true << true << false << socialuitext::privateCaption;
        QTest::newRow("public") << true << false << true << socialuitext::shareCaption;
    }

    void friendsJoinSwitch()
    {
        QFETCH(bool, participate);
        QFETCH(bool, privateRoom);
        QFETCH(bool, enabled);
        QFETCH(QString, caption);
        const auto s = friends::joinSwitch(participate, privateRoom);
        QCOMPARE(s.enabled, enabled);
        QCOMPARE(s.caption, caption);
    }

    // Amber asks for an answer and beats mint, which says that a ride can be joined. An unanswered
    // invitation counts even a week ahead, while an accepted ride gives a dot only in its window.
    void badgeDot_data()
    {
        QTest::addColumn<QList<OnlineFriend>>("friendList");
        QTest::addColumn<QList<ScheduledRide>>("rides");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<int>("dot");
        const double now = 1'800'000'000;
        const int none = int(friends::Dot::None), amber = int(friends::Dot::Amber), mint = int(friends::Dot::Mint);
        const auto liveFriend = test::friendEntry("ana_1", "friend", true);
        QTest::newRow("incoming beats live")
            << QList<OnlineFriend>{liveFriend, test::friendEntry("bo", "incoming")} << QList<ScheduledRide>{} << true
            << amber;
        QTest::newRow("pending a week ahead")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now + 7 * 86400, "pending")} << true
            << amber;
        QTest::newRow("live friend") << QList<OnlineFriend>{liveFriend} << QList<ScheduledRide>{} << true << mint;
        // The window opens 15 minutes before the start, with the limit included: 960 s ahead is
        // too early, 900 s is open.
        QTest::newRow("going in 16 min")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now + 960, "going")} << true << none;
        QTest::newRow("going in 15 min")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now + 900, "going")} << true << mint;
        // It closes 12 hours after the start, with the limit excluded: at 43200 s the dot is gone,
        // at 43199 s it is still mint. Hosting counts like going.
        QTest::newRow("12 h after")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now - 43200, "going")} << true << none;
        QTest::newRow("just under 12 h")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now - 43199, "host")} << true << mint;
        QTest::newRow("declined in window")
            << QList<OnlineFriend>{} << QList<ScheduledRide>{test::rideEntry("r", now, "declined")} << true << none;
        // The live friend would give mint, but an account that is not watched gets no dot.
        QTest::newRow("not watched") << QList<OnlineFriend>{liveFriend} << QList<ScheduledRide>{} << false << none;
    }

    void badgeDot()
    {
        QFETCH(QList<OnlineFriend>, friendList);
        QFETCH(QList<ScheduledRide>, rides);
        QFETCH(bool, watched);
        QFETCH(int, dot);
        OnlineSocial social;
        social.username = "rider_9";
        social.friends = friendList;
        social.rides = rides;
        // The time must equal now in the table, because the rows store absolute start times made
        // from it.
        const auto d = friends::badgeDot(social, watched, 1'800'000'000);
        QCOMPARE(int(d), dot);
        // A tooltip must exist exactly when there is a dot, which guards against a new dot kind
        // without a text.
        QCOMPARE(friends::badgeTooltip(d).isEmpty(), d == friends::Dot::None);
    }

    void badgeNoDataNoDot()
    {
        // Missing data give no dot even for a watched account, so nothing flashes up before the
        // first answer.
        QCOMPARE(friends::badgeDot(std::nullopt, true, 0), friends::Dot::None);
        QCOMPARE(friends::badgeTooltip(friends::Dot::Amber), QString("Pending requests or invitations"));
        QCOMPARE(friends::badgeTooltip(friends::Dot::Mint), QString("A ride is available"));
    }

    // A live ride is checked first, then the window, and the answer to the invitation comes last.
    // The rows sit on both edges: 900 s ahead is open and 901 s is not, -43199 s is open and
    // -43200 s is not.
    void calendarStatus_data()
    {
        QTest::addColumn<double>("offset"); // startsAt − now
        QTest::addColumn<QString>("rsvp");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tint");
        const int mint = int(ui::Tone::mint), amber = int(ui::Tone::gold), muted = int(ui::Tone::muted);
        QTest::newRow("opens at 900") << 900.0 << "going" << false << "Open" << mint;
        QTest::newRow("901 not open") << 901.0 << "going" << false << "Going" << muted;
        QTest::newRow("closed at 12 h") << -43200.0 << "host" << false << "Host" << muted;
        QTest::newRow("open just before") << -43199.0 << "host" << false << "Open" << mint;
        // Live wins although the ride is 25 hours away and was declined.
        QTest::newRow("live far out") << 90000.0 << "declined" << true << "Live" << mint;
        QTest::newRow("invited") << 5000.0 << "pending" << false << "Invited" << amber;
        QTest::newRow("declined") << 5000.0 << "declined" << false << "Declined" << muted;
    }

    void calendarStatus()
    {
        QFETCH(double, offset);
        QFETCH(QString, rsvp);
        QFETCH(bool, live);
        QFETCH(QString, label);
        QFETCH(int, tint);
        const double now = 1'800'000'000;
        const auto s = friends::rideStatus(test::rideEntry("r", now + offset, rsvp, live), now);
        QCOMPARE(s.label, label);
        QCOMPARE(int(s.tint), tint);
    }

    void calendarCourse()
    {
        const auto route = test::straightRoute(routeID, reverseID, "Harbour loop");
        const QString gpx = "gpx-" + routeID;
        const auto away = test::rideEntry("r", 0, "going", false, gpx, "");
        const auto named = test::rideEntry("r", 0, "going", false, gpx, "Their loop");
        // The label is looked for in three steps: a matching route in the list, then the name sent
        // with the ride, then the general text. Their loop therefore gives way to Harbour loop
        // once the route is known.
        QCOMPARE(friends::courseLabel(away, {}), QString("Real Life · GPX"));
        QCOMPARE(friends::courseLabel(named, {}), QString("Their loop"));
        // Without the route there is no colour to show, so the result is empty and callers need a
        // fallback of their own.
        QCOMPARE(friends::courseTint(gpx, {}), std::nullopt);
        QCOMPARE(friends::courseLabel(named, {route}), QString("Harbour loop"));
        QCOMPARE(friends::courseTint(gpx, {route}), std::optional<quint32>(0x41E6BC));
        QCOMPARE(friends::courseSymbol(gpx), QString("map.fill"));
        const auto alpine = test::rideEntry("r", 0, "going", false, "alpine");
        // A built-in world has its own name and tint, so the empty route list makes no difference
        // here.
        QCOMPARE(friends::courseLabel(alpine, {}), QString("Alpine Divide"));
        QCOMPARE(friends::courseSymbol("alpine"), QString("mountain.2.fill"));
        QCOMPARE(friends::courseTint("alpine", {}), std::optional<quint32>(0xB9CCFF));
    }

    void joinTitle_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        const int demo = int(RideInput::demo), bt = int(RideInput::bluetooth);
        // The mode is ramp, yet the title speaks of the demo: the input source is looked at before
        // the mode.
        QTest::newRow("demo") << false << true << demo << int(Mode::ramp) << "Join & start demo" << "play.fill";
        QTest::newRow("no trainer") << false << false << bt << int(Mode::free) << "Pair devices"
                                    << "antenna.radiowaves.left.and.right";
        // With a trainer, free is the one mode with its own wording; workout, ramp and twenty all
        // start ERG.
        QTest::newRow("free") << false << true << bt << int(Mode::free) << "Join & start free shifting" << "play.fill";
        QTest::newRow("workout") << false << true << bt << int(Mode::workout) << "Join & start ERG" << "play.fill";
        QTest::newRow("ramp") << false << true << bt << int(Mode::ramp) << "Join & start ERG" << "play.fill";
        QTest::newRow("twenty") << false << true << bt << int(Mode::twenty) << "Join & start ERG" << "play.fill";
        // Waiting replaces the title but not the symbol, which depends on canStart alone. The
        // button can therefore read Joining… and still show the antenna.
        QTest::newRow("waiting no trainer") << true << false << bt << int(Mode::free) << "Joining…"
                                            << "antenna.radiowaves.left.and.right";
    }

    void joinTitle()
    {
        QFETCH(bool, waiting);
        QFETCH(bool, canStart);
        QFETCH(int, source);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        // The enums travel through the table as int and are cast back here.
        QCOMPARE(friends::joinTitle(waiting, canStart, RideInput(source), Mode(mode)), title);
        QCOMPARE(friends::joinSymbol(canStart), symbol);
    }
};

// The macro defines main(), so this test has to be an executable of its own. The moc include stays
// below the class because the generated code needs its full definition.
QTEST_GUILESS_MAIN(TestSocialUiRules)
#include "tst_socialui_rules.moc"
