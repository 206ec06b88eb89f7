/*
 * Checks how RiderPack turns the riders reported by the server into poses near the user, and that
 * SceneRiders::packJoints makes finite matrices from such poses. Each update takes the records,
 * the world, the user's position and a clock time in seconds. The pack keeps a track for the
 * riders it placed and carries lane, position and crank angle over to the next update, so the
 * order and times of the calls matter. Within one update the records are handled in list order,
 * which decides who gets a lane, who counts as a duplicate and who is dropped.
 */
#include "online/RiderPack.h"
#include "reallife/TrackFixtures.h"
#include "ride/RideWorld.h"
#include "scene/gl/SceneRiders.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pm;

namespace {

// Makes a record that passes the pack's checks, so a test needs to change only the field it is
// about. With speed and cadence at zero the rider neither moves on nor pedals between updates.
OnlineRider rider(const QString &id, double distance, double speed = 0, std::int64_t rpm = 0)
{
    OnlineRider r;
    r.id = id;
    r.name = QStringLiteral("Rider ") + id;
    r.distance = distance;
    r.speed = speed;
    r.rpm = rpm;
    r.watts = 200;
    r.bike = QStringLiteral("retro");
    r.color = 0x123456;
    return r;
}

const RideWorld dunes(RideWorld::Kind::dunes); // 4000 m lap

// Keeps the order in which the pack placed the riders, so comparing the list checks order as well
// as choice.
QStringList ids(const std::vector<PackPose> &poses)
{
    QStringList out;
    for (const PackPose &p : poses)
        out.append(p.id);
    return out;
}

// Returns true for an empty list, so callers for whom matrices must exist have to check the size
// themselves.
bool allFinite(const std::vector<Float4x4> &matrices)
{
    for (const Float4x4 &m : matrices)
        for (const Float4 &c : m.columns)
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
                return false;
    return true;
}

} // namespace

class TestRiderPack : public QObject
{
    Q_OBJECT

private slots:
    void emptyListClearsTracks()
    {
        RiderPack pack;
        QCOMPARE(pack.update({rider("a", 10)}, dunes, 0, 1).size(), std::size_t(1));
        QCOMPARE(pack.tracks().size(), 1);
        // An update without riders drops the tracks but still stores its time, so the next step is
        // measured from 2 and not from 1.
        QVERIFY(pack.update({}, dunes, 0, 2).empty());
        QVERIFY(pack.tracks().isEmpty());
        QCOMPARE(pack.lastTime(), std::optional<double>(2));
    }

    // The user stands at 1000 m. Riders from 8 m behind to 120 m ahead are drawn, both limits
    // included.
    void window_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<float>("gap");
        QTest::newRow("120 ahead") << false << 1120.0 << true << 120.0f;
        QTest::newRow("120.01 ahead") << false << 1120.01 << false << 0.0f;
        QTest::newRow("8 behind") << false << 992.0 << true << -8.0f;
        QTest::newRow("8.01 behind") << false << 991.99 << false << 0.0f;
        // 4995 is 3995 m ahead, which on the 4000 m lap is the same as 5 m behind. A route has no
        // lap to wrap around, so in the next row the same rider is far out of the window.
        QTest::newRow("a lap less 5 ahead") << false << 4995.0 << true << -5.0f;
        QTest::newRow("on a route a lap less 5 ahead") << true << 4995.0 << false << 0.0f;
        QTest::newRow("on a route 100 ahead") << true << 1100.0 << true << 100.0f;
    }
    void window()
    {
        QFETCH(bool, route);
        QFETCH(double, distance);
        QFETCH(bool, drawn);
        QFETCH(float, gap);
        // The route is 1999 times 4, or 7996 m long, so 4995 m still lies on it and only the
        // missing wrap decides.
        const RideWorld world = route ? RideWorld::route(trackfixture::flat(2000, 4)) : dunes;
        RiderPack pack;
        const auto poses = pack.update({rider("a", distance)}, world, 1000, 5);
        QCOMPARE(poses.size(), std::size_t(drawn ? 1 : 0));
        // When no pose is expected the list is empty and must not be indexed.
        if (drawn)
            QCOMPARE(poses[0].gap, gap);
    }

    // Each upper limit is tested with the last accepted and the first refused value. The colour
    // limit is tighter than on the wire: a state decodes with any colour of 32 bits, but the pack
    // draws only those of 24.
    void recordChecks_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("drawn");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 0 distance, 1 speed, 2 watts, 3 rpm, 4 colour
        QTest::newRow("distance 10,000,000") << 0 << 10000000.0 << true;
        QTest::newRow("distance above") << 0 << 10000000.5 << false;
        QTest::newRow("distance negative") << 0 << -1.0 << false;
        QTest::newRow("distance NaN") << 0 << nan << false;
        QTest::newRow("speed 100") << 1 << 100.0 << true;
        QTest::newRow("speed 100.5") << 1 << 100.5 << false;
        QTest::newRow("speed NaN") << 1 << nan << false;
        QTest::newRow("watts 5000") << 2 << 5000.0 << true;
        QTest::newRow("watts 5001") << 2 << 5001.0 << false;
        QTest::newRow("watts -1") << 2 << -1.0 << false;
        QTest::newRow("rpm 300") << 3 << 300.0 << true;
        QTest::newRow("rpm 301") << 3 << 301.0 << false;
        QTest::newRow("colour 0xFFFFFF") << 4 << double(0xFFFFFF) << true;
        QTest::newRow("colour 0x1000000") << 4 << double(0x1000000) << false;
    }
    void recordChecks()
    {
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(bool, drawn);
        OnlineRider r = rider("a", 0);
        switch (field) {
        case 0: r.distance = value; break;
        case 1: r.speed = value; break;
        // Rows with NaN use only distance and speed, so it does not reach these integer casts,
        // where the conversion would be undefined.
        case 2: r.watts = std::int64_t(value); break;
        case 3: r.rpm = std::int64_t(value); break;
        case 4: r.color = std::int64_t(value); break;
        }
        RiderPack pack;
        // The user stands right beside the rider.
        const double position = std::isfinite(r.distance) ? r.distance - 1 : 0;
        // The user follows 1 m behind the rider, so the window cannot be what drops the record. At
        // distance −1 the user is at −2, and only the range check is left to refuse it.
        QCOMPARE(pack.update({r}, RideWorld(RideWorld::Kind::alpine), position, 1).size(), std::size_t(drawn ? 1 : 0));
    }

    // Every record sits at the same valid distance with an id of its own, so each refusal comes
    // from the one text that was changed.
    void nameAndIdChecks()
    {
        RiderPack pack;
        OnlineRider noName = rider("a", 10);
        noName.name.clear();
        OnlineRider longName = rider("b", 10);
        longName.name = QString(31, 'x');
        OnlineRider longId = rider(QString(129, 'i'), 10);
        OnlineRider longBike = rider("c", 10);
        longBike.bike = QString(49, 'b');
        OnlineRider emptyId = rider("", 10);
        OnlineRider wideName = rider("d", 10);
        // Thirty é characters are 60 bytes in UTF-8 and still pass, so the name limit does not
        // count bytes.
        wideName.name = QString(30, QChar(0xE9));
        QCOMPARE(ids(pack.update({noName, longName, longId, longBike, emptyId, wideName}, dunes, 0, 1)), QStringList{"d"});
    }

    void firstRecordWins()
    {
        RiderPack pack;
        OnlineRider far = rider("a", 500); // out of the window: does not block the later record
        OnlineRider first = rider("a", 10);
        OnlineRider second = rider("a", 20);
        // The window is checked before an id counts as taken: the record at 500 m is left out, the
        // one at 10 m is drawn, and the one at 20 m is a duplicate.
        const auto poses = pack.update({far, first, second}, dunes, 0, 1);
        QCOMPARE(poses.size(), std::size_t(1));
        QCOMPARE(poses[0].gap, 10.0f);
    }

    void twelveAtMost()
    {
        QList<OnlineRider> riders;
        // The distances run from 5 to 113 m, all inside the window, so only the limit of twelve
        // can drop the last rider.
        for (int i = 0; i < 13; ++i)
            riders.append(rider(QString::number(i), 9 * i + 5));
        RiderPack pack;
        const auto poses = pack.update(riders, dunes, 0, 1);
        QCOMPARE(poses.size(), std::size_t(12));
        QCOMPARE(poses.back().id, QStringLiteral("11"));
    }

    void laneClashes()
    {
        QList<OnlineRider> riders;
        // Six riders within 1.5 m of each other clash pairwise. Each new one takes the next free
        // lane of five, and the sixth finds none.
        for (int i = 0; i < 6; ++i)
            riders.append(rider(QString::number(i), 10 + 0.3 * i));
        RiderPack pack;
        const auto poses = pack.update(riders, dunes, 0, 1);
        QCOMPARE(poses.size(), std::size_t(5));
        QList<float> lanes;
        for (const PackPose &p : poses)
            lanes.append(p.lane);
        QCOMPARE(lanes, (QList<float>{0.42f, -0.65f, 2.52f, -1.70f, -2.68f}));
        // A rider without a lane gets no track either, so it would start as a new one in a later
        // update.
        QVERIFY(!pack.tracks().contains(QStringLiteral("5")));
        // The crank angles of new riders follow the poses placed so far.
        QCOMPARE(poses[0].phase, 0.0f);
        // A new rider's crank starts 1.76 rad further for each pose placed before it, which keeps
        // neighbours from pedalling in step.
        QCOMPARE(poses[1].phase, 1.76f);
    }

    void clashMovesToFirstFreeLane()
    {
        RiderPack pack;
        // All updates here use time 1, so no time passes between them. When y moves from 60 to
        // 10.5 the jump is large enough to snap, which puts it beside x at once.
        pack.update({rider("y", 60), rider("x", 10)}, dunes, 0, 1); // y takes 0.42, x −0.65
        // y rides up beside x: its own lane is free, so it keeps it.
        auto poses = pack.update({rider("x", 10), rider("y", 10.5)}, dunes, 0, 1);
        QCOMPARE(poses[0].lane, -0.65f);
        QCOMPARE(poses[1].lane, 0.42f);
        // A newcomer placed first takes 0.42; x keeps −0.65; y, whose lane is now taken close
        // by, moves to the first free lane of the table.
        poses = pack.update({rider("z", 10.2), rider("x", 10), rider("y", 10.5)}, dunes, 0, 1);
        QCOMPARE(poses[0].lane, 0.42f);
        QCOMPARE(poses[1].lane, -0.65f);
        QCOMPARE(poses[2].lane, 2.52f);
        // The new lane is also stored in the track, so y stays there in later updates and does not
        // swing back to 0.42.
        QCOMPARE(pack.tracks().value(QStringLiteral("y")).lane, 2.52f);
    }

    void smoothingAndSnap()
    {
        // A rider whose target jumps 6 m snaps; 4 m is smoothed at 9/s.
        RiderPack pack;
        pack.update({rider("a", 10)}, dunes, 0, 1);
        // Only 0.1 s has passed, but a target 6 m away is taken over at once instead of being
        // approached.
        auto poses = pack.update({rider("a", 16)}, dunes, 0, 1.1);
        QCOMPARE(poses[0].gap, 16.0f);
        RiderPack smooth;
        smooth.update({rider("a", 10)}, dunes, 0, 1);
        poses = smooth.update({rider("a", 14)}, dunes, 0, 1.1);
        // The share of the way covered in 0.1 s is 1 − e^−0.9, about 0.593. Of the 4 m the rider
        // makes about 2.37, so the gap is near 12.37.
        const double w = 1 - std::exp(-9 * 0.1);
        QCOMPARE(poses[0].gap, float(14 + (10 + w * 4) - 14));
    }

    void extrapolationStops()
    {
        // Reports stop changing: the rider moves on for 0.33 s, then settles at distance + speed·0.33.
        RiderPack pack;
        pack.update({rider("a", 10, 10)}, dunes, 0, 0);
        std::vector<PackPose> poses;
        // The time is computed from the index and not summed up, so rounding errors do not build
        // up over the steps.
        for (int i = 1; i <= 100; ++i)
            poses = pack.update({rider("a", 10, 10)}, dunes, 0, i * 0.01);
        // 10 m plus 10 m/s for 0.33 s is 13.3 m. After one second the gap may be off by a
        // millimetre; after two the tighter limit shows that the rider has settled and does not
        // drift on.
        QVERIFY(std::abs(poses[0].gap - 13.3f) < 1e-3f);
        for (int i = 101; i <= 200; ++i)
            poses = pack.update({rider("a", 10, 10)}, dunes, 0, i * 0.01);
        QVERIFY(std::abs(poses[0].gap - 13.3f) < 1e-4f);
    }

    void frameSteps()
    {
        // A step of 0.5 s counts as 0.15 s; a clock going backwards counts as 0.
        RiderPack pack;
        pack.update({rider("a", 10, 0, 60)}, dunes, 0, 1);
        auto poses = pack.update({rider("a", 10, 0, 60)}, dunes, 0, 1.5);
        // 60 rpm is 2π rad per second, so the 0.15 s that count turn the crank by about 0.94 rad.
        // The full 0.5 s would have made half a turn.
        QCOMPARE(poses[0].phase, float(std::fmod(0.15 * 60 * std::numbers::pi / 30, 2 * std::numbers::pi)));
        const float before = poses[0].phase;
        poses = pack.update({rider("a", 10, 0, 60)}, dunes, 0, 1.0);
        QCOMPARE(poses[0].phase, before);
        // A NaN time counts as a step of zero too; otherwise it would spread into the phase and
        // stay there.
        poses = pack.update({rider("a", 10, 0, 60)}, dunes, 0, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(poses[0].phase, before);
    }

    void poseFields()
    {
        OnlineRider green = rider("g", 10);
        green.green = true;
        green.rpm = 200;
        green.watts = 900;
        green.speed = 7.5;
        green.bike = QStringLiteral("nosuchbike");
        RiderKit kit;
        kit.jersey = RiderKit::Finish::gold;
        green.sharedKit = kit;
        RiderPack pack;
        // Copies the pose, because the list returned by update is a temporary that is gone after
        // this statement.
        const PackPose p = pack.update({green}, dunes, 0, 1)[0];
        // The green mark replaces the colour in the record, 0x123456.
        QCOMPARE(p.color, 0x11DF63u);
        // An unknown bike name falls back to this model and does not drop the rider.
        QCOMPARE(p.model, ClubBike(ClubBike::terraRace));
        QCOMPARE(p.activity, 1.6f);
        QVERIFY(std::abs(p.effort - 3.6734693f) < 1e-5f);
        QCOMPARE(p.speed, 7.5f);
        QCOMPARE(p.kit, std::optional<RiderKit>(kit));
        QCOMPARE(p.name, QStringLiteral("Rider g"));
        const double radius = ClubBike(ClubBike::terraRace).frameGeometry().wheelRadius;
        // The wheel angle follows from the distance: 10 m divided by the radius of the bike
        // actually drawn, reduced to one turn.
        QCOMPARE(p.roll, float(std::fmod(10 / radius, 2 * std::numbers::pi)));
    }

    void ridersLeaveAndComeBack()
    {
        RiderPack pack;
        // Placed in this order, a takes lane 0.42 and b −0.65.
        pack.update({rider("a", 10), rider("b", 20)}, dunes, 0, 1);
        // A known rider keeps its lane when it comes first.
        QCOMPARE(pack.update({rider("b", 20)}, dunes, 0, 1.1)[0].lane, -0.65f);
        // "a" left: its track is gone, and it starts afresh in the lane of its placement order.
        QVERIFY(!pack.tracks().contains(QStringLiteral("a")));
        const auto poses = pack.update({rider("b", 20), rider("a", 10)}, dunes, 0, 1.2);
        // Being second, a gets the second lane and not its former 0.42. It shares −0.65 with b,
        // which is allowed because the two are 10 m apart.
        QCOMPARE(poses[1].lane, -0.65f);
        QCOMPARE(poses[1].phase, 1.76f);
    }

    void transformsFinite_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("zero") << 0.0f;
        // Close to the largest float, about 3.4e38, so almost any product with it overflows to
        // infinity unless the value is limited first.
        QTest::newRow("large") << 3e38f;
        QTest::newRow("negative large") << -3e38f;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity();
    }
    void transformsFinite()
    {
        QFETCH(float, value);
        const auto track = trackfixture::flat(200, 4);
        for (const RideWorld &world : {RideWorld(RideWorld::Kind::vuraz), RideWorld(RideWorld::Kind::alpine), RideWorld::route(track)}) {
            // Passes 0 to 6 spoil one pose field each, pass 7 the position. Pass 8 changes nothing
            // and shows that the plain pose works.
            for (int field = 0; field < 9; ++field) {
                PackPose p;
                p.gap = 3;
                p.speed = 8;
                // Points into p, which is made anew in each pass, so a bad value does not carry
                // over to the next field.
                float *fields[] = {&p.gap, &p.lane, &p.phase, &p.roll, &p.activity, &p.effort, &p.speed};
                float position = 100;
                if (field < 7)
                    *fields[field] = value;
                else if (field == 7)
                    position = value;
                const auto m = SceneRiders::packJoints(world, position, p);
                // Has to come first, since allFinite would accept an empty list.
                QVERIFY2(m.size() > 4, qPrintable(world.rawValue()));
                QVERIFY2(allFinite(m), qPrintable(world.rawValue() + QStringLiteral(" field %1").arg(field)));
            }
        }
    }

    void packPosesFiniteForAnyRiders()
    {
        // Whatever the records hold, the poses the pack hands out transform to finite matrices.
        const double values[] = {0, -1, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), 119.9, 4e6};
        // One pack serves all 64 combinations, so whatever a record leaves in the track of a also
        // meets the records after it.
        RiderPack pack;
        double now = 0;
        for (double d : values)
            for (double s : values) {
                OnlineRider r = rider("a", d, s, 300);
                const double position = std::isfinite(d) ? d - 10 : 0;
                // The time advances once per update, not once per pose, because the range of the
                // loop is evaluated a single time. A record the pack refuses gives no pose, and
                // the body is then skipped.
                for (const PackPose &p : pack.update({r}, dunes, position, now += 0.1))
                    QVERIFY(allFinite(SceneRiders::packJoints(dunes, float(std::fmod(position, 4000.0)), p)));
            }
    }

    void straightRoadNoLean()
    {
        // On a straight route the bike's up axis stays vertical.
        const RideWorld world = RideWorld::route(trackfixture::flat(200, 4));
        PackPose p;
        p.gap = 10;
        p.speed = 20;
        const auto m = SceneRiders::packJoints(world, 100, p);
        // Without a bend there is nothing to lean into even at speed 20, so both matrices have to
        // stay exactly the identity.
        QCOMPARE(m[0], Float4x4::identity());
        QCOMPARE(m[3], Float4x4::identity());
    }
};

// No window or GL context is needed, since the tests call packJoints only for the matrices it
// calculates.
QTEST_GUILESS_MAIN(TestRiderPack)
#include "tst_riderpack.moc"
