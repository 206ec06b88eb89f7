/*
 * Checks the chain from a rider's measurements to the factors that shape the drawn body.
 * RiderBody::make reduces height, weight and an optional body fat percentage to stature, mass,
 * softness and muscle, where 1, 0, 0, 0 is the reference rider. RiderAnatomy::make combines these
 * with the kit's build or physique into girth factors, and Cyclist::Proportions::of derives limb
 * and torso proportions from them. The expected values repeat the formulas in double precision, so
 * a changed constant has to be changed here as well.
 */
#include "kit/BodyProfile.h"
#include "rider/Cyclist.h"
#include "rider/RiderAnatomy.h"
#include "rider/RiderBody.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;

// Lets the fat column hold a std::optional through Qt's meta-type system, which addColumn and
// QFETCH rely on. The macro specialises a Qt template and so has to stand outside every namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The factors are floats while the expected values are doubles, so the float is widened before
// subtracting. The tolerance of 1e-6 leaves room for a few float rounding steps near 1. NaN never
// passes.
bool near(float a, double b, double tol = 1e-6) { return std::abs(double(a) - b) <= tol; }

} // namespace

class TestRiderBody : public QObject {
    Q_OBJECT
private slots:
    // Zero, negative, NaN or infinite measurements must give the reference rider as a whole, not a
    // mix of valid and default factors. This keeps a division by a zero height from reaching the
    // body.
    void factors_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("weight");
        QTest::addColumn<std::optional<double>>("fat");
        QTest::addColumn<double>("stature");
        QTest::addColumn<double>("mass");
        QTest::addColumn<double>("softness");
        QTest::addColumn<double>("muscle");
        const std::optional<double> none;
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("reference") << 178.0 << 75.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("height 0") << 0.0 << 75.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative height") << -170.0 << 75.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("NaN height") << nan << 75.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("infinite height") << inf << 75.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("weight 0") << 178.0 << 0.0 << none << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("NaN weight") << 178.0 << nan << none << 1.0 << 0.0 << 0.0 << 0.0;
        // The stature is clamped but the BMI uses the real height. 140 / 178 = 0.79 is raised to
        // 0.85, while 75 / 1.4² = 38.3 gives a mass of tanh(14.6 / 13), about 0.81.
        const double bmi140 = 75 / (1.4 * 1.4);
        const double m140 = std::tanh((bmi140 - RiderBody::referenceBMI) / 13);
        QTest::newRow("height 140") << 140.0 << 75.0 << none << 0.85 << m140 << 0.76 * m140 << 0.41 * m140;
        // At the other end 230 / 178 = 1.29 is cut to 1.15. The BMI of 14.2 lies below the
        // reference of about 23.7, so the divisor is 8 rather than 13: mass falls faster for light
        // riders than it rises for heavy ones. The result is about -0.83.
        const double bmi230 = 75 / (2.3 * 2.3);
        const double m230 = std::tanh((bmi230 - RiderBody::referenceBMI) / 8);
        QTest::newRow("height 230") << 230.0 << 75.0 << none << 1.15 << m230 << 0.76 * m230 << 0.41 * m230;
        const double heavy = std::tanh((100 / (1.78 * 1.78) - RiderBody::referenceBMI) / 13);
        QTest::newRow("100 kg") << 178.0 << 100.0 << none << 1.0 << heavy << 0.76 * heavy << 0.41 * heavy;
        const double light = std::tanh((55 / (1.78 * 1.78) - RiderBody::referenceBMI) / 8);
        QTest::newRow("55 kg") << 178.0 << 55.0 << none << 1.0 << light << 0.76 * light << 0.41 * light;
        // Fat percentages of 0.5 and 80 count as implausible and are dropped. Softness and muscle
        // then come from mass alone, by the factors 0.76 and 0.41, just as when no value is given.
        QTest::newRow("fat 0.5 ignored") << 178.0 << 100.0 << std::optional(0.5) << 1.0 << heavy << 0.76 * heavy << 0.41 * heavy;
        QTest::newRow("fat 80 ignored") << 178.0 << 100.0 << std::optional(80.0) << 1.0 << heavy << 0.76 * heavy << 0.41 * heavy;
        QTest::newRow("fat 20 at reference") << 178.0 << 75.0 << std::optional(20.0) << 1.0 << 0.0 << 0.0 << 0.0;
        const double bmi = 100 / (1.78 * 1.78);
        // With a usable fat value softness and muscle no longer follow mass. Softness is tanh((30
        // - 20) / 17), about 0.53. Muscle compares the fat-free part of the BMI, 31.6 × 0.7 =
        // 22.1, with the lean reference and gives about 0.52.
        QTest::newRow("fat 30, 100 kg") << 178.0 << 100.0 << std::optional(30.0) << 1.0 << heavy
                                        << std::tanh(10.0 / 17) << std::tanh((bmi * 0.7 - RiderBody::referenceLeanIndex) / 5.5);
    }
    void factors()
    {
        QFETCH(double, height);
        QFETCH(double, weight);
        QFETCH(std::optional<double>, fat);
        QFETCH(double, stature);
        QFETCH(double, mass);
        QFETCH(double, softness);
        QFETCH(double, muscle);
        const RiderBody b = RiderBody::make(height, weight, fat);
        QVERIFY2(near(b.stature, stature), qPrintable(QString::number(b.stature)));
        QVERIFY2(near(b.mass, mass), qPrintable(QString::number(b.mass)));
        QVERIFY2(near(b.softness, softness), qPrintable(QString::number(b.softness)));
        QVERIFY2(near(b.muscle, muscle), qPrintable(QString::number(b.muscle)));
    }

    void workedValues()
    {
        // Rounded literals guard against an error shared by the formulas above and the code, since
        // a wrong referenceBMI would cancel out there.
        QVERIFY(near(RiderBody::make(178, 100, {}).mass, 0.54, 0.005));
        QVERIFY(near(RiderBody::make(178, 55, {}).mass, -0.66, 0.005));
        const RiderBody &s = RiderBody::standard();
        QVERIFY(near(s.stature, 1) && near(s.mass, 0) && near(s.softness, 0) && near(s.muscle, 0));
        // The ride session's path: profile height, weight and the profile's body fat.
        BodyProfile p;
        p.height = 180;
        p.source = BodyProfile::Source::Estimate;
        p.age = 30;
        p.sex = BodyProfile::Sex::male;
        // 81 kg at 1.80 m is a BMI of exactly 25, for which the profile estimates 20.7 percent fat
        // from age and sex. Softness is then tanh(0.7 / 17), about 0.04.
        const RiderBody est = RiderBody::make(p.height, 81, p.bodyFatPercent(81));
        QVERIFY(near(est.softness, std::tanh((20.7 - 20) / 17), 1e-6));
    }

    // V is the frame offset and B the belly offset. A known physique replaces the build
    // completely, as Slim on a broad build shows; an unknown one, including a wrong case, leaves
    // the build in charge. B is 0.68 V except for Stocky and Athletic, which set their own.
    void anatomy_data()
    {
        QTest::addColumn<QString>("physique");
        QTest::addColumn<int>("build");
        QTest::addColumn<double>("V");
        QTest::addColumn<double>("B");
        QTest::newRow("regular") << "" << int(RiderKit::Build::regular) << 0.0 << 0.0;
        QTest::newRow("lean") << "" << int(RiderKit::Build::lean) << -0.13 << -0.13 * 0.68;
        QTest::newRow("broad") << "" << int(RiderKit::Build::broad) << 0.13 << 0.13 * 0.68;
        QTest::newRow("Stocky over lean") << "Stocky" << int(RiderKit::Build::lean) << 0.09 << 0.18;
        QTest::newRow("Athletic") << "Athletic" << int(RiderKit::Build::broad) << 0.04 << -0.08;
        QTest::newRow("Slim") << "Slim" << int(RiderKit::Build::broad) << -0.13 << -0.13 * 0.68;
        QTest::newRow("Strong") << "Strong" << int(RiderKit::Build::regular) << 0.17 << 0.17 * 0.68;
        QTest::newRow("unknown falls back") << "stocky" << int(RiderKit::Build::broad) << 0.13 << 0.13 * 0.68;
    }
    void anatomy()
    {
        QFETCH(QString, physique);
        QFETCH(int, build);
        QFETCH(double, V);
        QFETCH(double, B);
        RiderKit kit;
        kit.build = RiderKit::Build(build);
        if (!physique.isEmpty())
            kit.design = RiderKit::Design{{"physique", physique}};
        // On the reference body the girths show the frame and belly offsets alone.
        const RiderAnatomy a = RiderAnatomy::make(kit, RiderBody::standard());
        // Slim has V = -0.13 and B = -0.0884, which gives a pelvis of 0.943 and a waist of 0.912.
        // No row gets down to the floors 0.78 and 0.79 that the expected values contain; the next
        // test aims at the limits.
        QVERIFY(near(a.pelvis, 1 + 0.44 * V));
        QVERIFY(near(a.waist, std::max(0.78, 1 + B)));
        QVERIFY(near(a.abdomen, std::max(0.79, 1 + 0.82 * B)));
        QVERIFY(near(a.chest, 1 + 0.78 * V));
        QVERIFY(near(a.joint, 1 + 0.24 * V));
        QVERIFY(near(a.definition, 1));
    }

    void referenceAnatomyAndLimits()
    {
        const RiderAnatomy ref = RiderAnatomy::make(RiderKit(), RiderBody::standard());
        for (float g : {ref.pelvis, ref.seat, ref.waist, ref.abdomen, ref.chest, ref.depth, ref.neck,
                        ref.thigh, ref.calf, ref.arm, ref.forearm, ref.joint, ref.definition})
            QVERIFY(near(g, 1));
        RiderKit slim;
        slim.design = RiderKit::Design{{"physique", "Slim"}};
        // At 225 cm and 40 kg the BMI is only 7.9, which drives mass close to -1, and the slim
        // physique narrows the girths further. They must stop at their floors so that the limbs
        // keep some thickness.
        const RiderAnatomy thin = RiderAnatomy::make(slim, RiderBody::make(225, 40, 3.0));
        QVERIFY(thin.waist >= 0.78f);
        QVERIFY(thin.thigh >= 0.79f);
        QVERIFY(thin.arm >= 0.75f);
        // Every comparison with NaN is false, so whether a clamp returns the floor or the NaN
        // depends on the order of its arguments. The floor has to win, because a NaN girth would
        // spread into the mesh vertices.
        RiderBody broken;
        broken.mass = std::numeric_limits<float>::quiet_NaN();
        const RiderAnatomy guarded = RiderAnatomy::make(RiderKit(), broken);
        QCOMPARE(guarded.waist, 0.78f);
        QCOMPARE(guarded.calf, 0.78f);
    }

    void proportions()
    {
        const auto p = Cyclist::Proportions::of(RiderBody::standard());
        QVERIFY(near(p.torso, 1) && near(p.arm, 1) && near(p.shoulder, 0.169) && near(p.hip, 0.086));
        // 205 / 178 = 1.152 is clamped to 1.15 first. The torso then takes 0.8 of the extra 0.15
        // and becomes 1.12, and the arm takes 0.83 of it and becomes 1.1245.
        const auto tall = Cyclist::Proportions::of(RiderBody::make(205, 75, {}));
        QVERIFY(near(tall.torso, 1 + 0.8 * 0.15, 1e-5));
        QVERIFY(near(tall.arm, 1 + 0.83 * 0.15, 1e-5));
    }
};

QTEST_GUILESS_MAIN(TestRiderBody)
#include "tst_riderbody.moc"
