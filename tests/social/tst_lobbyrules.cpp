/*
 * Checks the rules for room codes, the status line, the friends flag and the filters for riders
 * and locations, then the list model that shows a room's riders. Most tests are tables: Qt Test
 * calls the slot ending in _data first, then runs its partner once for each row. The rider tests
 * start from one acceptable rider and change a field or two, so a refusal points at the field that
 * was changed. The model test feeds in successive rooms and counts the signals that come out.
 */
#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "social/LobbyRules.h"
#include "social/RoomRiders.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// A rider that passes acceptedRiders() as it stands. The tests rely on that: if a default here
// went out of range, the rows that expect a refusal would pass for the wrong reason.
OnlineRider rider(const QString &id, const QString &name = QStringLiteral("Ana"))
{
    OnlineRider r;
    r.id = id;
    r.name = name;
    r.distance = 100;
    r.speed = 8;
    r.watts = 200;
    r.rpm = 90;
    // Must differ from the retro key, since riderIdentity() changes the bike to that one and
    // expects the shared kit to go.
    r.bike = QStringLiteral("terraRace");
    r.color = 0x112233;
    return r;
}

QStringList ids(const QList<OnlineRider> &riders)
{
    QStringList out;
    for (const OnlineRider &r : riders)
        out.append(r.id);
    return out;
}

// Reads the ids through data() and the role, the way a view does.
QStringList ids(const RoomRiders &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), RoomRiders::RiderIdRole).toString());
    return out;
}

} // namespace

// Holds no state between slots, so each test can run alone and in any order.
class TestLobbyRules : public QObject
{
    Q_OBJECT

private slots:
    // The label is expected even for refused rooms, because it only turns the text into upper
    // case; whether a room is valid is a separate question.
    void rooms_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<QString>("label");
        // The empty room is the public one and counts as valid.
        QTest::newRow("public") << "" << true << false << "Public";
        // Sixteen characters is the longest room accepted, as this row and the next show.
        QTest::newRow("16 letters") << "abcdefghijklmnop" << true << false << "ABCDEFGHIJKLMNOP";
        QTest::newRow("17 letters") << "abcdefghijklmnopq" << false << false << "ABCDEFGHIJKLMNOPQ";
        QTest::newRow("space") << "ab cd" << false << false << "AB CD";
        QTest::newRow("non-ASCII") << "café" << false << false << "CAFÉ";
        QTest::newRow("private, lower case") << "rveabcdefghijklm" << true << true << "RVEABCDEFGHIJKLM";
        // A private room has 16 characters: RVE, then 13 that are letters or digits from 2 to 7.
        // This one has seven letters and six digits after the prefix.
        QTest::newRow("private with 2-7") << "RVEABCDEFG234567" << true << true << "RVEABCDEFG234567";
        // Failing the private pattern does not make a room invalid. This row and the next are
        // still ordinary named rooms.
        QTest::newRow("a 1 among them") << "RVEABCDEFG134567" << true << false << "RVEABCDEFG134567";
        QTest::newRow("15 characters") << "RVEABCDEFG23456" << true << false << "RVEABCDEFG23456";
    }
    void rooms()
    {
        QFETCH(QString, room);
        QFETCH(bool, valid);
        QFETCH(bool, isPrivate);
        QFETCH(QString, label);
        QCOMPARE(lobbyrules::isRoomValid(room), valid);
        // The code is put in upper case first, which is how the lower-case row comes to count as
        // private.
        QCOMPARE(lobbyrules::isPrivateRoom(room.toUpper()), isPrivate);
        QCOMPARE(lobbyrules::roomLabel(room), label);
    }

    // The status line takes the first state that holds; riding online needs all three of riding
    // online, an account and a valid room.
    void statusLine_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<bool>("participate");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("canRide");
        // Several states hold at once here and joining wins. canRide is false because of the room:
        // canRideOnline() is not told about connecting or reconnecting.
        QTest::newRow("joining first") << true << true << true << true << "bad room" << "Joining…" << false;
        QTest::newRow("then reconnecting") << false << true << true << false << "bad room" << "Reconnecting…" << false;
        QTest::newRow("bad room") << false << false << true << true << "bad room" << "Check room code" << false;
        // The same bad room as in the row above, but the user is not riding online, so Offline
        // comes before the hint about the code.
        QTest::newRow("bad room offline") << false << false << false << true << "bad room" << "Offline" << false;
        QTest::newRow("signed out") << false << false << true << false << "" << "Offline" << false;
        QTest::newRow("not riding online") << false << false << false << true << "" << "Offline" << false;
        QTest::newRow("public") << false << false << true << true << "" << "Online · Public" << true;
        QTest::newRow("room") << false << false << true << true << "tour1" << "Room TOUR1" << true;
    }
    void statusLine()
    {
        QFETCH(bool, connecting);
        QFETCH(bool, reconnecting);
        QFETCH(bool, participate);
        QFETCH(bool, signedIn);
        QFETCH(QString, room);
        QFETCH(QString, line);
        QFETCH(bool, canRide);
        // The state is filled by position with four bools in a row. Reordering its fields would
        // still compile and would silently swap their meanings here.
        QCOMPARE(lobbyrules::statusLine({connecting, reconnecting, participate, signedIn, room}), line);
        QCOMPARE(lobbyrules::canRideOnline(participate, signedIn, room), canRide);
    }

    // The flag has three outcomes: true, false, or no value at all. The rows without a value all
    // have allow set, so it is the account or the private room that takes the flag away.
    void friendsFlag_data()
    {
        QTest::addColumn<int>("account"); // 0 none, 1 guest, 2 member
        QTest::addColumn<bool>("privateRoom");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::newRow("no account") << 0 << false << true << std::optional<bool>();
        QTest::newRow("guest") << 1 << false << true << std::optional<bool>();
        QTest::newRow("member in a private room") << 2 << true << true << std::optional<bool>();
        QTest::newRow("member, friends welcome") << 2 << false << true << std::optional<bool>(true);
        QTest::newRow("member, friends not asked") << 2 << false << false << std::optional<bool>(false);
    }
    void friendsFlag()
    {
        QFETCH(int, account);
        QFETCH(bool, privateRoom);
        QFETCH(bool, allow);
        QFETCH(std::optional<bool>, flag);
        std::optional<OnlineIdentity> identity;
        // The last field marks a guest, so account 1 gives a guest and account 2 a member.
        if (account > 0)
            identity = OnlineIdentity{"tok", "me", "Me", account == 1};
        QCOMPARE(lobbyrules::friendsFlag(identity, privateRoom, allow), flag);
    }

    void riderFilter_data()
    {
        QTest::addColumn<QList<OnlineRider>>("riders");
        QTest::addColumn<std::optional<QString>>("own");
        QTest::addColumn<QStringList>("kept");

        QList<OnlineRider> late;
        // Twelve refused riders come before one good one, and nothing is kept. The limit therefore
        // counts the entries looked at, not those accepted; otherwise "late" would get in.
        for (int k = 0; k < 12; ++k) {
            OnlineRider r = rider(QStringLiteral("bad%1").arg(k));
            r.watts = -1;
            late.append(r);
        }
        late.append(rider(QStringLiteral("late")));
        QTest::newRow("only the first 12 are looked at") << late << std::optional<QString>() << QStringList();

        // Sits exactly on four upper limits at once and is kept, so these limits are inclusive.
        OnlineRider limits = rider(QStringLiteral("edge"));
        limits.watts = 5000;
        limits.rpm = 300;
        limits.speed = 100;
        limits.distance = 10000000;
        // Each rider from here on breaks one rule, mostly by the smallest step: a name of 31
        // characters, a bike key of 49, a colour one past 0xFFFFFF.
        OnlineRider fast = rider(QStringLiteral("fast"));
        fast.speed = 100.5;
        OnlineRider longName = rider(QStringLiteral("long"), QString(31, 'x'));
        OnlineRider bigBike = rider(QStringLiteral("bike"));
        bigBike.bike = QString(49, 'b');
        OnlineRider colour = rider(QStringLiteral("colour"));
        colour.color = 0x1000000;
        OnlineRider unnamed = rider(QStringLiteral("unnamed"), QString());
        OnlineRider lost = rider(QStringLiteral("lost"));
        // NaN is neither above nor below a limit, so a check that only asks whether the distance
        // is too large would let it through.
        lost.distance = std::nan("");
        QTest::newRow("values at and beyond their limits")
            << QList<OnlineRider>{limits, fast, longName, bigBike, colour, unnamed, lost} << std::optional<QString>()
            << QStringList{"edge"};
        // The user's own entry is left out although its values are acceptable, as the row above
        // shows.
        QTest::newRow("the user's own entry") << QList<OnlineRider>{limits, rider("other")}
                                              << std::optional<QString>("edge") << QStringList{"other"};
        QTest::newRow("in the room's order") << QList<OnlineRider>{rider("c"), rider("a"), rider("b")}
                                             << std::optional<QString>() << QStringList{"c", "a", "b"};
    }
    void riderFilter()
    {
        QFETCH(QList<OnlineRider>, riders);
        QFETCH(std::optional<QString>, own);
        QFETCH(QStringList, kept);
        QCOMPARE(ids(lobbyrules::acceptedRiders(riders, {}, own)), kept);
    }

    // The first of two with one id; a kit a rider shared stays while its bike stays.
    void riderIdentity()
    {
        // Both entries are acceptable and differ only in name, so the name tells which one was
        // kept.
        const auto kept = lobbyrules::acceptedRiders({rider("edge"), rider("edge", "Second")}, {}, std::nullopt);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().name, QStringLiteral("Ana"));

        OnlineRider before = rider("kit");
        // The second argument holds the riders known before. The new entry for "kit" carries no
        // kit itself, so the one found in the result must come from here.
        before.sharedKit = RiderKit();
        QVERIFY(lobbyrules::acceptedRiders({rider("kit")}, {before}, std::nullopt).first().sharedKit);
        OnlineRider otherBike = rider("kit");
        // Same id, other bike: the earlier kit no longer applies.
        otherBike.bike = ClubBike(ClubBike::retro).key();
        QVERIFY(!lobbyrules::acceptedRiders({otherBike}, {before}, std::nullopt).first().sharedKit);
    }

    void locationFilter_data()
    {
        QTest::addColumn<QString>("trackID");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<QString>>("own");
        QTest::addColumn<bool>("kept");
        // Both coordinates lie on their limits, -90 and 180, and are accepted.
        QTest::newRow("edges") << "0123abcdef" << -90.0 << 180.0 << std::optional<QString>() << true;
        QTest::newRow("upper-case hex") << "0123ABCDEF" << 0.0 << 0.0 << std::optional<QString>() << false;
        // Every character is valid lower-case hex, so the length alone is what refuses it.
        QTest::newRow("33 characters") << QString(33, 'a') << 0.0 << 0.0 << std::optional<QString>() << false;
        QTest::newRow("empty track") << "" << 0.0 << 0.0 << std::optional<QString>() << false;
        QTest::newRow("latitude beyond") << "ab" << 90.5 << 0.0 << std::optional<QString>() << false;
        QTest::newRow("not a number") << "ab" << std::nan("") << 0.0 << std::optional<QString>() << false;
        // "a" is the id that locationFilter() gives its location, so this row matches the user's
        // own.
        QTest::newRow("the user's own") << "ab" << 0.0 << 0.0 << std::optional<QString>("a") << false;
    }
    void locationFilter()
    {
        QFETCH(QString, trackID);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<QString>, own);
        QFETCH(bool, kept);
        const RealLocation l{QStringLiteral("a"), QStringLiteral("Ana"), latitude, longitude, trackID};
        // The same location is passed twice, so a kept row expects 1 and not 2: repeated ids are
        // dropped here as they are for riders.
        QCOMPARE(lobbyrules::acceptedLocations({l, l}, own).size(), kept ? 1 : 0);
    }

    // The room's riders as a list model: each change of the room reaches the view as row
    // removals, insertions, moves and value changes, so a row a view holds stays on its rider.
    void riderRows()
    {
        RoomRiders model;
        // The spies count over the whole test and are not cleared, so each expected number below
        // is a running total.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.update({rider("a"), rider("b"), rider("c")});
        QCOMPARE(ids(model), (QStringList{"a", "b", "c"}));
        // Three signals for three riders: each row is announced on its own.
        QCOMPARE(inserted.size(), 3);
        // A persistent index follows its row through moves and removals, as a view's delegate
        // would. It stands for a row that the view still holds.
        const QPersistentModelIndex held = model.index(1); // "b"

        OnlineRider faster = rider("b", "Bo");
        faster.speed = 9;
        faster.watts = 250;
        // From a, b, c to c, b, d: a is removed, d is inserted, which makes four insertions in
        // total, and c and b change places.
        model.update({rider("c"), faster, rider("d")});
        QCOMPARE(ids(model), (QStringList{"c", "b", "d"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 4);
        // The order can be reached in more than one way, so only the presence of a move is
        // checked.
        QVERIFY(moved.size() >= 1);
        // Name, speed and watts of "b" changed together and give one signal; "c" stayed the same
        // and gives none.
        QCOMPARE(changed.size(), 1);
        QVERIFY(held.isValid());
        // The held row has moved, yet it still reads as the same rider with the new values.
        QCOMPARE(held.data(RoomRiders::NameRole).toString(), QStringLiteral("Bo"));
        QCOMPARE(held.data(RoomRiders::SpeedRole).toDouble(), 9.0);
        QCOMPARE(held.data(RoomRiders::WattsRole).toLongLong(), 250);
        QCOMPARE(held.data(RoomRiders::DistanceRole).toDouble(), 100.0);

        model.update({rider("c"), faster, rider("d")});
        QCOMPARE(changed.size(), 1); // the same room: nothing
        model.update({});
        QCOMPARE(model.rowCount(), 0);
        // Even emptying the room went through row removals. A reset would make every index a view
        // holds invalid.
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLobbyRules)
#include "tst_lobbyrules.moc"
