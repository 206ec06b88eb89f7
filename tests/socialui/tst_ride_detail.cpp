#include "socialui/RideDetail.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "social/Multiplayer.h"
#include "socialui/RoutePreview.h"
#include "SocialUiFixtures.h"
#include "support/RowSignals.h"

#include <QTest>

using namespace pm;

// The ride detail page's rules: which controls show in which state with which titles, and what
// each of its session operations asks of the ride session.
class TestRideDetail : public QObject
{
    Q_OBJECT

    static constexpr double now = 1'800'000'000;
    const QString routeID = QString("0123456789abcdef").repeated(2);
    const QString reverseID = QString("fedcba9876543210").repeated(2);

    struct Page
    {
        Multiplayer online{[] { return 0.0; }};
        test::RecordingSession session;
        RouteList tracks;
        std::unique_ptr<RideDetail> detail;
        // No route store: an imported route joins the page's routes only, as in a session that
        // only previews.
        explicit Page(const RideDetail::Target &target, RouteList routes = {}) : tracks(std::move(routes))
        {
            detail = std::make_unique<RideDetail>(&online, &session, target, &tracks, [] { return now; });
        }
    };

private slots:
    // The page's lists follow the ride row by row: an answer changes the count line and that
    // guest's row, a new guest is inserted in place, a guest who leaves is removed; a friend who
    // starts riding changes the lines in place and adds the rest at their end.
    void listsChangeRowByRow()
    {
        ScheduledRide ride;
        ride.id = "Ride-1";
        ride.title = "Spin";
        ride.host = "ann";
        ride.world = "alpine";
        ride.startsAt = now + 3600; // not yet in the join window: the note closes the list
        ride.guests = {{"bo", "Bo", "pending"}, {"cy", "Cy", "going"}};
        Page page(ride);
        test::RowSignals guests(*page.detail->guestLines()), badges(*page.detail->badges());
        QCOMPARE(guests.column("key"), (QVariantList{"count", "@bo", "@cy", "note"}));
        QCOMPARE(guests.column("text").first(), QVariant("GUESTS  ·  1 GOING"));
        QCOMPARE(guests.column("answer"), (QVariantList{"", "Pending", "Going", ""}));
        QCOMPARE(badges.column("symbol"), QVariantList{"lock.fill"});

        ride.guests[0].rsvp = "going";
        page.detail->setTarget(ride);
        QCOMPARE(guests.take(), (QStringList{"change 0 text", "change 1 answer,going"}));
        QCOMPARE(guests.column("going"), (QVariantList{false, true, true, false}));
        ride.guests.insert(1, {"bz", "Bz", "pending"});
        page.detail->setTarget(ride);
        QCOMPARE(guests.take(), QStringList{"insert 2"});
        QCOMPARE(guests.column("text"), (QVariantList{"GUESTS  ·  2 GOING", "@bo", "@bz", "@cy", page.detail->guestLines()->value(4, "text")}));
        ride.guests.removeFirst();
        page.detail->setTarget(ride);
        QCOMPARE(guests.take(), (QStringList{"remove 1", "change 0 text"}));
        ride.live = true;
        ride.band = true;
        page.detail->setTarget(ride);
        QCOMPARE(badges.take(), (QStringList{"change 0 text,symbol", "insert 1"}));
        QCOMPARE(badges.column("symbol"), (QVariantList{"bicycle", "person.2.fill"}));

        OnlineFriend friendRider{"dee", "Dee", "friend", false, std::nullopt, false};
        Page friendPage(friendRider);
        test::RowSignals lines(*friendPage.detail->lines());
        QCOMPARE(lines.column("style"), (QVariantList{int(LineStyle::Heading), int(LineStyle::Headline), int(LineStyle::Muted)}));
        QCOMPARE(lines.column("symbol"), (QVariantList{"bicycle", "", ""}));
        friendRider.live = true;
        friendRider.liveWorld = "alpine";
        friendPage.detail->setTarget(friendRider);
        const QStringList seen = lines.take();
        QCOMPARE(seen.mid(0, 3), (QStringList{"change 0 text,style", "change 2 text,style", "insert 3"}));
        QCOMPARE(lines.column("style").mid(0, 4),
                 (QVariantList{int(LineStyle::HeadingMint), int(LineStyle::Headline), int(LineStyle::Caption), int(LineStyle::Muted)}));
        QVERIFY(!seen.contains("reset"));
    }

    void controls_data()
    {
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("rsvp");
        QTest::addColumn<bool>("joinable");
        QTest::addColumn<bool>("resolves");
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("joining");
        // cancel, cancel enabled, answers, going title, going accent, going enabled, decline title,
        // decline enabled, setup, input enabled, finish note, join, join enabled, end ride, live earth
        QTest::addColumn<QString>("expected");

        QTest::newRow("host, idle") << true << "host" << true << true << false << true << false << false
                                    << "cancel on|answers off|setup on|join on|live off";
        QTest::newRow("host, busy") << true << "host" << true << true << false << true << true << false
                                    << "cancel off|answers off|setup on|join off|live off";
        QTest::newRow("pending guest") << true << "pending" << false << true << false << true << false << false
                                       << "answers Going . on|Decline on|setup none|join none|live off";
        QTest::newRow("going guest") << true << "going" << false << true << false << true << false << false
                                     << "answers ✓ Going accent off|Decline on|setup none|join none|live off";
        QTest::newRow("declined guest") << true << "declined" << false << true << false << true << false << false
                                        << "answers Going . on|Declined off|setup none|join none|live off";
        QTest::newRow("guest while busy") << true << "pending" << false << true << false << true << true << false
                                          << "answers Going . off|Decline off|setup none|join none|live off";
        QTest::newRow("riding") << true << "going" << true << true << false << false << false << false
                                << "answers ✓ Going accent off|Decline on|finish note|end ride|live off";
        QTest::newRow("joining") << false << "" << true << true << false << true << false << true
                                 << "no answers|setup locked|join off|live off";
        QTest::newRow("route course") << false << "" << true << true << true << true << false << false
                                      << "no answers|setup on|join on|live on";
        QTest::newRow("route course while riding") << false << "" << true << true << true << false << false << false
                                                   << "no answers|finish note|end ride|live off";
        QTest::newRow("route not here") << false << "" << true << false << false << true << false << false
                                        << "no answers|setup none|join none|live off";
        QTest::newRow("friend not live") << false << "" << false << true << true << true << false << false
                                         << "no answers|setup none|join none|live on";
    }
    void controls()
    {
        RideDetailState s;
        QFETCH(bool, event);
        QFETCH(QString, rsvp);
        QFETCH(bool, joinable);
        QFETCH(bool, resolves);
        QFETCH(bool, route);
        QFETCH(bool, preview);
        QFETCH(bool, busy);
        QFETCH(bool, joining);
        QFETCH(QString, expected);
        s.event = event;
        s.rsvp = rsvp;
        s.joinable = joinable;
        s.resolves = resolves;
        s.route = route;
        s.preview = preview;
        s.busy = busy;
        s.joining = joining;
        const RideDetailControls c = rideDetailControls(s);

        // The controls written the way the table reads.
        const auto on = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
        QStringList parts;
        if (c.cancel)
            parts << "cancel " + on(c.cancelEnabled);
        if (c.answers) {
            parts << "answers " + c.goingTitle + (c.goingAccent ? " accent " : " . ") + on(c.goingEnabled);
            parts << c.declineTitle + " " + on(c.declineEnabled);
        } else {
            QVERIFY(c.goingTitle.isEmpty() && c.declineTitle.isEmpty() && !c.goingEnabled && !c.declineEnabled);
            parts << (c.cancel ? "answers off" : "no answers");
        }
        if (c.setup)
            parts << (c.inputEnabled ? "setup on" : "setup locked");
        else if (c.finishNote)
            parts << "finish note";
        else
            parts << "setup none";
        QVERIFY(!(c.setup && c.finishNote));
        if (c.join)
            parts << "join " + on(c.joinEnabled);
        else if (c.endRide)
            parts << "end ride";
        else
            parts << "join none";
        QVERIFY(!(c.join && c.endRide));
        parts << "live " + on(c.liveEarth);
        QCOMPARE(parts.join('|'), expected);
    }

    // The page's state read from the target, the routes and the session.
    void stateFromTheTarget()
    {
        auto live = test::friendEntry("ana_1", "friend", true, QString("gpx-") + routeID);
        Page missing(live);
        QCOMPARE(missing.detail->state().resolves, false);
        QVERIFY(missing.detail->missingRoute());
        QVERIFY(!missing.detail->showsJoin() && !missing.detail->showsSetup() && !missing.detail->showsLiveEarth());

        Page here(live, {test::straightRoute(routeID, reverseID, "Harbour loop")});
        QVERIFY(here.detail->state().route);
        QVERIFY(here.detail->showsJoin() && here.detail->showsSetup() && here.detail->showsLiveEarth());
        here.session.ridePreview = false;
        QVERIFY(here.detail->showsEndRide() && here.detail->showsFinishNote() && !here.detail->showsLiveEarth());

        auto hosted = test::rideEntry("r1", now + 900, "host", false, "alpine");
        Page host(hosted);
        QVERIFY(host.detail->showsCancel() && !host.detail->showsAnswers());
        QVERIFY(host.detail->showsJoin()); // 15 minutes ahead: the window is open
        QVERIFY(!host.detail->showsLiveEarth()); // a built-in world
        auto late = test::rideEntry("r2", now - 43200, "going", false, "alpine");
        Page guest(late);
        QVERIFY(!guest.detail->showsCancel() && guest.detail->showsAnswers());
        QCOMPARE(guest.detail->goingTitle(), QString("✓ Going"));
        QVERIFY(!guest.detail->showsJoin() && !guest.detail->showsSetup());
    }

    // The preview's course and the import control both follow the target's course: an import
    // that matches it joins the routes and the course resolves; a friend who moved to another
    // route gets a control that expects the new one.
    void importFollowsTheCourse()
    {
        const auto fixture = [](const QString &file) {
            return QUrl::fromLocalFile(test::sourcePath(QStringLiteral("tests/socialui/data/") + file));
        };
        const auto harbour = loadGPXTrack(fixture("Harbour loop.gpx"), false);
        const auto ridge = loadGPXTrack(fixture("Ridge climb.gpx"), false);
        auto live = test::friendEntry("ana_1", "friend", true, "gpx-" + harbour->reverseID());
        Page page(live);
        QVERIFY(!page.detail->courseWorld().isValid());
        ImportSocialRoute *first = page.detail->importer();
        QVERIFY(first);

        // The friend rides the loop the other way round: the file is turned to match.
        page.detail->importer()->importFile(fixture("Harbour loop.gpx"));
        QTRY_VERIFY(!page.detail->importer()->busy());
        QVERIFY(!page.detail->importer()->hasError());
        QCOMPARE(page.tracks.size(), 1);
        QCOMPARE(page.tracks.first()->id(), harbour->reverseID());
        QVERIFY(page.detail->resolves() && !page.detail->missingRoute());
        const auto world = routepreview::worldOf(page.detail->courseWorld());
        QVERIFY(world && world->isRoute());
        QCOMPARE(world->rawValue(), "gpx-" + harbour->reverseID());

        // The same course again keeps the control; another course replaces it.
        page.detail->setTarget(live);
        QCOMPARE(page.detail->importer(), first);
        live.liveWorld = "gpx-" + ridge->id();
        page.detail->setTarget(live);
        QVERIFY(page.detail->importer() != first);
        QVERIFY(page.detail->missingRoute());
        page.detail->importer()->importFile(fixture("Harbour loop.gpx"));
        QTRY_VERIFY(!page.detail->importer()->busy());
        QCOMPARE(page.detail->importer()->error(), QString("Different route. Ask for the original GPX and try again."));
        QCOMPARE(page.tracks.size(), 1);
        page.detail->importer()->importFile(fixture("Ridge climb.gpx"));
        QTRY_VERIFY(page.tracks.size() == 2);
        QVERIFY(page.detail->resolves());
    }

    void ridesSetupGoesToTheSession()
    {
        Page page(test::friendEntry("ana_1", "friend", true, QString("dunes")));
        QCOMPARE(page.detail->inputs(), (QStringList{"Demo", "Bluetooth"}));
        QCOMPARE(page.detail->source(), QString("Demo"));
        page.detail->setSource("Bluetooth");
        page.detail->setSource("Trainer"); // not an input: ignored
        QCOMPARE(page.detail->source(), QString("Bluetooth"));
        page.session.rideMode = Mode::twenty;
        QCOMPARE(page.detail->modeTitle(), QString("20 min test"));
        page.detail->setLiveEarth(true);
        QVERIFY(page.detail->liveEarth());
        page.detail->changeSetup();
        QTRY_COMPARE(page.session.calls, (QStringList{"source Bluetooth", "liveEarth on", "setup"}));
    }

    // The join button joins when a ride can start and otherwise opens the Devices sheet.
    void joinWithoutATrainerOpensDevices()
    {
        Page page(test::friendEntry("ana_1", "friend", true, QString("dunes")));
        page.session.input = RideInput::bluetooth;
        page.session.canStartRide = false;
        QCOMPARE(page.detail->joinTitle(), QString("Pair devices"));
        page.detail->pressJoin();
        QTRY_COMPARE(page.session.calls, QStringList{"devices"});
        QVERIFY(!page.detail->joining());
        // A trainer that takes control turns the title at the next redraw.
        page.session.canStartRide = true;
        QCOMPARE(page.detail->joinTitle(), QString("Join & start free shifting"));
    }

    // "End ride": finish, and unless finishing reported a problem, the new preview with the
    // Friends sheet in front.
    void endRide_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("finished") << QString() << QStringList{"finish", "newRide", "friends"};
        QTest::newRow("problem") << QString("The ride could not be saved.") << QStringList{"finish"};
    }
    void endRide()
    {
        QFETCH(QString, problem);
        QFETCH(QStringList, calls);
        Page page(test::rideEntry("r1", now, "going", true, "alpine"));
        page.session.ridePreview = false;
        page.session.friendsInFront = true;
        page.session.finishProblem = problem;
        page.detail->setConfirmingFinish(true);
        QVERIFY(page.detail->showsEndRide());
        page.detail->endRide();
        QVERIFY(!page.detail->confirmingFinish());
        QTRY_COMPARE(page.session.calls, calls);
        QCOMPARE(page.session.ridePreview, problem.isEmpty());
    }

    // A join needs the preview; the input cannot change while it runs.
    void joinRules()
    {
        Page riding(test::friendEntry("ana_1", "friend", true, QString("dunes")));
        riding.session.ridePreview = false;
        riding.detail->startJoin();
        QVERIFY(!riding.detail->joining());

        // Without a signed-in account the join is refused at once and the waiting ends.
        Page page(test::friendEntry("ana_1", "friend", true, QString("dunes")));
        page.detail->startJoin();
        QVERIFY(!page.detail->joining());
        QCOMPARE(page.online.socialErrorText(), QString("Sign in to ride with friends."));
    }
};

QTEST_GUILESS_MAIN(TestRideDetail)
#include "tst_ride_detail.moc"
