#include "online/OnlineSession.h"
#include "online/OnlineTexts.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"
#include "socialui/FriendsPane.h"
#include "socialui/RidePlanner.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "social/SocialRules.h"
#include "support/FieldStart.h"
#include "support/QuickHarness.h"
#include "SocialUiFixtures.h"
#include "support/QuickItems.h"
#include "support/RowSignals.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <optional>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_EarthPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_SocialUiPlugin)

using namespace pm;

// The Friends screen used as a new rider would, against the stand-in game server on 127.0.0.1:
// sign up, a wrong password, the friends list's actions, planning a ride, and a ride's detail
// page: answering, the host's cancel, the ride setup, joining and ending the ride that runs.
class TestFriendsScreen : public QObject
{
    Q_OBJECT

    test::FakeGameServer m_server;
    QTemporaryDir m_downloads;
    // The rider's saved routes, in a folder of the test's own.
    QTemporaryDir m_routesFolder;
    std::shared_ptr<const RealTrackStore> m_routes = std::make_shared<RealTrackStore>(m_routesFolder.filePath("Tracks"));
    std::unique_ptr<Multiplayer> m_online;
    test::RecordingSession m_session;
    std::unique_ptr<FriendsPane> m_pane;
    test::QuickHarness m_quick;

    QList<QJsonObject> captured(const QString &path) const { return m_server.logged(path); }

    void shot(const QString &name)
    {
        QVERIFY(test::screenshot(m_quick.window.get(), name + ".png", 200));
    }

    // The friends' usernames in the order the list shows them, each row brought into view in
    // turn: the list makes a row only as it comes into view.
    QStringList friendOrder()
    {
        QStringList out;
        QQuickItem *list = m_quick.item("friendRows");
        if (!list)
            return out;
        const int count = list->property("count").toInt();
        qreal lastTop = -1;
        for (int i = 0; i < count; ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4 /* ListView.Contain */));
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            // Laid out one under the other, in the model's order.
            if (!row || !row->objectName().startsWith("friend ") || row->y() <= lastTop)
                break;
            lastTop = row->y();
            out << row->objectName().mid(7);
        }
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        return out;
    }

    // The symbol drawn before a heading or badge of the detail page; empty when none shows.
    QString symbolOf(const QString &text)
    {
        const QString name = "symbol " + text;
        return m_quick.shown(name) ? m_quick.item(name)->property("name").toString() : QString();
    }

    QString lastSchedule() const
    {
        const auto requests = captured("/v1/schedule");
        return requests.isEmpty() ? QString() : requests.last().value("body").toString();
    }

    // Opens a ride from the calendar as a rider would: scrolled into view, then clicked.
    void openRide(const QString &rideID)
    {
        if (m_pane->page() != FriendsPane::Page::overview)
            QVERIFY(press("detailBack"));
        QTRY_VERIFY(m_quick.shown("rideRows"));
        QQuickItem *list = m_quick.item("rideRows");
        QQuickItem *row = nullptr;
        // The list makes a row only as it comes into view: scrolled on half a page at a time,
        // from the top again at its end, until the ride's row is made.
        QVERIFY2(pm::test::waitFor([&] {
                     if ((row = pm::test::findItem(m_quick.root(), "ride " + rideID)))
                         return true;
                     const double top = list->property("originY").toDouble();
                     const double y = list->property("contentY").toDouble();
                     list->setProperty("contentY", list->property("atYEnd").toBool() ? top : y + list->height() / 2);
                     return false;
                 }),
                 qPrintable("no row for the ride " + rideID));
        list->setProperty("contentY", row->y() + list->property("originY").toDouble());
        QTRY_VERIFY(row->mapToItem(list, QPointF(0, row->height())).y() <= list->height() + 1);
        m_quick.click(row);
        QTRY_VERIFY(m_pane->detail() && m_pane->page() == FriendsPane::Page::event);
    }

    // A ride the rider hosts tomorrow on `route`, planned elsewhere: its id once the social data
    // hold it, else empty.
    QString plannedElsewhere(const QString &title, const std::shared_ptr<const RealTrack> &route)
    {
        // One fetch at a time: a request made while the pages refresh would be turned away.
        if (!idle())
            return {};
        auto answered = std::make_shared<std::optional<bool>>();
        m_online->scheduleRide(title, RideWorld::route(route), QString(), QDateTime::currentSecsSinceEpoch() + 86400,
                               false, {"ana_1"}, [answered](bool ok) { *answered = ok; });
        if (!pm::test::waitFor([&] { return answered->has_value(); }) || !**answered)
            return {};
        QString id;
        (void)pm::test::waitFor([&] {
            if (const auto &social = m_online->social())
                for (const ScheduledRide &ride : social->rides)
                    if (ride.title == title)
                        id = ride.id;
            return !id.isEmpty();
        });
        return id;
    }

    // "Import GPX" on the detail page, with the file the chooser is to hand over; waits until
    // the import is over.
    void importOnDetail(const QString &file)
    {
        const int chosen = m_quick.window->property("chosen").toInt();
        m_quick.window->setProperty("nextFile", test::sentGpx(QDir(m_downloads.path()), file));
        QVERIFY(press("detailImport"));
        QCOMPARE(m_quick.window->property("chosen").toInt(), chosen + 1);
        QTRY_COMPARE(m_quick.text("detailImport"), QString("Import GPX"));
    }

    // Imports `file` on the detail page and sees `route` taken: one more route, saved, and the
    // missing-route card gone.
    void importedOnDetail(const QString &file, const std::shared_ptr<const RealTrack> &route)
    {
        const qsizetype known = m_pane->tracks().size();
        importOnDetail(file);
        QTRY_VERIFY(!m_quick.shown("missingRoute"));
        QCOMPARE(m_pane->tracks().size(), known + 1);
        QCOMPARE(m_pane->tracks().last()->id(), route->id());
        QVERIFY(m_routes->load(route->id()));
        QVERIFY(m_quick.shown("detailPreview"));
    }

    void clickPopup(const QString &name)
    {
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = pm::test::findItem(m_quick.root(), name)) && button->isVisible());
        test::clickItem(m_quick.window.get(), button);
    }

    // Presses a control once it shows and takes presses, as a rider would: the pages' buttons
    // are off while the social data are being fetched, and a press on one that is off is lost.
    // False when it never does.
    [[nodiscard]] bool press(const QString &name)
    {
        if (!pm::test::waitFor([&] {
                QQuickItem *control = pm::test::findItem(m_quick.root(), name);
                return control && control->isVisible() && control->isEnabled();
            })) {
            qWarning() << "never pressable:" << name;
            return false;
        }
        m_quick.click(m_quick.popupItem(name));
        return true;
    }

    // Waits until no fetch of the social data runs, so that a control that is off is off for its
    // own reason.
    [[nodiscard]] bool idle() { return pm::test::waitFor([&] { return !m_online->socialBusy(); }); }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(m_server);

        m_online = std::make_unique<Multiplayer>([] { return 0.0; }, makeOnlineSession());
        m_pane = std::make_unique<FriendsPane>(
            m_online.get(), [] { return RideWorld(RideWorld::Kind::fjord); },
            [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }, &m_session, m_routes);
        QVERIFY(m_quick.open(test::friendsScreenWindow({780, 365}), {{"pane", QVariant::fromValue(m_pane.get())}}));
        m_pane->setActive(true); // the host's open sheet
    }

    void cleanupTestCase()
    {
        m_quick.window.reset();
        m_server.stop();
    }

    // A display name of the longest the rule takes, typed in the sign-up sheet and left, shows
    // its start; a wide one runs past the field. The sheet is back on "Sign in" after each.
    void longDisplayNameShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        test::addLongNames(30);
    }
    void longDisplayNameShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        QVERIFY(socialrules::isValidDisplayName(name));
        m_quick.click("tab Sign up");
        QTRY_VERIFY(m_quick.shown("nameField"));
        QQuickItem *field = m_quick.item("nameField");
        const auto back = qScopeGuard([&] {
            m_quick.type("nameField", "");
            m_quick.click("tab Sign in");
        });
        m_quick.type("nameField", name);
        QCOMPARE(field->property("text").toString(), name);
        if (wide) // once the form is laid out anew
            QTRY_VERIFY(test::overflows(field));
        test::leave(field);
        QCOMPARE(test::startShown(field), QString());
    }

    void signUp()
    {
        QCOMPARE(m_pane->content(), FriendsPane::Content::signIn);
        QVERIFY(m_pane->showsSignIn());
        QVERIFY(m_pane->serverEditable());
        // The friends pane's sheet has no guest tab and opens on "Sign in".
        QVERIFY(!pm::test::findItem(m_quick.root(), "tab Guest"));
        QVERIFY(m_quick.shown("tab Sign in"));
        QVERIFY(!m_quick.shown("nameField"));
        QCOMPARE(m_quick.text("signInButton"), QString("Sign in and join"));
        shot("friends-signed-out");

        m_quick.type("friendsServerField", m_server.base());
        m_quick.type("usernameField", "crew_7");
        m_quick.type("passwordField", "password1");
        m_quick.click("tab Sign up");
        // The switch keeps the username, empties the password and shows the display name.
        QCOMPARE(m_quick.text("usernameField"), QString("crew_7"));
        QCOMPARE(m_quick.text("passwordField"), QString());
        QVERIFY(m_quick.shown("nameField"));
        QCOMPARE(m_quick.text("signInButton"), QString("Create account and join"));
        m_quick.type("passwordField", "password1");
        m_quick.type("nameField", "Crew");
        QTest::keyClick(m_quick.window.get(), Qt::Key_Return);
        // Return submits: the password is empty at once.
        QCOMPARE(m_quick.text("passwordField"), QString());
        QTRY_VERIFY2(m_pane->content() == FriendsPane::Content::pages,
                     qPrintable(m_online->account().errorText() + m_online->socialErrorText()));
        QVERIFY(!m_pane->showsSignIn());
        QVERIFY(!m_pane->serverEditable());
        QCOMPARE(captured("/v1/register").size(), 1);
        QCOMPARE(captured("/v1/register").first().value("body").toString(),
                 QString(R"({"name":"Crew","password":"password1","username":"crew_7"})"));
        QTRY_VERIFY(m_quick.shown("friendRows"));
        // The routes the pages know: no saved ones yet, the sample route.
        QTRY_COMPARE(m_pane->tracks().size(), 1);
        QTRY_COMPARE(friendOrder(), (QStringList{"kai_2", "ana_1", "mo_3", "sol_4"}));
        QCOMPARE(m_quick.text("friendsHandle"), QString("@crew"));
        shot("friends-overview");
    }

    // Another friends pane on the signed-in account, whose saved-route reads are held: a store
    // that throws fails only its load (the pane's next load reads the routes); a pane that goes
    // (the application quits) while it reads cancels the read and waits for it to return.
    void paneGoneWhileRoutesLoad()
    {
        const auto make = [this] {
            return new FriendsPane(m_online.get(), [] { return RideWorld(RideWorld::Kind::fjord); },
                                   [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }, &m_session, m_routes);
        };
        FriendsPane *pane = make();
        std::atomic<int> reads = 0;
        pane->storedRoutes = [&](const JobCancel &) -> RouteList {
            ++reads;
            throw std::runtime_error("the route store is unreadable");
        };
        pane->setActive(true);
        QTRY_COMPARE(reads.load(), 1);
        pane->setActive(false);
        const auto saved = test::straightRoute(QString("e").repeated(32), QString("f").repeated(32), "Dyke", 2000);
        pane->storedRoutes = [&](const JobCancel &) { return RouteList{saved}; };
        pane->setActive(true);
        QTRY_COMPARE(pane->tracks().size(), 2); // the saved route and the sample route
        QCOMPARE(pane->tracks().first()->id(), saved->id());
        delete pane;

        pane = make();
        QSemaphore started;
        std::atomic<bool> ended = false;
        pane->storedRoutes = [&](const JobCancel &cancel) {
            started.release();
            while (!cancel.isCancelled())
                QThread::yieldCurrentThread();
            ended = true;
            return RouteList{saved};
        };
        pane->setActive(true);
        started.acquire();
        delete pane;
        QVERIFY(ended);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    void addAndAcceptFriends()
    {
        QVERIFY(idle());
        QVERIFY(!m_quick.item("addFriendButton")->isEnabled());
        m_quick.type("addFriendField", "  @Zed_5 ");
        QTRY_VERIFY(m_quick.item("addFriendButton")->isEnabled());
        QVERIFY(press("addFriendButton"));
        QTRY_COMPARE(m_quick.text("addFriendField"), QString());
        const auto requests = captured("/v1/friends");
        QCOMPARE(requests.last().value("body").toString(), QString(R"({"action":"request","username":"zed_5"})"));
        QTRY_COMPARE(friendOrder(), (QStringList{"kai_2", "ana_1", "mo_3", "sol_4", "zed_5"}));

        // A refused name keeps the field and shows the client's message under the page; the list
        // keeps its rows.
        QQuickItem *rows = m_quick.item("friendRows");
        const double listHeight = rows->height();
        m_quick.type("addFriendField", "@@zed");
        QVERIFY(press("addFriendButton"));
        QTRY_COMPARE(m_online->socialErrorText(),
                     QString("Enter the account username, using 3–24 letters, numbers or underscores."));
        QCOMPARE(m_quick.text("addFriendField"), QString("@@zed"));
        QVERIFY(m_quick.shown("socialError"));
        shot("friends-username-error");
        QCOMPARE(rows->height(), listHeight);
        // The pane's own refresh, every 10 s, is no operation of the rider's: the message stays
        // until the rider's next one.
        const qsizetype refreshes = captured("/v1/social").size();
        QVERIFY(test::waitFor([&] { return captured("/v1/social").size() > refreshes && !m_online->socialBusy(); }));
        QCOMPARE(m_online->socialErrorText(), QString("Enter the account username, using 3–24 letters, numbers or underscores."));
        QVERIFY(m_quick.shown("socialError"));
        QCOMPARE(rows->height(), listHeight);

        QVERIFY(press("accept kai_2"));
        QTRY_COMPARE(friendOrder(), (QStringList{"ana_1", "kai_2", "mo_3", "sol_4", "zed_5"}));
        QVERIFY(m_online->socialErrorText().isEmpty());
    }

    void removeAsksFirst()
    {
        const qsizetype before = captured("/v1/friends").size();
        m_pane->askRemove("mo_3");
        QTRY_VERIFY(pm::test::findItem(m_quick.root(), "keepFriend", true));
        test::clickItem(m_quick.window.get(), m_quick.popupItem("keepFriend"));
        QTRY_COMPARE(m_pane->removing(), QString());
        QCOMPARE(captured("/v1/friends").size(), before);
    }

    void planRide()
    {
        QVERIFY(press("scheduleButton"));
        QTRY_VERIFY(m_pane->planner());
        RidePlanner *planner = m_pane->planner();
        QCOMPARE(m_quick.text("plannerSend"), QString("Schedule"));
        QVERIFY(idle());
        QVERIFY(!m_quick.item("plannerSend")->isEnabled());
        m_quick.type("rideTitleField", "Sunday fjord loop");
        QTRY_VERIFY(m_quick.item("plannerSend")->isEnabled());
        QVERIFY(press("invite ana_1"));
        QCOMPARE(m_quick.text("plannerSend"), QString("Schedule & invite 1"));
        QCOMPARE(m_quick.text("inviteCount"), QString("1 / 32"));
        QCOMPARE(planner->courseTitle(), QString("Glacier Fjord"));
        shot("friends-planner");

        const double start = planner->startsAt();
        QVERIFY(press("plannerSend"));
        QTRY_COMPARE(m_pane->page(), FriendsPane::Page::overview);
        const QJsonObject body =
            QJsonDocument::fromJson(captured("/v1/schedule").last().value("body").toString().toUtf8()).object();
        QCOMPARE(body.value("title").toString(), QString("Sunday fjord loop"));
        QCOMPARE(body.value("world").toString(), QString("fjord"));
        QCOMPARE(body.value("startsAt").toDouble(), start);
        QCOMPARE(body.value("invitees").toVariant().toStringList(), QStringList{"ana_1"});
        QTRY_VERIFY(pm::test::findItem(m_quick.root(), "ride Ride-12"));
    }

    void missingRouteOffersTheReverse()
    {
        m_pane->openEvent("Ride-7");
        QTRY_VERIFY(m_quick.shown("missingRoute"));
        QCOMPARE(m_quick.text("detailTitle"), QString("Harbour spin"));
        // The badge row: invited only until the join window opens; the riders kept together.
        QVERIFY(m_quick.shown("badge Invite only") && m_quick.shown("badge Stay together"));
        QCOMPARE(symbolOf("Invite only"), QString("lock.fill"));
        QCOMPARE(symbolOf("Stay together"), QString("person.2.fill"));
        QVERIFY(!m_quick.shown("badge Open"));
        QVERIFY(!m_quick.shown("useReverse"));
        QVERIFY(m_quick.shown("detailImport"));
        QVERIFY(!m_quick.shown("joinButton"));
        shot("friends-ride-detail-missing-route");

        // The same road saved here in the other direction.
        const QString gpx = QString("0123456789abcdef").repeated(2);
        m_pane->addTracks({test::straightRoute(QString("fedcba9876543210").repeated(2), gpx, "Harbour loop")});
        QTRY_VERIFY(m_quick.shown("useReverse"));
        QVERIFY(!m_quick.shown("detailImport"));
        QVERIFY(press("useReverse"));
        QTRY_VERIFY(!m_quick.shown("missingRoute"));
        QCOMPARE(m_pane->tracks().size(), 3);
        QCOMPARE(m_pane->tracks().last()->id(), gpx);
        QVERIFY(!m_quick.shown("joinButton")); // three days ahead: outside the join window
        m_pane->openOverview();
    }

    void joinFriendsRide()
    {
        QSignalSpy joins(m_online.get(), &Multiplayer::joinReady);
        QTRY_VERIFY(m_quick.shown("join ana_1"));
        QVERIFY(press("join ana_1"));
        QTRY_VERIFY(m_quick.shown("joinButton"));
        QCOMPARE(m_quick.text("detailTitle"), QString("Ride with Ana"));
        QCOMPARE(symbolOf("Riding now"), QString("bicycle"));
        QVERIFY(!m_quick.shown("badgeRow"));
        QCOMPARE(m_quick.text("joinButton"), QString("Join & start demo"));
        shot("friends-ride-detail-friend");
        const qsizetype sent = captured("/v1/join").size();
        QVERIFY(press("joinButton"));
        QTRY_COMPARE(captured("/v1/join").size(), sent + 1); // the request went out
        QTRY_COMPARE(joins.size(), 1);                       // and its answer came back
        const RideJoin join = joins.first().first().value<RideJoin>();
        QCOMPARE(join.world.rawValue(), QString("dunes"));
        QVERIFY(join.demo);
        QCOMPARE(captured("/v1/join").last().value("body").toString(), QString(R"({"username":"ana_1"})"));
        m_pane->openOverview();
    }

    // As a guest: "Going", then "Decline"; each answer goes to the server and the refreshed
    // lists turn the buttons and the guest list. The course (the route saved in reverse above) is
    // a GPX route, so the live-scenery switch shows and drives the session.
    void answerGoingThenDecline()
    {
        openRide("Ride-7");
        QCOMPARE(m_quick.text("detailTitle"), QString("Harbour spin"));
        QTRY_VERIFY(m_quick.shown("answers"));
        QVERIFY(!m_quick.shown("cancelRide"));
        QCOMPARE(m_quick.text("going"), QString("Going"));
        QCOMPARE(m_quick.text("decline"), QString("Decline"));
        QVERIFY(idle());
        QVERIFY(m_quick.item("going")->isEnabled() && m_quick.item("decline")->isEnabled());

        test::RowSignals guests(*m_pane->detail()->guestLines());
        QVERIFY(press("going"));
        QTRY_COMPARE(m_quick.text("going"), QString("✓ Going"));
        QCOMPARE(lastSchedule(), QString(R"({"action":"rsvp","id":"Ride-7","rsvp":"going"})"));
        QVERIFY(idle());
        QVERIFY(!m_quick.item("going")->isEnabled());
        QVERIFY(m_quick.item("going")->property("accent").toBool());
        QTRY_COMPARE(m_pane->detail()->guestLines()->value(0, "text").toString(), QString("GUESTS  ·  1 GOING"));
        // The count line changes in place; the list is never reset.
        QVERIFY2(guests.log.contains("change 0 text") && !guests.log.contains("reset"), qPrintable(guests.log.join("; ")));
        QCOMPARE(m_pane->page(), FriendsPane::Page::event);

        QVERIFY(m_quick.shown("liveScenery"));
        QVERIFY(!m_quick.item("liveScenery")->property("checked").toBool());
        QVERIFY(press("liveScenery"));
        QTRY_VERIFY(m_session.earth);
        QCOMPARE(m_session.calls.last(), QString("liveEarth on"));
        QTRY_VERIFY(m_quick.item("liveScenery")->property("checked").toBool());
        shot("friends-ride-detail-going");

        QVERIFY(press("decline"));
        QTRY_COMPARE(m_quick.text("decline"), QString("Declined"));
        QCOMPARE(lastSchedule(), QString(R"({"action":"rsvp","id":"Ride-7","rsvp":"declined"})"));
        QVERIFY(idle());
        QVERIFY(!m_quick.item("decline")->isEnabled());
        QCOMPARE(m_quick.text("going"), QString("Going"));
        QVERIFY(m_quick.item("going")->isEnabled());
        QTRY_COMPARE(m_pane->detail()->guestLines()->value(0, "text").toString(), QString("GUESTS  ·  0 GOING"));
        QVERIFY(press("liveScenery"));
        QTRY_VERIFY(!m_session.earth);
    }

    // As host, on a ride that starts in ten minutes: the ride setup, a join that meets another
    // input, the way out of a running ride, and the cancel.
    void hostsRide()
    {
        QSignalSpy joins(m_online.get(), &Multiplayer::joinReady);
        openRide("Ride-8");
        QCOMPARE(m_quick.text("detailTitle"), QString("Alpine hour"));
        QCOMPARE(symbolOf("Open"), QString("lock.fill")); // ten minutes to go: the join window is open
        QTRY_VERIFY(m_quick.shown("cancelRide"));
        QVERIFY(!m_quick.shown("answers"));
        QVERIFY(!m_quick.shown("liveScenery")); // a built-in world
        QVERIFY(m_quick.shown("rideSetup"));
        QCOMPARE(m_quick.text("modeTitle"), QString("Free ride"));
        QCOMPARE(m_quick.text("joinButton"), QString("Join & start demo"));

        m_session.calls.clear();
        QVERIFY(press("input Bluetooth"));
        QTRY_COMPARE(m_session.input, RideInput::bluetooth);
        QTRY_COMPARE(m_quick.text("joinButton"), QString("Join & start free shifting"));
        m_session.rideMode = Mode::ramp;
        m_pane->sessionChanged();
        QTRY_COMPARE(m_quick.text("modeTitle"), QString("Ramp test"));
        QCOMPARE(m_quick.text("joinButton"), QString("Join & start ERG"));
        QVERIFY(press("changeSetup"));
        QTRY_COMPARE(m_session.calls, (QStringList{"source Bluetooth", "setup"}));
        m_session.friendsInFront = true;
        m_session.rideMode = Mode::free;
        QVERIFY(press("input Demo"));
        QTRY_COMPARE(m_session.input, RideInput::demo);
        shot("friends-ride-detail-host");

        // The input changes while the join request is under way: no ride, "The session changed".
        QVERIFY(press("joinButton"));
        QVERIFY(m_pane->detail()->joining());
        QCOMPARE(m_quick.text("joinButton"), QString("Joining…"));
        QVERIFY(!m_quick.item("joinButton")->isEnabled() && !m_quick.item("inputPicker")->isEnabled());
        m_session.input = RideInput::bluetooth;
        QTRY_VERIFY(m_pane->detail()->sessionChanged());
        QVERIFY(!m_pane->detail()->joining());
        QCOMPARE(captured("/v1/join").last().value("body").toString(), QString(R"({"id":"Ride-8"})"));
        QCOMPARE(joins.size(), 0);
        clickPopup("sessionChangedOK");
        QTRY_VERIFY(!m_pane->detail()->sessionChanged());
        m_session.input = RideInput::demo;

        // Nothing changed: the join goes to the session. The alert's answer fetched the social
        // data again, and the join button takes presses again once they are in.
        qsizetype sent = captured("/v1/join").size();
        QVERIFY(press("joinButton"));
        QVERIFY(m_pane->detail()->joining());
        QTRY_COMPARE(captured("/v1/join").size(), sent + 1); // the request went out
        QTRY_COMPARE(joins.size(), 1);                       // and its answer came back
        QCOMPARE(joins.first().first().value<RideJoin>().world.rawValue(), QString("alpine"));
        QCOMPARE(joins.first().first().value<RideJoin>().room, QString("RVEAB"));
        QVERIFY(!m_pane->detail()->joining());

        // Leaving the Friends sheet while the request runs starts nothing.
        sent = captured("/v1/join").size();
        QVERIFY(press("joinButton"));
        QVERIFY(m_pane->detail()->joining());
        m_session.friendsInFront = false;
        QTRY_COMPARE(captured("/v1/join").size(), sent + 1);
        QTRY_VERIFY(!m_pane->detail()->joining()); // answered
        QCOMPARE(joins.size(), 1);
        QVERIFY(!m_pane->detail()->sessionChanged());
        m_session.friendsInFront = true;

        // A ride runs: the note and "End current ride…" in place of the setup and the join button.
        m_session.ridePreview = false;
        m_pane->sessionChanged();
        QTRY_VERIFY(m_quick.shown("endCurrentRide"));
        QCOMPARE(m_quick.text("endCurrentRide"), QString("End current ride…"));
        QVERIFY(m_quick.shown("finishFirst"));
        QVERIFY(!m_quick.shown("joinButton") && !m_quick.shown("rideSetup"));
        shot("friends-ride-detail-riding");
        m_session.calls.clear();
        QVERIFY(press("endCurrentRide"));
        clickPopup("keepRiding");
        QTRY_VERIFY(!m_pane->detail()->confirmingFinish());
        QVERIFY(m_session.calls.isEmpty());
        QVERIFY(press("endCurrentRide"));
        clickPopup("confirmEndRide");
        QTRY_COMPARE(m_session.calls, (QStringList{"finish", "newRide", "friends"}));
        m_pane->sessionChanged();
        QTRY_VERIFY(m_quick.shown("joinButton"));

        // "Keep ride" sends nothing; "Cancel ride" removes the ride and goes back to the overview.
        const qsizetype before = captured("/v1/schedule").size();
        QVERIFY(press("cancelRide"));
        clickPopup("keepRide");
        QTRY_VERIFY(!m_pane->detail()->confirmingCancel());
        QCOMPARE(captured("/v1/schedule").size(), before);
        QVERIFY(press("cancelRide"));
        clickPopup("confirmCancel");
        QTRY_COMPARE(m_pane->page(), FriendsPane::Page::overview);
        QCOMPARE(lastSchedule(), QString(R"({"action":"cancel","id":"Ride-8"})"));
        QTRY_VERIFY(!pm::test::findItem(m_quick.root(), "ride Ride-8"));
        QVERIFY(m_quick.popupItem("ride Ride-7"));
    }

    // Rides on GPX routes this Mac lacks: the missing-route card's "Import GPX" takes the friend's
    // file through the chooser. Another road is refused and the card stays; the road recorded the
    // other way round is turned to the ride's direction; the ride's own file is taken as it is.
    // Either way the route is saved and the card gives way to the route preview.
    void importsTheMissingRoute()
    {
        const auto harbour = loadGPXTrack(test::sentGpx(QDir(m_downloads.path()), "Harbour loop.gpx"), false);
        const auto ridge = loadGPXTrack(test::sentGpx(QDir(m_downloads.path()), "Ridge climb.gpx"), false);
        const QString harbourRide = plannedElsewhere("Harbour laps", harbour);
        const QString ridgeRide = plannedElsewhere("Ridge repeats", ridge);
        QVERIFY2(!harbourRide.isEmpty() && !ridgeRide.isEmpty(), qPrintable(m_online->socialErrorText()));
        const qsizetype known = m_pane->tracks().size();

        m_pane->openEvent(harbourRide);
        QTRY_VERIFY(m_quick.shown("missingRoute"));
        QVERIFY(!m_quick.shown("detailPreview"));
        QVERIFY(!m_quick.shown("useReverse"));
        QVERIFY(m_quick.shown("detailImport"));
        shot("friends-ride-detail-import");

        importOnDetail("Ridge climb.gpx");
        QTRY_VERIFY(pm::test::findItem(m_quick.root(), "importAlertMessage", true));
        QCOMPARE(m_quick.popupItem("importAlertMessage")->property("text").toString(),
                 QString("Different route. Ask for the original GPX and try again."));
        clickPopup("importAlertOK");
        QTRY_VERIFY(!m_pane->detail()->importer()->hasError());
        QVERIFY(m_quick.shown("missingRoute"));
        QCOMPARE(m_pane->tracks().size(), known);

        importedOnDetail("Harbour loop reversed.gpx", harbour);
        QVERIFY(m_quick.shown("liveScenery"));

        openRide(ridgeRide);
        QTRY_VERIFY(m_quick.shown("missingRoute"));
        importedOnDetail("Ridge climb.gpx", ridge);
        QCOMPARE(m_pane->tracks().size(), known + 2);
        QVERIFY(m_quick.shown("previewMap"));
        QCOMPARE(m_quick.text("previewTitle"), ridge->name());
        QVERIFY(test::waitForLayout(m_quick.window.get())); // the preview was placed a moment ago
        QCOMPARE(m_quick.item("previewThumbnail")->height(), 117.0);
        shot("friends-ride-detail-preview");
        m_pane->openOverview();
    }

    void wrongPassword()
    {
        m_online->signOut();
        QTRY_COMPARE(m_pane->content(), FriendsPane::Content::signIn);
        m_quick.type("friendsServerField", m_server.base());
        m_quick.click("tab Sign in");
        QVERIFY(!m_quick.shown("nameField"));
        m_quick.type("usernameField", "crew_7");
        m_quick.type("passwordField", "password2");
        QVERIFY(press("signInButton"));
        QTRY_COMPARE(m_quick.text("signInMessage"), onlinetext::status403);
        QCOMPARE(onlinetext::status403, QString("Check your username and password and try again."));
        QCOMPARE(m_quick.text("passwordField"), QString());
        QCOMPARE(m_quick.text("usernameField"), QString("crew_7"));
        QCOMPARE(m_pane->content(), FriendsPane::Content::signIn);
        shot("friends-wrong-password");
    }

    void noWarnings()
    {
        QVERIFY2(m_quick.warnings.isEmpty(), qPrintable(QDebug::toString(m_quick.warnings)));
    }
};

QTEST_MAIN(TestFriendsScreen)
#include "tst_friends_screen.moc"
