/*
 * Runs table-driven checks of the edits a Library makes to itself, with nothing read from or
 * written to disk. Each test takes its rows from the function of the same name ending in _data,
 * builds a fresh fixture with library(), applies one edit and compares the outcome as an ordered
 * list of short names. Riders and workouts are told apart by id, so a row replaces an entry by
 * borrowing its id and adds one by keeping a new id. Worlds travel through the tables as words,
 * which world() and worldName() turn into values and back.
 */
#include "library/Library.h"
#include "reallife/TrackFixtures.h"
#include "ride/RideWorld.h"

#include <QTest>

using pm::Library;
using pm::RideWorld;
using pm::Rider;
using pm::Workout;

namespace {

const QString routeA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString routeB = QStringLiteral("abcdef0123456789abcdef0123456789");

// The tests count on makeDefault giving each rider its own id. With a shared id, storing "New"
// would replace a rider where the table expects an addition.
Rider rider(const QString &name)
{
    Rider r = Rider::makeDefault();
    r.name = name;
    return r;
}

// Copies of one built-in workout would share its id, and storeWorkout matches by id, so each copy
// gets a fresh one.
Workout workout(const QString &name)
{
    Workout w = Workout::builtIn().first();
    w.id = QUuid::createUuid();
    w.name = name;
    return w;
}

// Riders "A", "B", "C", B active; workouts "W1", "W2".
Library library()
{
    Library l;
    l.riders = {rider("A"), rider("B"), rider("C")};
    l.active = l.riders[1].id;
    l.workouts = {workout("W1"), workout("W2")};
    return l;
}

// Keeps the order of the items, so comparing two results checks positions as well as content.
template <typename T> QStringList names(const QList<T> &items)
{
    QStringList out;
    for (const T &item : items)
        out << item.name;
    return out;
}

// A world by name: "vuraz", "routeA", "routeB" or "none".
std::optional<RideWorld> world(const QString &name)
{
    if (name == QLatin1String("vuraz"))
        return RideWorld(RideWorld::Kind::vuraz);
    // Any name that starts with "route" but is not "routeA" gets the id of routeB, so a mistyped
    // row still yields a route.
    if (name.startsWith(QLatin1String("route")))
        return RideWorld::route(trackfixture::flat(26, 4, name, name == QLatin1String("routeA") ? routeA : routeB));
    return std::nullopt;
}

// Undoes world() for the four names the tables use. A route is told by its track's id, and an id
// other than routeA's reads as "routeB".
QString worldName(const std::optional<RideWorld> &w)
{
    if (!w)
        return QStringLiteral("none");
    if (!w->isRoute())
        return w->kind() == RideWorld::Kind::vuraz ? QStringLiteral("vuraz") : w->rawValue();
    return w->track()->id() == routeA ? QStringLiteral("routeA") : QStringLiteral("routeB");
}

} // namespace

// The library's edits in memory: riders and workouts stored by id, the active rider edited on a
// copy, a removed route forgotten by the riders who preferred it.
class TestLibraryEdits : public QObject
{
    Q_OBJECT

private slots:
    void storeRider_data()
    {
        QTest::addColumn<int>("replaces"); // index of the rider with the stored id, -1: a new rider
        QTest::addColumn<QStringList>("after");

        QTest::newRow("replaces the first") << 0 << QStringList{"New", "B", "C"};
        QTest::newRow("replaces the active") << 1 << QStringList{"A", "New", "C"};
        QTest::newRow("replaces the last") << 2 << QStringList{"A", "B", "New"};
        QTest::newRow("adds a new rider last") << -1 << QStringList{"A", "B", "C", "New"};
    }

    void storeRider()
    {
        QFETCH(int, replaces);
        QFETCH(QStringList, after);

        Library l = library();
        const QUuid active = l.active;
        Rider stored = rider("New");
        // Borrowing the id makes this a replacement. For -1 the id from rider() stays, no stored
        // rider matches it, and "New" lands at the end.
        if (replaces >= 0)
            stored.id = l.riders[replaces].id;
        l.storeRider(stored);
        QCOMPARE(names(l.riders), after);
        // The name list can't show whether the other fields were stored too, so the whole rider is
        // compared at the place where "New" is expected.
        QVERIFY(l.riders[after.indexOf("New")] == stored);
        QCOMPARE(l.active, active); // storing does not make a rider active
    }

    void storeWorkout_data()
    {
        QTest::addColumn<int>("replaces");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("replaces the first") << 0 << QStringList{"New", "W2"};
        QTest::newRow("replaces the second in place") << 1 << QStringList{"W1", "New"};
        // Unlike a new rider, which goes last, a new workout goes to the front.
        QTest::newRow("adds a new workout first") << -1 << QStringList{"New", "W1", "W2"};
    }

    void storeWorkout()
    {
        QFETCH(int, replaces);
        QFETCH(QStringList, after);

        Library l = library();
        Workout stored = workout("New");
        if (replaces >= 0)
            stored.id = l.workouts[replaces].id;
        l.storeWorkout(stored);
        QCOMPARE(names(l.workouts), after);
    }

    void editActiveRider_data()
    {
        QTest::addColumn<int>("active"); // index of the active rider, -1: an id no rider has
        QTest::addColumn<bool>("edit");  // false: a null edit
        QTest::addColumn<QStringList>("after"); // empty: no copy

        QTest::newRow("first") << 0 << true << QStringList{"A!", "B", "C"};
        QTest::newRow("middle") << 1 << true << QStringList{"A", "B!", "C"};
        QTest::newRow("null edit: an equal copy") << 1 << false << QStringList{"A", "B", "C"};
        QTest::newRow("no rider has the active id") << -1 << true << QStringList{};
    }

    void editActiveRider()
    {
        QFETCH(int, active);
        QFETCH(bool, edit);
        QFETCH(QStringList, after);

        Library l = library();
        // A newly created id matches none of the three riders, which gives the -1 row its missing
        // active rider.
        l.active = active >= 0 ? l.riders[active].id : QUuid::createUuid();
        const Library before = l;
        // Stays empty when the row has no edit. Calling an empty std::function throws, so
        // withActiveRiderEdited has to check it before use.
        std::function<void(Rider &)> change;
        if (edit)
            change = [](Rider &r) { r.name += QLatin1Char('!'); };
        const std::optional<Library> copy = l.withActiveRiderEdited(change);
        QVERIFY(l == before); // the library itself is untouched
        QCOMPARE(copy.has_value(), !after.isEmpty());
        if (!copy)
            return;
        QCOMPARE(names(copy->riders), after);
        QCOMPARE(copy->active, l.active);
        QVERIFY(copy->workouts == l.workouts);
    }

    void activeIndex_data()
    {
        QTest::addColumn<int>("active"); // -1: an id no rider has
        QTest::addColumn<int>("index");

        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 2 << 2;
        QTest::newRow("unknown id: the first") << -1 << 0;
    }

    // An unknown active id gives 0, the same as the first rider, so the index alone can't tell the
    // two apart. withActiveRiderEdited does tell them apart, by returning no copy.
    void activeIndex()
    {
        QFETCH(int, active);
        QFETCH(int, index);

        Library l = library();
        l.active = active >= 0 ? l.riders[active].id : QUuid::createUuid();
        QCOMPARE(l.activeIndex(), index);
    }

    void forgetRoute_data()
    {
        QTest::addColumn<QStringList>("preferred"); // each rider's preferred world
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("the route's riders return to Vuraz Coast")
            << QStringList{"routeA", "routeB", "routeA"} << routeA << QStringList{"vuraz", "routeB", "vuraz"};
        QTest::newRow("other worlds stay") << QStringList{"vuraz", "none", "routeB"} << routeA
                                           << QStringList{"vuraz", "none", "routeB"};
        QTest::newRow("an unknown route changes nothing")
            << QStringList{"routeA", "routeB", "none"} << QStringLiteral("ffff")
            << QStringList{"routeA", "routeB", "none"};
    }

    void forgetRoute()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, removed);
        QFETCH(QStringList, after);

        Library l = library();
        // The row's worlds go to the riders by position, so a row may name at most three.
        for (int i = 0; i < preferred.size(); ++i)
            l.riders[i].preferredWorld = world(preferred[i]);
        l.forgetRoute(removed);
        QStringList out;
        for (const Rider &r : l.riders)
            out << worldName(r.preferredWorld);
        QCOMPARE(out, after);
    }

    void onRoute_data()
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<bool>("onA");

        QTest::newRow("the route") << "routeA" << true;
        QTest::newRow("another route") << "routeB" << false;
        QTest::newRow("a built-in world") << "vuraz" << false;
    }

    void onRoute()
    {
        QFETCH(QString, world);
        QFETCH(bool, onA);
        // The column variable hides the helper of the same name, hence the leading colons. The
        // result is dereferenced unchecked, so a row here must not use "none", which gives an
        // empty optional.
        QCOMPARE(Library::onRoute(*::world(world), routeA), onA);
    }
};

// No window or GUI is needed here, so the tests run under a plain core application.
QTEST_GUILESS_MAIN(TestLibraryEdits)
#include "tst_library_edits.moc"
