/*
 * Checks the speed model that turns a rider's power into road speed, from its constants up to the
 * speed at which it settles. SpeedModel::make derives mass, drag area, rolling coefficient and
 * efficiency from a rider and an input kind, and air() turns elevation or a weather reading into
 * density, wind and wet rolling. forces() joins both with a grade, and step() then advances the
 * speed by one time slice. The tests follow that chain, so a wrong constant near its start can
 * also fail the later ones.
 */
#include "ride/RideWeather.h"
#include "ride/BikePhysicsProfile.h"
#include "ride/Rider.h"
#include "ride/SpeedModel.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pm;

namespace {

// Without a height the default rider's body profile is left as it is; with one, a fresh profile
// replaces it, so its other fields hold their defaults.
Rider rider(double weight = 75, std::optional<int> height = std::nullopt)
{
    Rider r = Rider::makeDefault();
    r.weight = weight;
    if (height) {
        BodyProfile body;
        body.height = *height;
        r.bodyProfile = body;
    }
    return r;
}

// Wind direction is in degrees, while the model takes its heading in radians. Fields without a
// parameter here keep the defaults of RideWeather.
RideWeather weather(double pressure, double temperature, double wind = 0, double from = 0, double rain = 0, int code = 0)
{
    RideWeather w;
    w.pressure = pressure;
    w.temperature = temperature;
    w.wind = wind;
    w.from = from;
    w.precipitation = rain;
    w.code = code;
    return w;
}

// Runs the model at constant power until the speed settles.
double settle(const SpeedModel &model, double watts, double grade)
{
    // Grade and air stay constant, so the forces are computed once; step() works out what depends
    // on speed.
    const SpeedModel::Forces f = model.forces(false, grade, SpeedModel::air(nullptr, 0, 0));
    double v = 0;
    // 20000 steps of 0.1 s are 2000 s of riding. step() expects power at the wheel, so the
    // drivetrain loss is taken off first: 150 W at 0.975 becomes 146.25 W.
    for (int i = 0; i < 20000; ++i)
        v = SpeedModel::step(v, model.efficiency * watts, 0.1, f).speed;
    return v;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class PhysicsTest : public QObject
{
    Q_OBJECT

private slots:
    void buildingTheModel()
    {
        const SpeedModel demo = SpeedModel::make(rider(), RideInput::demo);
        QCOMPARE(demo.position, SpeedSettings::Position::hoods); // default kit has drop bars
        QCOMPARE(demo.cda, 0.32);                                // size 1.0 on the hoods
        QCOMPARE(demo.tyre, QStringLiteral("Stock 40 mm"));
        QCOMPARE(demo.meter, SpeedSettings::PowerMeter::crank);  // a demo counts the drivetrain loss
        QCOMPARE(demo.efficiency, 0.975);
        QCOMPARE(demo.crr, 0.0055);
        // 10.05 kg of bike and the 75 kg rider make the 85.05 kg that the later force tests rely
        // on.
        QVERIFY(std::abs(demo.bikeKg - 10.05) < 1e-12);
        QVERIFY(std::abs(demo.mass - 85.05) < 1e-12);
        QVERIFY(demo.rotatingMass > 0);

        // The same rider over Bluetooth defaults to a hub meter, which measures behind the
        // drivetrain, so no loss is taken off.
        const SpeedModel hub = SpeedModel::make(rider(), RideInput::bluetooth);
        QCOMPARE(hub.meter, SpeedSettings::PowerMeter::hub);
        QCOMPARE(hub.efficiency, 1.0);

        // A kit with another bike and tyre changes three derived values at once: position, tyre
        // and drivetrain efficiency.
        Rider flat = rider();
        flat.kit = RiderKit{};
        flat.kit->clubBike = ClubBike::kubikes;
        flat.kit->design = RiderKit::Design{{"tyres", "Continental GP 5000"}};
        const SpeedModel upright = SpeedModel::make(flat, RideInput::demo);
        QCOMPARE(upright.position, SpeedSettings::Position::upright);
        QCOMPARE(upright.tyre, QStringLiteral("Continental GP 5000"));
        QCOMPARE(upright.efficiency, 0.98);
        // Size 1.0 gives 0.36 + 0.04 = 0.40 upright, against 0.28 + 0.04 = 0.32 on the hoods.
        QCOMPARE(upright.cda, 0.36000000000000004 + 0.04);

        Rider tuned = rider();
        // Explicit settings win over the derived ones: the crank meter replaces the hub default of
        // Bluetooth. The two empty values are drag area and rolling coefficient, which are
        // therefore still estimated.
        tuned.speedSettings = SpeedSettings{SpeedSettings::Position::aero, RoadSurface::loose,
                                            SpeedSettings::PowerMeter::crank, 7.0, std::nullopt, std::nullopt};
        const SpeedModel t = SpeedModel::make(tuned, RideInput::bluetooth);
        QCOMPARE(t.position, SpeedSettings::Position::aero);
        QCOMPARE(t.meter, SpeedSettings::PowerMeter::crank);
        QCOMPARE(t.efficiency, 0.975);
        QCOMPARE(t.crr, 0.016); // loose on the stock knobby tyre
        QCOMPARE(t.bikeKg, 7.0);
        // 75 kg of rider plus the 7 kg override.
        QCOMPARE(t.mass, 82.0);
        QCOMPARE(t.rotatingMass, demo.rotatingMass); // overriding the bike mass keeps the wheels
        QCOMPARE(t.surface, RoadSurface::loose);
    }

    // On the hoods the estimate is size × 0.28 + 0.04, with size 1.0 for 75 kg and 178 cm. The
    // size is held between 0.55 and 1.85, which gives 0.194 to 0.558.
    void dragAreaEstimate_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("cda");
        QTest::newRow("reference rider") << 75.0 << 178.0 << 0.32;
        QTest::newRow("tiny rider raised to 0.55") << 25.0 << 120.0 << 0.55 * 0.28 + 0.04;
        QTest::newRow("huge rider capped at 1.85") << 250.0 << 225.0 << 1.85 * 0.28 + 0.04;
        // Between the limits the size goes in as computed: (0.3572 − 0.04) / 0.28 is about 1.133.
        QTest::newRow("larger rider") << 90.0 << 190.0 << 0.3572136885540151;
        // NaN ends at the lower size limit, so the result stays a finite 0.194 and cannot spread
        // NaN into the forces.
        QTest::newRow("NaN weight") << std::nan("") << 178.0 << 0.55 * 0.28 + 0.04;
    }
    void dragAreaEstimate()
    {
        QFETCH(double, weight);
        QFETCH(double, height);
        QFETCH(double, cda);
        QVERIFY(std::abs(SpeedModel::estimatedCda(weight, height, SpeedSettings::Position::hoods) - cda) < 1e-12);
    }

    // Without weather the density follows from elevation alone, held between −500 m and 9000 m.
    // NaN takes the lower end, so it gives the same density as −1000 m.
    void air_data()
    {
        QTest::addColumn<double>("elevation");
        QTest::addColumn<double>("density");
        QTest::newRow("sea level") << 0.0 << 1.225;
        QTest::newRow("1000 m") << 1000.0 << 1.1116424791087938;
        QTest::newRow("10000 m as 9000 m") << 10000.0 << 0.46634772419616277;
        QTest::newRow("-1000 m as -500 m") << -1000.0 << 1.2848906081632403;
        QTest::newRow("NaN as -500 m") << std::nan("") << 1.2848906081632403;
    }
    void air()
    {
        QFETCH(double, elevation);
        QFETCH(double, density);
        // The heading of 1.0 must have no effect, because without a weather reading there is no
        // wind to resolve.
        const SpeedModel::Air a = SpeedModel::air(nullptr, elevation, 1.0);
        // Seventeen digits identify a double exactly, so a failure prints a value that can be
        // compared in full.
        QVERIFY2(std::abs(a.density - density) < 1e-12, qPrintable(QString::number(a.density, 'g', 17)));
        QCOMPARE(a.headwind, 0.0);
        QCOMPARE(a.crosswind, 0.0);
        QCOMPARE(a.wetRolling, 0.0);
    }

    void weatherAir()
    {
        const RideWeather standard = weather(1013.25, 15);
        QVERIFY(std::abs(SpeedModel::air(&standard, 0, 0).density - 1.22501) < 1e-5);
        // The gas law would give about 0.33 kg/m³ for 300 hPa at 40 °C and about 1.80 for 1100 hPa
        // at −60 °C. The model holds density between 0.55 and 1.55, and NaN pressure ends at the
        // lower limit.
        const RideWeather thin = weather(300, 40);
        QCOMPARE(SpeedModel::air(&thin, 0, 0).density, 0.55);
        const RideWeather dense = weather(1100, -60);
        QCOMPARE(SpeedModel::air(&dense, 0, 0).density, 1.55);
        const RideWeather nan = weather(std::nan(""), 15);
        QCOMPARE(SpeedModel::air(&nan, 0, 0).density, 0.55);

        // A 4 m/s wind from the rider's heading is a 3 m/s headwind; from 90° right a crosswind.
        const double heading = 0.7;
        // The heading of 0.7 rad is converted to about 40.1°, the unit of the wind direction. The
        // reported 4 m/s counts as 4 × 0.75 = 3 m/s.
        const RideWeather ahead = weather(1013.25, 15, 4, heading * 180 / std::numbers::pi);
        const SpeedModel::Air a = SpeedModel::air(&ahead, 0, heading);
        // Sine and cosine leave tiny remainders, so zero is tested with a tolerance; QCOMPARE
        // compares doubles relatively and would accept nothing but an exact 0.
        QVERIFY(std::abs(a.headwind - 3) < 1e-12 && std::abs(a.crosswind) < 1e-12);
        const RideWeather side = weather(1013.25, 15, 4, heading * 180 / std::numbers::pi + 90);
        const SpeedModel::Air b = SpeedModel::air(&side, 0, heading);
        QVERIFY(std::abs(b.headwind) < 1e-12 && std::abs(b.crosswind - 3) < 1e-12);

        // Wet rolling needs precipitation as well as a code: 0.4 with code 61 adds 0.0007 and with
        // code 85 adds 0.003, while code 73 with no precipitation adds nothing.
        const RideWeather rain = weather(1013.25, 15, 0, 0, 0.4, 61);
        QCOMPARE(SpeedModel::air(&rain, 0, 0).wetRolling, 0.0007);
        const RideWeather snow = weather(1013.25, -2, 0, 0, 0.4, 85);
        QCOMPARE(SpeedModel::air(&snow, 0, 0).wetRolling, 0.003);
        const RideWeather dryCode = weather(1013.25, -2, 0, 0, 0, 73);
        QCOMPARE(SpeedModel::air(&dryCode, 0, 0).wetRolling, 0.0);
    }

    void unusableWind_data()
    {
        QTest::addColumn<double>("wind");
        QTest::addColumn<double>("from");
        const double inf = std::numeric_limits<double>::infinity();
        // One unusable value is enough to drop the whole wind, even when the other is a normal
        // number.
        QTest::newRow("direction NaN") << 4.0 << std::nan("");
        QTest::newRow("direction +inf") << 4.0 << inf;
        QTest::newRow("direction -inf") << 4.0 << -inf;
        QTest::newRow("speed NaN") << std::nan("") << 30.0;
        QTest::newRow("speed +inf") << inf << 30.0;
        QTest::newRow("both NaN") << std::nan("") << std::nan("");
    }
    void unusableWind()
    {
        // A wind reading that is not a number is still air: no headwind or crosswind from
        // any direction, while the rest of the reading still sets the air.
        QFETCH(double, wind);
        QFETCH(double, from);
        const RideWeather w = weather(1013.25, 15, wind, from, 0.4, 61);
        // Several headings are tried because a wrongly handled wind could still come out as zero
        // along one of them.
        for (const double heading : {0.0, 0.7, -2.0}) {
            const SpeedModel::Air a = SpeedModel::air(&w, 0, heading);
            QCOMPARE(a.headwind, 0.0);
            QCOMPARE(a.crosswind, 0.0);
            QVERIFY(std::abs(a.density - 1.22501) < 1e-5);
            QCOMPARE(a.wetRolling, 0.0007);
        }
    }

    void forces()
    {
        const SpeedModel m = SpeedModel::make(rider(), RideInput::bluetooth);
        const SpeedModel::Air still = SpeedModel::air(nullptr, 0, 0);
        const SpeedModel::Forces flat = m.forces(false, 0, still);
        // The weight of rider and bike, about 834 N, is the base for rolling resistance, gravity
        // and grip below.
        const double normal = 85.05 * 9.80665;
        QVERIFY(std::abs(flat.rolling - 0.0055 * normal) < 1e-9);
        QCOMPARE(flat.gravity, 0.0);
        // Dry grip is half the weight, about 417 N. With wet rolling above zero it drops to 0.35
        // of it, about 292 N.
        QVERIFY(std::abs(flat.traction - 0.5 * normal) < 1e-9);
        // aero is the drag factor before the speed is applied: 0.5 × 1.225 × 0.32 = 0.196. Passing
        // true as the first argument scales it by 0.78.
        QCOMPARE(flat.aero, 0.5 * 1.225 * 0.32);
        QCOMPARE(m.forces(true, 0, still).aero, 0.5 * 1.225 * 0.32 * 0.78);
        SpeedModel::Air wet = still;
        wet.wetRolling = 0.0007;
        QVERIFY(std::abs(m.forces(false, 0, wet).traction - 0.35 * normal) < 1e-9);

        // The Air values are density, headwind, crosswind and wet rolling. Grade is in percent, so
        // 10 is a rise of 0.1 per metre forward, and dividing by r = 1.005 turns that into the
        // sine of the slope.
        const SpeedModel::Forces climb = m.forces(false, 10, SpeedModel::Air{1.2, 5, 2, 0});
        const double r = std::hypot(1.0, 0.1);
        QVERIFY(std::abs(climb.gravity - 0.1 * normal / r) < 1e-9);
        QVERIFY(std::abs(climb.alongWind - 5 / r) < 1e-12);
        // The horizontal headwind also has a part at right angles to the sloping road, 5 × 0.1 / r
        // = 0.4975. Its square joins that of the crosswind: 4 + 0.2475 = 4.2475.
        QVERIFY(std::abs(climb.crossSquare - (4 + std::pow(5 * 0.1 / r, 2))) < 1e-12);
        // The wheels' rotating mass resists acceleration but adds no weight, so it appears here
        // and not in normal.
        QCOMPARE(climb.inertia, m.mass + m.rotatingMass);
    }

    void stepEdges()
    {
        const SpeedModel m = SpeedModel::make(rider(), RideInput::bluetooth);
        const SpeedModel::Air still = SpeedModel::air(nullptr, 0, 0);
        // At rest without power on the level: stays put.
        const auto rest = SpeedModel::step(0, 0, 0.1, m.forces(false, 0, still));
        QCOMPARE(rest.speed, 0.0);
        QCOMPARE(rest.distance, 0.0);
        // A zero-length step changes nothing.
        const auto none = SpeedModel::step(7, 300, 0, m.forces(false, 0, still));
        QCOMPARE(none.speed, 7.0);
        QCOMPARE(none.distance, 0.0);
        // A steep descent starts rolling without power.
        const auto roll = SpeedModel::step(0, 0, 0.1, m.forces(false, -8, still));
        QVERIFY(roll.speed > 0 && roll.distance > 0);
        // Coasting up a wall stops within the step after v0/2 · stopping time.
        const SpeedModel::Forces wall = m.forces(false, 40, still);
        const auto stop = SpeedModel::step(0.5, 0, 1.0, wall);
        QCOMPARE(stop.speed, 0.0);
        // The expected distance uses the resistance at 0.25 m/s, the mean of 0.5 and 0. The rider
        // stops early in the 1 s step and must not roll backwards for the rest of it.
        const double r = SpeedModel::resistance(wall, 0.25);
        QVERIFY(std::abs(stop.distance - 0.25 * (wall.inertia * 0.5 / r)) < 1e-12);
        QCOMPARE(stop.braking, 0.0);
        // From standstill the push is limited by traction: the speed after the step cannot exceed
        // what the grip allows.
        const SpeedModel::Forces dry = m.forces(false, 0, still);
        // Power divided by a speed of zero has no finite force, so grip sets the push. For 85.05
        // kg, 417 N over 0.1 s allows at most about 0.49 m/s.
        const auto launch = SpeedModel::step(0, 3000, 0.1, dry);
        QVERIFY(launch.speed > 0);
        QVERIFY(launch.speed <= dry.traction * 0.1 / dry.inertia + 1e-9);
        SpeedModel::Air rain = still;
        rain.wetRolling = 0.0007;
        const SpeedModel::Forces wet = m.forces(false, 0, rain);
        QVERIFY(SpeedModel::step(0, 3000, 0.1, wet).speed < launch.speed);
        // A tailwind faster than the rider pushes.
        const SpeedModel::Forces tail = m.forces(false, 0, SpeedModel::Air{1.225, -15, 0, 0});
        // At 5 m/s the air moves at −10 m/s relative to the rider, so drag pushes with 0.196 × 100
        // = 19.6 N instead of holding back with 4.9 N. The gap of about 24.5 N clears the margin
        // of 10.
        QVERIFY(SpeedModel::resistance(tail, 5) < SpeedModel::resistance(dry, 5) - 10);
        QVERIFY(SpeedModel::step(5, 0, 0.1, tail).speed > 5);
    }

    void steadySpeed_data()
    {
        QTest::addColumn<double>("watts");
        QTest::addColumn<double>("grade");
        // The enum travels as an int, a type Qt Test can already store and fetch, and is cast back
        // when the model is built.
        QTest::addColumn<int>("input");
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("speed");
        // Speeds where power at the wheel equals v · R(v), solved by hand for the default rider
        // (85.05 kg with the stock bike, CdA 0.32, Crr 0.0055, 1.225 kg/m³).
        QTest::newRow("200 W flat, hub") << 200.0 << 0.0 << int(RideInput::bluetooth) << 75.0 << 178 << 9.265505990016997;
        QTest::newRow("300 W at 5 %, hub") << 300.0 << 5.0 << int(RideInput::bluetooth) << 75.0 << 178 << 5.690480524810262;
        // The demo input loses 2.5 % in the drivetrain, so 146.25 W reach the wheel. At 12.72 m/s
        // that balances about 11.5 N.
        QTest::newRow("150 W at -3 %, demo") << 150.0 << -3.0 << int(RideInput::demo) << 75.0 << 178 << 12.721468652616648;
        // A 90 kg, 190 cm rider: CdA 0.3572 from the size estimate, 100.05 kg in all.
        QTest::newRow("250 W flat, larger rider") << 250.0 << 0.0 << int(RideInput::bluetooth) << 90.0 << 190
                                                 << 9.644338010560178;
    }
    void steadySpeed()
    {
        QFETCH(double, watts);
        QFETCH(double, grade);
        QFETCH(int, input);
        QFETCH(double, weight);
        QFETCH(int, height);
        QFETCH(double, speed);
        const SpeedModel m = SpeedModel::make(rider(weight, height), RideInput(input));
        const double v = settle(m, watts, grade);
        QVERIFY2(std::abs(v - speed) < 1e-6, qPrintable(QString::number(v, 'g', 17)));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include has to
// follow because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(PhysicsTest)
#include "tst_physics.moc"
