#include "CareerFixtures.h"

#include "career/CareerTab.h"
#include "career/RideMilestones.h"
#include "ride/Ride.h"

#include <QTest>
#include <QTimeZone>

using namespace pm;
using namespace pm::careertest;

namespace {

const QTimeZone &zone()
{
    static const QTimeZone tz("Europe/Berlin");
    return tz;
}

// A progression with 59 minutes and 99.9 km in the lifetime totals and nothing this week.
Progression before(const Rider &r)
{
    const double old = at(zone(), 2026, 1, 6);
    return Progression::build(r, {ride(r, old, 59 * 60, 99900, 0)}, at(zone(), 2026, 3, 4), zone());
}

Ride liveRide(const Rider &r)
{
    Ride ride;
    ride.rider = r;
    ride.source = RideInput::bluetooth;
    return ride;
}

QStringList ids(const QList<Progression::Badge> &list)
{
    QStringList out;
    for (const auto &b : list)
        out << b.id;
    return out;
}

} // namespace

class TestRideMilestones : public QObject {
    Q_OBJECT
private slots:
    void demoRideNeverToasts()
    {
        const Rider r = rider();
        const Progression p = before(r);
        Ride ride = liveRide(r);
        ride.source = RideInput::demo;
        RideMilestones m;
        for (double t = 0; t < 4000; t += 0.5) {
            ride.elapsed = t;
            ride.distance = t * 10;
            m.update(ride, p);
        }
        QVERIFY(m == RideMilestones());
    }

    void hoursBadgeAtSixtyMinutes()
    {
        const Rider r = rider();
        const Progression p = before(r);
        Ride ride = liveRide(r);
        RideMilestones m;
        ride.elapsed = 0.4;
        m.update(ride, p); // t = 0 is evaluated once
        QCOMPARE(m.second, std::int64_t(0));
        ride.elapsed = 59.9;
        m.update(ride, p);
        QVERIFY(!m.current);
        ride.elapsed = 60.2;
        m.update(ride, p);
        QVERIFY(m.current);
        QCOMPARE(m.current->id, QStringLiteral("hours.1"));
        QCOMPARE(m.current->value, 1.0);
        QCOMPARE(m.current->progressText(), QStringLiteral("1 / 1 h"));
        QCOMPARE(m.until, 66.2);
    }

    void oncePerWholeSecond()
    {
        const Rider r = rider();
        const Progression p = before(r);
        Ride ride = liveRide(r);
        RideMilestones m;
        ride.elapsed = 10.1;
        m.update(ride, p);
        QCOMPARE(m.second, std::int64_t(10));
        // Within the same second the ride passes 100 km: not evaluated until the next second.
        ride.elapsed = 10.9;
        ride.distance = 200;
        m.update(ride, p);
        QVERIFY(m.queue.isEmpty() && !m.current);
        ride.elapsed = 15.3; // a jump evaluates once, at 15
        m.update(ride, p);
        QCOMPARE(m.second, std::int64_t(15));
        QCOMPARE(m.current->id, QStringLiteral("km.100"));
        QCOMPARE(m.current->value, 100.0);
    }

    // Three badges completing in one second show one after another, 6 s apart, and a paused
    // ride (time standing still) freezes the toasts.
    void queueAndPause()
    {
        const Rider r = rider();
        const Progression p = before(r);
        Ride ride = liveRide(r);
        RideMilestones m;
        ride.elapsed = 60.5;
        ride.distance = 25000; // km.100, week.coast; and hours.1 from the time
        ride.ascent = 10;
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("km.100"));
        QCOMPARE(ids(m.queue), QStringList({"hours.1", "week.coast"}));
        // Paused: the same elapsed time over many ticks changes nothing.
        const RideMilestones frozen = m;
        for (int i = 0; i < 100; ++i)
            m.update(ride, p);
        QVERIFY(m == frozen);
        ride.elapsed = 66.4;
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("km.100"));
        ride.elapsed = 66.6; // second 66 was evaluated already: nothing advances
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("km.100"));
        ride.elapsed = 67.0;
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("hours.1"));
        QCOMPARE(m.until, 73.0);
        ride.elapsed = 73.1;
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("week.coast"));
        ride.elapsed = 80.0;
        m.update(ride, p);
        QVERIFY(!m.current);
        QCOMPARE(m.seen.size(), 3);
    }

    void lapHold()
    {
        const Rider r = rider();
        const Progression p = before(r);
        Ride ride = liveRide(r);
        ride.previousLap = 600;
        ride.lapStart = 57;
        RideMilestones m;
        ride.elapsed = 60.1; // hours.1 completes 3 s after the lap
        m.update(ride, p);
        QVERIFY(!m.current);
        QCOMPARE(ids(m.queue), QStringList({"hours.1"}));
        ride.elapsed = 63.5;
        m.update(ride, p);
        QVERIFY(!m.current);
        ride.elapsed = 64.0; // 7 s after the lap start
        m.update(ride, p);
        QCOMPARE(m.current->id, QStringLiteral("hours.1"));
        // Without a previous lap nothing is held.
        Ride first = liveRide(r);
        first.lapStart = 57;
        first.elapsed = 60.1;
        RideMilestones n;
        n.update(first, p);
        QCOMPARE(n.current->id, QStringLiteral("hours.1"));
    }

    // Counts, days, streaks and already earned badges never toast.
    void neverToasted()
    {
        const Rider r = rider();
        QList<RideSummary> h;
        for (int i = 0; i < 9; ++i)
            h << ride(r, at(zone(), 2026, 3, 2, 8 + i), 500, 1000); // 75 min, 9 km
        const Progression p = Progression::build(r, h, at(zone(), 2026, 3, 2, 20), zone());
        QVERIFY(find(p.badges, "rides.1")->isEarned());
        Ride ride = liveRide(r);
        RideMilestones m;
        for (double t = 0; t < 7300; t += 1) {
            ride.elapsed = t;
            ride.distance = t * 10;
            m.update(ride, p);
        }
        QVERIFY(!m.seen.contains("rides.10"));
        QVERIFY(!m.seen.contains("week.days"));
        QVERIFY(!m.seen.contains("km.25") || !find(p.badges, "km.25")->isEarned());
        QVERIFY(m.seen.contains("week.coast")); // 9 km before + 11 km live
        QVERIFY(m.seen.contains("week.time"));
        QVERIFY(find(p.badges, "hours.1")->isEarned());
        QVERIFY(!m.seen.contains("hours.1")); // earned before the ride
        QVERIFY(!m.seen.contains("weeks.2"));
    }

    void careerTabs()
    {
        QCOMPARE(careerTabFromRawValue(u"overview"), std::optional<CareerTab>());
        QCOMPARE(careerTabFromRawValue(u"Stats"), std::optional(CareerTab::Stats));
        QStringList raw;
        for (CareerTab t : allCareerTabs())
            raw << rawValue(t);
        QCOMPARE(raw, QStringList({"Overview", "Badges", "Missions", "Stats", "Garage"}));
    }
};

QTEST_GUILESS_MAIN(TestRideMilestones)
#include "tst_ride_milestones.moc"
