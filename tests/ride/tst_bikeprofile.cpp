/*
 * Checks how a rider's kit becomes riding physics: bike mass, tyre size, rolling resistance, and
 * the mass and rotating mass of each wheel. The tests start from a whole profile of the stock
 * bike, then take tyres, extras and wheels apart, with expected values written out as sums so that
 * each term can be traced. The last tests cover the data underneath: catalogue sizes, the list of
 * design fields, and the lookups from a design to a catalogue entry. Kits are built in memory by a
 * small helper, and no state passes from one test to the next.
 */
#include "kit/BikeParts.h"
#include "ride/BikePhysicsProfile.h"

#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// An empty design is not stored, so the kit then keeps whatever design a fresh RiderKit starts
// with. Without further arguments the wheels are the factory ones.
RiderKit kitOf(ClubBike frame, RiderKit::Design design = {}, bool factoryWheels = true,
               RiderKit::Wheels wheels = RiderKit::Wheels::light)
{
    RiderKit kit;
    kit.clubBike = frame;
    if (!design.isEmpty())
        kit.design = design;
    kit.factoryWheels = factoryWheels;
    kit.wheels = wheels;
    return kit;
}

// The tolerance is absolute, unlike the relative one QCOMPARE uses for doubles. A NaN on either
// side makes the comparison false, so it fails the test.
bool near(double a, double b, double eps = 1e-9)
{
    return std::abs(a - b) < eps;
}

} // namespace

// Qt Test runs the private slots, and a slot named with _data supplies the rows for the slot
// without that ending. The moc include at the end is needed because the class is declared in a
// .cpp file.
class BikeProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void stockTerraRace()
    {
        RiderKit kit;
        kit.clubBike.reset(); // no club frame counts as terraRace
        kit.design.reset();
        kit.factoryWheels = true;
        const BikePhysicsProfile p = bikePhysicsProfile(kit);
        // The extras of this frame come to 1.55 (see the defaults row in extras_data), which
        // leaves 8.5 for the bike itself.
        QVERIFY(near(p.mass, 10.05));
        QCOMPARE(p.tyreWidth, 0.040);
        QCOMPARE(p.tyreMass, 0.52);
        QCOMPARE(p.crrPaved, 0.0055);
        QCOMPARE(p.crrHardpack, 0.007);
        QCOMPARE(p.crrLoose, 0.016);
        QCOMPARE(p.drivetrain, 0.975);
        // The rotating mass is that of two stock wheels by the formula.
        const WheelPhysics front = wheelPhysics(ClubBike::terraRace, nullptr, WheelSide::front, 0.040, 0.52);
        // A null kit stands for the stock wheel of the frame. The kit above names no frame and no
        // design, yet must give the same two wheels.
        const WheelPhysics rear = wheelPhysics(ClubBike::terraRace, nullptr, WheelSide::rear, 0.040, 0.52);
        QCOMPARE(p.rotatingMass, front.rotatingMass + rear.rotatingMass);
        // Widened from float on purpose of precision: double(0.351f) differs from 0.351 by about
        // 1e-8, far more than the 1e-12 allowed below.
        const double R = double(0.351f);
        const double D = double(0.044f);
        // Rim mass grows with its depth D: 3 · 0.044 + 0.3 = 0.432.
        const double G = 3 * D + 0.3;
        // Spoke length is what remains of the outer radius after the tyre and the rim: 0.351 −
        // 0.036 − 0.044 = 0.271.
        const double L = R - 0.9 * 0.04 - D;
        // Moments of inertia divided by R², which gives the mass that would resist acceleration
        // equally if it all sat at the outer radius. Spokes count as rods turning about one end
        // (L²/3), the tyre as a ring at 0.45 of its width below the outer radius, and the rim as a
        // ring at half its depth. The result is about 0.793 for a wheel of mass 1.072.
        const double expected = (0.12 * L * L / 3 + 0.52 * std::pow(R - 0.45 * 0.04, 2) + G * std::pow(R - 0.9 * 0.04 - 0.5 * D, 2)) / (R * R);
        QVERIFY(near(front.rotatingMass, expected, 1e-12));
        QVERIFY(near(front.mass, 0.12 + G + 0.52, 1e-12));
    }

    void tyres_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("tyre");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("paved");
        // Resistance rises in steps of width, not continuously: the 28 mm and 32 mm slicks share
        // 0.004, while the 36 mm one below has 0.005.
        QTest::newRow("28 mm slick") << int(ClubBike::terraRace) << "Continental GP 5000" << 0.028 << 0.004;
        QTest::newRow("32 mm slick") << int(ClubBike::terraRace) << "Schwalbe Pro One" << 0.032 << 0.004;
        QTest::newRow("38 mm knobby") << int(ClubBike::terraRace) << "Panaracer GravelKing" << 0.038 << 0.0055;
        QTest::newRow("45 mm knobby") << int(ClubBike::terraRace) << "WTB Riddler" << 0.045 << 0.0065;
        QTest::newRow("stock 25 mm") << int(ClubBike::retro) << "" << 0.025 << 0.004;
        QTest::newRow("stock 36 mm slick") << int(ClubBike::intec) << "" << 0.036 << 0.005;
        QTest::newRow("stock 66 mm knobby") << int(ClubBike::kubikes) << "" << 0.066 << 0.008;
        // Tyre names match by exact case, so this spelling finds nothing and the frame keeps its
        // 40 mm tyre.
        QTest::newRow("unknown tyre is stock") << int(ClubBike::terraRace) << "continental gp 5000" << 0.040 << 0.0055;
    }
    void tyres()
    {
        QFETCH(int, frame);
        QFETCH(QString, tyre);
        QFETCH(double, width);
        QFETCH(double, paved);
        RiderKit::Design design;
        if (!tyre.isEmpty())
            design.insert("tyres", tyre);
        const BikePhysicsProfile p = bikePhysicsProfile(kitOf(ClubBike::Case(frame), design));
        QCOMPARE(p.tyreWidth, width);
        QCOMPARE(p.crrPaved, paved);
    }

    void extras_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("mass");
        // terraRace defaults: bottles 1.1, bag 0.35, computer 0.1.
        QTest::newRow("defaults") << int(ClubBike::terraRace) << "" << "" << 1.55;
        QTest::newRow("bottles None") << int(ClubBike::terraRace) << "bottles" << "None" << 0.45;
        QTest::newRow("bottles Empty") << int(ClubBike::terraRace) << "bottles" << "Empty" << 0.45;
        // One bottle counts as half of the default 1.1: 0.55 + 0.35 + 0.1 = 1.0.
        QTest::newRow("bottles Single") << int(ClubBike::terraRace) << "bottles" << "Single" << 1.0;
        // The choice replaces the default bag instead of adding to it: 1.55 − 0.35 + 2.5 = 3.7.
        QTest::newRow("panniers") << int(ClubBike::terraRace) << "bag" << "Panniers" << 3.7;
        QTest::newRow("no computer") << int(ClubBike::terraRace) << "computer" << "None" << 1.45;
        QTest::newRow("any computer") << int(ClubBike::retro) << "computer" << "Wahoo ELEMNT" << 0.1;
        QTest::newRow("both lights") << int(ClubBike::retro) << "lights" << "Front and rear" << 0.2;
        QTest::newRow("one light") << int(ClubBike::retro) << "lights" << "Rear" << 0.1;
        QTest::newRow("suspension fork") << int(ClubBike::retro) << "fork" << "Suspension" << 0.8;
        // The clip-on guards add 0.2 to the 1.1 and 2.5 that this frame carries without any
        // choice.
        QTest::newRow("clip-on guards") << int(ClubBike::intec) << "guards" << "Clip-on" << 1.1 + 2.5 + 0.2;
    }
    void extras()
    {
        QFETCH(int, frame);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(double, mass);
        std::optional<DesignDictionary> design;
        // Without a key the optional stays empty, which tests the frame's defaults with no design
        // at all.
        if (!key.isEmpty())
            design = DesignDictionary{{key, value}};
        QVERIFY2(near(extrasMass(ClubBike::Case(frame), design), mass), qPrintable(QString::number(extrasMass(ClubBike::Case(frame), design))));
    }

    void wheels()
    {
        // Factory wheels without choices: the differences vanish.
        const BikePhysicsProfile stock = bikePhysicsProfile(kitOf(ClubBike::falkner));
        QVERIFY(near(stock.mass, 9.5 + 1.1 + 0.1));

        // A front wheel that is a disc in the catalogue is priced as a spoked rim of its front depth.
        const RiderKit discFront = kitOf(ClubBike::falkner, {{"frontWheel", "HED Jet Disc"}});
        const WheelPhysics f = wheelPhysics(ClubBike::falkner, &discFront, WheelSide::front, 0.032, 0.36);
        QVERIFY(near(f.mass, 0.12 + 3 * double(0.077f) + 0.3 + 0.36));
        const RiderKit discRear = kitOf(ClubBike::falkner, {{"rearWheel", "HED Jet Disc"}});
        const WheelPhysics r = wheelPhysics(ClubBike::falkner, &discRear, WheelSide::rear, 0.032, 0.36);
        // Only the first term differs from the front wheel above: 0.35 for the solid disc in place
        // of 0.12 for spokes, so 1.241 against 1.011.
        QVERIFY(near(r.mass, 0.35 + 3 * double(0.077f) + 0.3 + 0.36));

        // Style disc without factory wheels: a solid rear disc and a bladed 0.052 m front.
        const RiderKit styled = kitOf(ClubBike::terraRace, {}, false, RiderKit::Wheels::disc);
        const WheelPhysics sf = wheelPhysics(ClubBike::terraRace, &styled, WheelSide::front, 0.04, 0.52);
        const WheelPhysics sr = wheelPhysics(ClubBike::terraRace, &styled, WheelSide::rear, 0.04, 0.52);
        QVERIFY(near(sf.mass, 0.24 + 3 * 0.052 + 0.3 + 0.52));
        QVERIFY(near(sr.mass, 0.35 + 3 * 0.052 + 0.3 + 0.52));
        const double R = double(0.351f);
        const double L = R - 0.9 * 0.04 - 0.052;
        const double G = 3 * 0.052 + 0.3;
        // A solid disc has L²/2 where spokes have L²/3. The other terms follow stockTerraRace with
        // the numbers filled in: 0.018 is 0.45 of the 0.04 tyre width, 0.036 is 0.9 of it, and
        // 0.026 is half the rim depth.
        const double rot = (0.35 * L * L / 2 + 0.52 * std::pow(R - 0.018, 2) + G * std::pow(R - 0.036 - 0.026, 2)) / (R * R);
        QVERIFY(near(sr.rotatingMass, rot, 1e-12));

        // kubikes wheels weigh 0.7 of the same wheel elsewhere.
        const RiderKit kub = kitOf(ClubBike::kubikes, {{"frontWheel", "Zipp 303"}});
        const RiderKit other = kitOf(ClubBike::huso, {{"frontWheel", "Zipp 303"}});
        // The rim and tyre are equal on both sides, so only the frame differs. The factor covers
        // the whole wheel, tyre included.
        QVERIFY(near(wheelPhysics(ClubBike::kubikes, &kub, WheelSide::front, 0.03, 0.36).mass,
                     0.7 * wheelPhysics(ClubBike::huso, &other, WheelSide::front, 0.03, 0.36).mass));

        // Spoke choice and classic defaults.
        const RiderKit spokes = kitOf(ClubBike::terraRace, {{"frontWheel", "Zipp 303"}, {"spokes", "Carbon 16"}});
        // The spoke choice changes only the first term, 0.08 instead of 0.12, while the rim still
        // sets the depth: 0.08 + 0.12 + 0.3 + 0.52 = 1.02.
        QVERIFY(near(wheelPhysics(ClubBike::terraRace, &spokes, WheelSide::front, 0.04, 0.52).mass,
                     0.08 + 3 * double(0.040f) + 0.3 + 0.52));
        QVERIFY(near(wheelPhysics(ClubBike::retro, nullptr, WheelSide::front, 0.025, 0.32).mass, 0.16 + 0.52 + 0.32));
        QVERIFY(near(wheelPhysics(ClubBike::huso, nullptr, WheelSide::front, 0.032, 0.36).mass,
                     0.10 + 3 * double(0.020f) + 0.3 + 0.36));
        // The stock rear of ardixRide is a disc.
        QVERIFY(near(wheelPhysics(ClubBike::ardixRide, nullptr, WheelSide::rear, 0.028, 0.32).mass,
                     0.35 + 3 * double(0.068f) + 0.3 + 0.32));
    }

    void catalogues()
    {
        QCOMPARE(BikeRim::catalogue().size(), 26);
        QCOMPARE(BikeTyre::catalogue().size(), 10);
        QCOMPARE(BikeGroupset::catalogue().size(), 13);
        const QList<DesignField> &fields = bikeDesignFields();
        QCOMPARE(fields.size(), 54);
        QCOMPARE(fields.first().key, QStringLiteral("frameColor"));
        QCOMPARE(fields.first().sample, 0x8246BFu);
        QCOMPARE(fields.last().key, QStringLiteral("guards"));
        QStringList keys;
        for (const DesignField &f : fields) {
            keys.append(f.key);
            // The shared list only describes the fields; it must carry no levels and no read or
            // write functions.
            QVERIFY(f.levels.isEmpty() && !f.read && !f.write);
            if (f.kind != DesignField::Kind::color)
                QCOMPARE(f.sample, 0u);
        }
        // List equality also compares order, so adding or moving a field in one place needs the
        // same change in the other.
        QCOMPARE(keys, RiderKit::bikePartKeys());
        // Returns a copy of the field. The key must exist, since the search result is dereferenced
        // directly.
        const auto field = [&](const char *key) {
            return *std::find_if(fields.begin(), fields.end(), [&](const DesignField &f) { return f.key == QLatin1String(key); });
        };
        const DesignField front = field("frontWheel");
        // Two of the 26 rims, the ones checked below, are not offered for the front. A design that
        // names one anyway is still looked up, as the wheels test shows.
        QCOMPARE(front.options.size(), 24);
        QVERIFY(!front.options.contains("Zipp Super-9") && !front.options.contains("HED Jet Disc"));
        QCOMPARE(field("rearWheel").options.size(), 26);
        QCOMPARE(field("cassette").options.at(0), QString::fromUtf8("11s \u00b7 11\u201330"));
        QCOMPARE(field("frameLogo").kind, DesignField::Kind::logo);
        QCOMPARE(field("rimName").kind, DesignField::Kind::text);
        QCOMPARE(field("topTubeColor").label, QStringLiteral("Top text"));
    }

    void lookups()
    {
        const DesignDictionary red{{"groupset", "SRAM RED AXS"}};
        QCOMPARE(BikeGroupset::forDesign("crankset", red)->name, QStringLiteral("SRAM RED AXS"));
        const DesignDictionary mixed{{"groupset", "SRAM RED AXS"}, {"crankset", "Sugino 75"}};
        // A part's own key wins over the groupset, which only fills in for parts without one.
        QCOMPARE(BikeGroupset::forDesign("crankset", mixed)->cogs, 10);
        QVERIFY(!BikeGroupset::forDesign("crankset", DesignDictionary{{"crankset", "sugino 75"}}));
        QVERIFY(!BikeGroupset::forDesign("groupset", std::nullopt));
        QVERIFY(BikeRim::forDesign(false, DesignDictionary{{"frontWheel", "HED Jet Disc"}})->disc);
        QCOMPARE(BikeRim::forDesign(true, DesignDictionary{{"rearWheel", "HED Jet"}})->rear, 0.090f);
        QVERIFY(!BikeTyre::forDesign(DesignDictionary{}));

        // A bars choice in the design overrides the frame, which otherwise has flat bars. With
        // neither design nor frame the answer is false.
        QVERIFY(!hasFlatBars(DesignDictionary{{"bars", "Compact"}}, ClubBike::kubikes));
        QVERIFY(hasFlatBars(std::nullopt, ClubBike::kubikes));
        QVERIFY(hasFlatBars(std::nullopt, ClubBike::muellrad));
        QVERIFY(!hasFlatBars(std::nullopt, std::nullopt));
        QVERIFY(hasFlatBars(DesignDictionary{{"bars", "Flat"}}, ClubBike::terraRace));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(BikeProfileTest)
#include "tst_bikeprofile.moc"
