/*
 * Checks the rules behind the online pane, the sign-in sheet, the rankings card and the friends
 * badge by calling them with plain values and comparing the texts, flags and lists they return. Qt
 * Test runs each private slot as a test; a slot ending in _data fills a table first, and its
 * partner then runs once per row, fetching the columns by name. Two tests go beyond pure rules:
 * one drives a FriendsListModel through successive lists while recording its row signals, the
 * other attaches a badge to a Multiplayer object built on the spot. No state is shared between
 * tests.
 */
#include "socialui/FriendsBadge.h"
#include "socialui/FriendsModels.h"
#include "socialui/FriendsPane.h"
#include "socialui/OnlinePaneRules.h"
#include "socialui/OnlineRankings.h"
#include "socialui/SocialUiTexts.h"

#include "support/RowSignals.h"

#include <QTest>

using namespace pm;

// The online pane's and the sign-in sheet's rows, the rankings card, the friends sheet's layout,
// the friends list model and the badge's watched account.
class TestSocialUiPanes : public QObject
{
    Q_OBJECT

private slots:
    // The rows walk down the order in which footerNote decides: an invalid room first, then
    // riding, then not participating, and last the kind of idle ride. Several rows set flags that
    // would also fit a later note, so changing the order of the checks makes them fail.
    void paneFooter_data()
    {
        QTest::addColumn<bool>("roomValid");
        QTest::addColumn<bool>("riding");
        QTest::addColumn<bool>("participate");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("realLife");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accent");
        QTest::addColumn<bool>("roomEditable"); // the room settings under "Ride online"
        using namespace socialuitext;
        // Riding and participate are set too, yet the bad room text is expected, with the accent.
        // Editing is still refused here because roomEditable looks at participate and riding: true
        // and true gives false.
        QTest::newRow("bad room wins") << false << true << true << true << false << badRoom << true << false;
        QTest::newRow("bad room offline") << false << false << false << true << false << badRoom << true << false;
        QTest::newRow("riding") << true << true << true << false << false << ridingNote << false << false;
        // The route and world rows differ only in realLife, so that flag alone picks between the
        // two notes. The row after them clears preview, and realLife is false there as well.
        QTest::newRow("idle route") << true << false << true << true << true << routeNote << false << true;
        QTest::newRow("idle world") << true << false << true << true << false << bandNote << false << true;
        QTest::newRow("ride in progress") << true << false << true << false << false << nextRideNote << false << true;
        QTest::newRow("offline") << true << false << false << true << false << offlineNote << false << false;
    }

    void paneFooter()
    {
        QFETCH(bool, roomValid);
        QFETCH(bool, riding);
        QFETCH(bool, participate);
        QFETCH(bool, preview);
        QFETCH(bool, realLife);
        QFETCH(QString, text);
        QFETCH(bool, accent);
        const auto note = onlinepane::footerNote(roomValid, riding, participate, preview, realLife);
        QCOMPARE(note.text, text);
        QCOMPARE(note.accent, accent);
        // QTEST compares with the named column of the current row, so roomEditable needs no QFETCH
        // above.
        QTEST(onlinepane::roomEditable(participate, riding), "roomEditable");
    }

    // The friends sheet shows its sign-in layout to a rider signed out or a guest.
    void friendsSignInShown_data()
    {
        QTest::addColumn<FriendsPane::Content>("content");
        QTest::addColumn<bool>("shown");
        QTest::newRow("signed out") << FriendsPane::Content::signIn << true;
        QTest::newRow("guest") << FriendsPane::Content::guest << true;
        QTest::newRow("loading") << FriendsPane::Content::loading << false;
        QTest::newRow("unavailable") << FriendsPane::Content::unavailable << false;
        QTest::newRow("pages") << FriendsPane::Content::pages << false;
    }

    // Signed out and guest share one layout, while loading and unavailable must not fall back to
    // it: asking a rider to sign in before the data have arrived would be misleading.
    void friendsSignInShown()
    {
        QFETCH(FriendsPane::Content, content);
        QTEST(FriendsPane::showsSignIn(content), "shown");
    }

    // The friends list changes row by row as the social data come again: a friend who starts
    // riding changes in place and can be joined, a new request is inserted, an accepted one
    // changes its buttons, a removed friend goes.
    void friendsListRowByRow()
    {
        const auto entry = [](const QString &username, const QString &status, bool live) {
            OnlineFriend f;
            f.username = username;
            f.name = username.toUpper();
            f.status = status;
            f.live = live;
            return f;
        };
        FriendsListModel model;
        QList<OnlineFriend> list{entry("ana", "friend", false), entry("bo", "friend", false)};
        model.setEntries(list, {});
        // Attached after the first fill, so the inserts of ana and bo are not in the log and each
        // later take() shows what a single setEntries caused.
        test::RowSignals rows(model);
        QCOMPARE(rows.column("isFriend"), (QVariantList{true, true}));
        QCOMPARE(rows.column("joinable"), (QVariantList{false, false}));

        // Only bo's live flag differs from the list before. A move is accepted beside a change
        // because a friend who goes live may rank ahead of the others, but an insert, a remove or
        // a reset would mean the row was rebuilt.
        list[1].live = true;
        model.setEntries(list, {});
        QVERIFY(!rows.log.isEmpty());
        for (const QString &line : rows.take())
            QVERIFY2(line.startsWith("change ") || line.startsWith("move "), qPrintable(line));
        // The row is looked up by username since bo may have moved. A missing name would give -1,
        // which at() does not accept.
        const int bo = int(rows.column("username").indexOf("bo"));
        QCOMPARE(rows.column("joinable").at(bo), QVariant(true));
        QCOMPARE(rows.column("live").at(bo), QVariant(true));

        // Exactly one line is expected, so the rows of ana and bo must stay silent when their
        // entries come again unchanged.
        list.append(entry("cy", "incoming", false));
        model.setEntries(list, {});
        const QStringList inserted = rows.take();
        QCOMPARE(inserted.size(), 1);
        QVERIFY2(inserted.first().startsWith("insert "), qPrintable(inserted.first()));
        const int cy = int(rows.column("username").indexOf("cy"));
        QCOMPARE(rows.column("isFriend").at(cy), QVariant(false));
        QCOMPARE(rows.column("incoming").at(cy), QVariant(true));

        // The index is read before the removal because the log names the row ana held until then.
        // It comes from the model, not from the local list, as the model may order its rows
        // differently.
        const qsizetype ana = rows.column("username").indexOf("ana");
        list.removeFirst();
        model.setEntries(list, {});
        QCOMPARE(rows.take(), QStringList{QStringLiteral("remove %1").arg(ana)});
        QVERIFY(!rows.column("username").contains("ana"));
    }

    void paneRoomAndRows()
    {
        // Plain letters are raised to capitals, but a text holding é comes back wholly as typed:
        // even its a and b stay small.
        QCOMPARE(onlinepane::roomText("abc"), QString("ABC"));
        QCOMPARE(onlinepane::roomText("abé"), QString("abé"));
        QCOMPARE(onlinepane::roomText(""), QString(""));
        QCOMPARE(onlinepane::featureRows(false).at(1).title, QString("Race for green"));
        QCOMPARE(onlinepane::featureRows(true).at(1).symbol, QString("map.fill"));
        QCOMPARE(onlinepane::accountLine(true), QString("Guest"));
        QCOMPARE(onlinepane::leaveLabel(false), QString("Sign out"));
    }

    // A sheet for members only loses the guest tab, so the mode it opens with has to change as
    // well: Guest in the first row, Sign in in the second. The initial mode must be one of the
    // offered tabs.
    void signInSheet_data()
    {
        QTest::addColumn<bool>("membersOnly");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("initial");
        QTest::newRow("pane") << false << QStringList{"Guest", "Sign in", "Sign up"} << "Guest";
        QTest::newRow("friends") << true << QStringList{"Sign in", "Sign up"} << "Sign in";
    }

    void signInSheet()
    {
        QFETCH(bool, membersOnly);
        QFETCH(QStringList, tabs);
        QFETCH(QString, initial);
        QStringList labels;
        // The modes are turned into labels so that one comparison covers which tabs are offered,
        // their order and their wording.
        for (OnlineAccess a : onlinepane::signInTabs(membersOnly))
            labels << onlineaccess::label(a);
        QCOMPARE(labels, tabs);
        QCOMPARE(onlineaccess::label(onlinepane::initialMode(membersOnly)), initial);
    }

    void signInButtonAndMessage()
    {
        // The busy flag replaces the label whatever the mode is; when it is clear, the mode
        // decides.
        QCOMPARE(onlinepane::signInButton(true, OnlineAccess::guest), QString("Joining…"));
        QCOMPARE(onlinepane::signInButton(false, OnlineAccess::guest), QString("Join as guest"));
        QCOMPARE(onlinepane::signInButton(false, OnlineAccess::login), QString("Sign in and join"));
        QCOMPARE(onlinepane::signInButton(false, OnlineAccess::registration), QString("Create account and join"));
        // An empty message stands for no error, and the privacy note fills the space without the
        // accent. Any other text, such as Nope, is shown as it is and accented.
        QCOMPARE(onlinepane::signInMessage("").text, socialuitext::privacyNote);
        QVERIFY(!onlinepane::signInMessage("").accent);
        QCOMPARE(onlinepane::signInMessage("Nope").text, QString("Nope"));
        QVERIFY(onlinepane::signInMessage("Nope").accent);
    }

    void rankingsBoards()
    {
        using rankings::Board;
        QCOMPARE(rankings::offered(false), (QList<Board>{Board::sprint, Board::distance, Board::profile}));
        QCOMPARE(rankings::offered(true), (QList<Board>{Board::distance, Board::profile}));
        // The sprint board is not offered when the flag is true, so a sprint choice falls back to
        // distance. A board that is still offered, like profile, is kept.
        QCOMPARE(rankings::shown(Board::sprint, true), Board::distance);
        QCOMPARE(rankings::shown(Board::sprint, false), Board::sprint);
        QCOMPARE(rankings::shown(Board::profile, true), Board::profile);
        QCOMPARE(rankings::title(Board::sprint, "Midnight Circuit"), QString("Midnight Circuit · 200 m sprint"));
        // The distance board covers all worlds, so the world name passed in, here x, must not
        // appear in the title.
        QCOMPARE(rankings::title(Board::distance, "x"), QString("All worlds · Total distance"));
        QCOMPARE(rankings::valueText(Board::sprint, 31.456), QString("31.46 s"));
        QCOMPARE(rankings::valueText(Board::distance, 640), QString("0.6 km"));
        OnlineLeaders leaders;
        // Forty entries are more than the card shows. The cut is at 25, which leaves r0 to r24,
        // hence r24 as the last name.
        QList<OnlineLeaders::Entry> forty;
        for (int i = 0; i < 40; ++i)
            forty.append({QString("r%1").arg(i), double(i)});
        leaders.sprint = forty;
        QCOMPARE(rankings::entries(Board::sprint, leaders).size(), 25);
        QCOMPARE(rankings::entries(Board::sprint, leaders).last().name, QString("r24"));
        // Only the sprint list was filled, so this proves that each board reads its own list.
        // Absent leaders give an empty list too.
        QVERIFY(rankings::entries(Board::distance, leaders).isEmpty());
        QVERIFY(rankings::entries(Board::sprint, std::nullopt).isEmpty());
        QCOMPARE(rankings::emptyText(Board::sprint), QString("No recorded sprints yet. The gate opens at 250 m each lap."));
    }

    void rankingsStatCells_data()
    {
        QTest::addColumn<bool>("realLife");
        QTest::addColumn<qint64>("distanceRank");
        QTest::addColumn<QString>("rankText");
        QTest::addColumn<QString>("sixth");
        // Both world rows expect a dash for the sprint rank because the test never sets one. On a
        // route the sixth cell shows ride time instead: 720 s / 3600 = 0.2 h.
        QTest::newRow("world ranked") << false << qint64(7) << "#7" << "SPRINT RANK –";
        QTest::newRow("world rank 0") << false << qint64(0) << "–" << "SPRINT RANK –";
        QTest::newRow("route unranked") << true << qint64(-1) << "–" << "RIDE TIME 0.2 h";
    }

    void rankingsStatCells()
    {
        QFETCH(bool, realLife);
        QFETCH(qint64, distanceRank);
        QFETCH(QString, rankText);
        QFETCH(QString, sixth);
        OnlineStats stats;
        stats.meters = 5000;
        stats.ascent = 40.4;
        stats.seconds = 720;
        stats.rides = 2;
        stats.wins = 1;
        // The value -1 in the table means that the optional rank is left unset. A rank of 0 is
        // really assigned, and must still be shown as a dash, not as #0.
        if (distanceRank >= 0)
            stats.distanceRank = distanceRank;
        const auto cells = rankings::statCells(stats, realLife);
        QCOMPARE(cells.size(), 6);
        QCOMPARE(cells.at(0).value, QString("5.0 km"));
        QCOMPARE(cells.at(1).value, QString("40 m"));
        QCOMPARE(cells.at(4).value, rankText);
        QCOMPARE(cells.at(5).caption + " " + cells.at(5).value, sixth);
    }

    // The badge follows an account only while riding online with an account that is not a guest.
    void badgeWatchedAccount_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("participate");
        QTest::addColumn<QString>("watched");
        QTest::newRow("signed out") << false << false << false << QString();
        QTest::newRow("account riding online") << true << false << true << QString("id-9");
        QTest::newRow("account offline") << true << false << false << QString();
        QTest::newRow("guest riding online") << true << true << true << QString();
    }

    void badgeWatchedAccount()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, guest);
        QFETCH(bool, participate);
        QFETCH(QString, watched);
        // Declared before the badge, so it is destroyed after it and the pointer given to
        // setOnline stays valid for the badge's whole life.
        Multiplayer online([] { return 0.0; });
        if (signedIn)
            online.account().adopt(*OnlineServer::fromAddress("http://127.0.0.1:9"),
                                   OnlineIdentity{"t", "id-9", "Nine", guest});
        online.lobby().setParticipate(participate);
        FriendsBadgeModel badge;
        // A fixed clock keeps the test independent of the real time. Account, participation and
        // clock are all in place before setOnline, so the result is what the badge reads on being
        // attached, not on a later change.
        badge.setClock([] { return 1'800'000'000.0; });
        badge.setOnline(&online);
        QCOMPARE(badge.watchedAccount(), watched);
        QCOMPARE(badge.dot(), friends::Dot::None); // no social data held yet
    }
};

// Runs on a QCoreApplication without a GUI, which is enough for rules and models and needs no
// display.
QTEST_GUILESS_MAIN(TestSocialUiPanes)
#include "tst_socialui_panes.moc"
