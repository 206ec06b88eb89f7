/*
 * Checks the records a ride is set up from: which values are valid, how they are written to and
 * read from JSON, and what is derived from them. Decoding and validity are separate steps:
 * fromJson refuses missing fields and wrong types, while isValid judges ranges, so an ftp of 9000
 * is read but does not count as valid. Modes turn a workout or a fixed plan into blocks, and
 * blocks turn FTP and bias into watts. A German locale is set before the first test and stays in
 * force for the rest, so number formatting is checked along the way.
 */
#include "ride/Mode.h"
#include "ride/Numeric.h"
#include "ride/RideWorld.h"
#include "ride/Rider.h"
#include "ride/SpeedSettings.h"
#include "ride/Workout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QTest>
#include <QUuid>

#include <clocale>
#include <cmath>
#include <limits>

using namespace pm;

namespace {

// Text that is not valid JSON gives an empty object, not an error. A typo in a literal would then
// look like missing fields, and a test that expects a refusal would still pass.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// When absolute is true, percent holds watts instead of a share of FTP. Each call makes a new id.
Interval block(qint64 seconds, qint64 percent, bool absolute = false, const QString &name = QStringLiteral("Block"))
{
    return Interval{QUuid::createUuid(), name, seconds, percent, absolute};
}

// Counts calls across rows and tests, so a test has to reset it before it compares.
int loaderCalls = 0;
// Finds no track for any id, which stands for a route that has been deleted, and records that it
// was asked.
std::shared_ptr<const RealTrack> countingLoader(const QString &)
{
    ++loaderCalls;
    return nullptr;
}

} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test.
    void initTestCase()
    {
        // Files must not depend on the user's locale.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        // The C library and Qt each keep their own locale, so both are set. With a comma as the
        // decimal sign, any output that follows the locale would break the JSON numbers checked
        // below.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Halves round away from zero, so 2.5 gives 3 and −2.5 gives −3. Non-finite values take the
    // fallback, while finite values outside the limits are clamped.
    void numericConversion_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<qint64>("expected");
        const int nearest = int(numeric::Rounding::nearest);
        const int trunc = int(numeric::Rounding::towardZero);
        QTest::newRow("half up") << 2.5 << nearest << qint64(3);
        QTest::newRow("half down negative") << -2.5 << nearest << qint64(-3);
        QTest::newRow("truncate negative") << -2.9 << trunc << qint64(-2);
        // The fallback of −7 lies inside the limits and is the result of no ordinary row, so it
        // cannot be mistaken for a rounded or clamped value.
        QTest::newRow("NaN falls back") << std::nan("") << nearest << qint64(-7);
        QTest::newRow("infinity falls back") << std::numeric_limits<double>::infinity() << trunc << qint64(-7);
        QTest::newRow("clamped high") << 1e300 << nearest << qint64(1000);
        QTest::newRow("clamped low") << -1e300 << nearest << qint64(-1000);
    }
    void numericConversion()
    {
        QFETCH(double, value);
        QFETCH(int, rounding);
        QFETCH(qint64, expected);
        // The arguments after the rounding are the fallback, the lower limit and the upper limit.
        // The result is optional, and the fallback makes it safe to dereference even for NaN.
        QCOMPARE(*numeric::toInteger(value, numeric::Rounding(rounding), -7, -1000, 1000), expected);
        // Without a fallback a non-finite value is absent; the full 64-bit range never overflows.
        QVERIFY(!numeric::toInteger(std::nan(""), numeric::Rounding::nearest, std::nullopt));
        // 1e30 is far above the largest 64-bit integer, about 9.22e18. Converting it directly
        // would be undefined in C++, so the result has to be clamped first.
        QCOMPARE(numeric::rounded(1e30), numeric::int64Max);
        QCOMPARE(numeric::rounded(-1e30), numeric::int64Min);
    }

    // Limits are tested on both sides and are inclusive: up to 30 characters, 40 to 600 W of FTP
    // and 25 to 250 kg.
    void riderValidity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ftp");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("valid");
        const QString thirty(30, QLatin1Char('a'));
        QTest::newRow("30 characters") << thirty << qint64(220) << 75.0 << true;
        QTest::newRow("31 characters") << thirty + QLatin1Char('a') << qint64(220) << 75.0 << false;
        QTest::newRow("only spaces") << QStringLiteral("   ") << qint64(220) << 75.0 << false;
        // One space, 29 letters and one space make 31 characters. Outer spaces count towards the
        // length, although a name made of nothing but spaces is refused.
        QTest::newRow("29 + two spaces") << QStringLiteral(" ") + QString(29, QLatin1Char('b')) + QStringLiteral(" ")
                                         << qint64(220) << 75.0 << false;
        // Thirty user-perceived characters made of more code units are still thirty.
        QString flags;
        // Each flag is two code points, or four UTF-16 units, so the string's size() is 120 while
        // a reader sees 30 characters. Counting code units would refuse this name.
        for (int i = 0; i < 30; ++i)
            flags += QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
        QTest::newRow("30 flags") << flags << qint64(220) << 75.0 << true;
        QTest::newRow("ftp 40") << QStringLiteral("A") << qint64(40) << 75.0 << true;
        QTest::newRow("ftp 600") << QStringLiteral("A") << qint64(600) << 75.0 << true;
        QTest::newRow("ftp 39") << QStringLiteral("A") << qint64(39) << 75.0 << false;
        QTest::newRow("ftp 601") << QStringLiteral("A") << qint64(601) << 75.0 << false;
        QTest::newRow("weight 25") << QStringLiteral("A") << qint64(220) << 25.0 << true;
        QTest::newRow("weight 250") << QStringLiteral("A") << qint64(220) << 250.0 << true;
        QTest::newRow("weight 24.9") << QStringLiteral("A") << qint64(220) << 24.9 << false;
        QTest::newRow("weight 250.1") << QStringLiteral("A") << qint64(220) << 250.1 << false;
        // NaN compares false with both limits, so the check must accept what is inside the range;
        // one that looks for values below 25 or above 250 would let NaN through.
        QTest::newRow("weight NaN") << QStringLiteral("A") << qint64(220) << std::nan("") << false;
    }
    void riderValidity()
    {
        QFETCH(QString, name);
        QFETCH(qint64, ftp);
        QFETCH(double, weight);
        QFETCH(bool, valid);
        // The default rider is valid, so a refusal can come from nothing but the three fields set
        // here.
        Rider r = Rider::makeDefault();
        r.name = name;
        r.ftp = ftp;
        r.weight = weight;
        QCOMPARE(r.isValid(), valid);
    }

    // A rider is valid only if its body profile and speed settings are too. After each refused
    // value a good one is put back, so that the next refusal has a single cause.
    void riderNestedValidity()
    {
        Rider r = Rider::makeDefault();
        QVERIFY(r.isValid());
        BodyProfile body;
        body.height = 225;
        r.bodyProfile = body;
        QVERIFY(r.isValid());
        // Ages 17 and 84 fall just outside the accepted range, while 83 is its top value.
        r.bodyProfile->age = 17;
        QVERIFY(!r.isValid());
        r.bodyProfile->age = 84;
        QVERIFY(!r.isValid());
        r.bodyProfile->age = 83;
        QVERIFY(r.isValid());
        r.bodyProfile->percent = 0.5;
        QVERIFY(!r.isValid());
        r.bodyProfile->percent = 75;
        QVERIFY(r.isValid());
        r.bodyProfile->height = 119;
        QVERIFY(!r.isValid());
        // The profile still holds the refused height of 119, so it is removed before the speed
        // settings are tested by themselves.
        r.bodyProfile.reset();
        SpeedSettings settings;
        settings.cda = 1.201;
        r.speedSettings = settings;
        QVERIFY(!r.isValid());
    }

    void riderJson()
    {
        const Rider made = Rider::makeDefault();
        QCOMPARE(made.name, QStringLiteral("Rider"));
        QCOMPARE(made.ftp, 220);
        QCOMPARE(made.weight, 75.0);
        const QJsonObject plain = made.toJson();
        // QJsonObject returns its keys sorted, hence this order. Optional fields that are not set
        // are left out rather than written as null.
        QCOMPARE(plain.keys(), (QStringList{"ftp", "id", "name", "weight"}));
        // The id is stored in upper case without braces, while QUuid::toString gives lower case.
        QCOMPARE(plain.value("id").toString(), made.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(Rider::fromJson(plain), made);

        // Every optional field survives a round trip.
        Rider full = made;
        // 71.25 has a decimal part, which would reveal a locale comma, and is exact in binary, so
        // it can be compared after the round trip.
        full.weight = 71.25;
        full.bodyProfile = BodyProfile{};
        full.speedSettings = SpeedSettings{SpeedSettings::Position::drops, RoadSurface::loose,
                                           SpeedSettings::PowerMeter::crank, 8.4, 0.29, 0.0041};
        full.kit = RiderKit{};
        full.looks = QMap<QString, RiderKit>{{QStringLiteral("Race day"), RiderKit{}}};
        full.shareDesign = true;
        full.weeklyMinutes = 240;
        full.featuredBadgeID = QStringLiteral("first-ride");
        full.trackedChallengeID = QStringLiteral("weekly-climb");
        full.showGhost = false;
        full.trafficEnabled = true;
        full.hornMuted = false;
        full.preferredWorld = RideWorld(RideWorld::Kind::alpine);
        // The record goes through real text because formatting errors show up there and not in a
        // QJsonObject. The compact form has no spaces, which the two searches below depend on.
        const QByteArray bytes = QJsonDocument(full.toJson()).toJson(QJsonDocument::Compact);
        QVERIFY2(bytes.contains("\"weight\":71.25"), bytes.constData()); // no locale comma
        QVERIFY(bytes.contains("\"preferredWorld\":\"alpine\""));
        QCOMPARE(Rider::fromJson(QJsonDocument::fromJson(bytes).object()), full);
    }

    // id, name, ftp and weight are required. Unknown keys are ignored, and a null optional counts
    // as absent.
    void riderDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"";
        QTest::newRow("minimal") << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75}" << true;
        QTest::newRow("no weight") << "{" + id + ",\"name\":\"A\",\"ftp\":220}" << false;
        // A fraction is refused rather than cut to 220, and a number written as text is not
        // converted.
        QTest::newRow("fractional ftp") << "{" + id + ",\"name\":\"A\",\"ftp\":220.5,\"weight\":75}" << false;
        QTest::newRow("ftp as text") << "{" + id + ",\"name\":\"A\",\"ftp\":\"220\",\"weight\":75}" << false;
        QTest::newRow("bad uuid") << QByteArray("{\"id\":\"nope\",\"name\":\"A\",\"ftp\":220,\"weight\":75}") << false;
        QTest::newRow("null optional") << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75,\"showGhost\":null}" << true;
        QTest::newRow("unknown key") << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75,\"colour\":3}" << true;
        // An optional field of the wrong type refuses the whole rider instead of being dropped.
        QTest::newRow("wrong optional type") << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75,\"showGhost\":1}" << false;
        // The nested object has no meter, which is required there, and that failure carries up to
        // the rider.
        QTest::newRow("bad speed settings")
            << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75,\"speedSettings\":{\"position\":\"Auto\",\"surface\":\"paved\"}}"
            << false;
        QTest::newRow("out of range kept")
            << "{" + id + ",\"name\":\"A\",\"ftp\":9000,\"weight\":75}" << true;
        QTest::newRow("unknown world") << "{" + id + ",\"name\":\"A\",\"ftp\":220,\"weight\":75,\"preferredWorld\":\"moon\"}"
                                       << false;
    }
    void riderDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto rider = Rider::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(rider.has_value(), decodes);
        // Of the rows that decode, just the one with null mentions showGhost. The test asks
        // whether the optional is empty, not whether it holds false.
        if (rider && json.contains("showGhost"))
            QVERIFY(!rider->showGhost);
        if (rider && json.contains("9000"))
            QCOMPARE(rider->ftp, 9000); // read as stored, refused later by the rule
    }

    // The limits are inclusive: 5 to 10800 s, 20 to 250 %, 30 to 800 W and names of 1 to 28
    // characters.
    void intervalValidity_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("valid");
        QTest::newRow("5 s") << qint64(5) << qint64(100) << false << 5 << true;
        QTest::newRow("10800 s") << qint64(10800) << qint64(100) << false << 5 << true;
        QTest::newRow("4 s") << qint64(4) << qint64(100) << false << 5 << false;
        QTest::newRow("10801 s") << qint64(10801) << qint64(100) << false << 5 << false;
        QTest::newRow("20 %") << qint64(60) << qint64(20) << false << 5 << true;
        QTest::newRow("250 %") << qint64(60) << qint64(250) << false << 5 << true;
        QTest::newRow("19 %") << qint64(60) << qint64(19) << false << 5 << false;
        QTest::newRow("251 %") << qint64(60) << qint64(251) << false << 5 << false;
        QTest::newRow("30 W") << qint64(60) << qint64(30) << true << 5 << true;
        QTest::newRow("800 W") << qint64(60) << qint64(800) << true << 5 << true;
        // 25 would pass as a percentage but is below 30 as watts, so the absolute flag must choose
        // which range applies.
        QTest::newRow("25 W") << qint64(60) << qint64(25) << true << 5 << false;
        QTest::newRow("801 W") << qint64(60) << qint64(801) << true << 5 << false;
        QTest::newRow("name 28") << qint64(60) << qint64(100) << false << 28 << true;
        QTest::newRow("name 29") << qint64(60) << qint64(100) << false << 29 << false;
        QTest::newRow("no name") << qint64(60) << qint64(100) << false << 0 << false;
    }
    void intervalValidity()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, percent);
        QFETCH(bool, absolute);
        QFETCH(int, nameLength);
        QFETCH(bool, valid);
        QCOMPARE(block(seconds, percent, absolute, QString(nameLength, QLatin1Char('x'))).isValid(), valid);
    }

    // The base is FTP × percent, or the watts of an absolute block. The bias then scales it by a
    // percentage, and the rounded result is held between 30 and 800 W.
    void targetWatts_data()
    {
        QTest::addColumn<qint64>("ftp");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<qint64>("bias");
        QTest::addColumn<qint64>("watts");
        QTest::newRow("250 at 90 %") << qint64(250) << qint64(90) << false << qint64(0) << qint64(225);
        // 250 × 0.90 = 225, and 5 % more is 236.25, which rounds to 236.
        QTest::newRow("bias +5 rounds 236.25") << qint64(250) << qint64(90) << false << qint64(5) << qint64(236);
        QTest::newRow("absolute 900 capped") << qint64(250) << qint64(900) << true << qint64(0) << qint64(800);
        // 20 % of 100 W is 20 W, which is raised to the lower limit of 30.
        QTest::newRow("floor 30") << qint64(100) << qint64(20) << false << qint64(0) << qint64(30);
        QTest::newRow("half away from zero") << qint64(250) << qint64(101) << false << qint64(0) << qint64(253); // 252.5
        // Bias applies to absolute blocks as well: 200 × 0.70 = 140, and the FTP of 250 plays no
        // part.
        QTest::newRow("absolute with bias") << qint64(250) << qint64(200) << true << qint64(-30) << qint64(140);
    }
    void targetWatts()
    {
        QFETCH(qint64, ftp);
        QFETCH(qint64, percent);
        QFETCH(bool, absolute);
        QFETCH(qint64, bias);
        QFETCH(qint64, watts);
        QCOMPARE(block(60, percent, absolute).targetWatts(ftp, bias), watts);
    }

    void workoutRules()
    {
        // Forty characters is the longest name allowed, so the missing blocks are the one reason
        // for refusal here.
        Workout w{QUuid::createUuid(), QString(40, QLatin1Char('w')), {}};
        QVERIFY(!w.isValid()); // no blocks
        for (int i = 0; i < 100; ++i)
            w.blocks.append(block(60, 100));
        QVERIFY(w.isValid());
        w.blocks.append(block(60, 100));
        QVERIFY(!w.isValid()); // 101 blocks
        // Back to 100 blocks, so that the name alone causes the next refusal.
        w.blocks.removeLast();
        w.name += QLatin1Char('w');
        QVERIFY(!w.isValid()); // 41 characters
        w.name = QStringLiteral("Ok");
        // Four seconds is one below the shortest block. A single bad block anywhere in the list
        // refuses the whole workout.
        w.blocks[50].seconds = 4;
        QVERIFY(!w.isValid()); // one bad block

        QCOMPARE(Workout::builtIn().size(), 3);
        QCOMPARE(Workout::sweetSpot().name, QString::fromUtf8("Sweet spot \u00b7 3 \u00d7 6"));
        QCOMPARE(Workout::quickSpins().name, QString::fromUtf8("Quick spins \u00b7 5 \u00d7 30s"));
        // The totals are 34, 30 and 12 minutes.
        QCOMPARE(Workout::sweetSpot().totalSeconds(), 2040);
        QCOMPARE(Workout::steadyEndurance().totalSeconds(), 1800);
        QCOMPARE(Workout::quickSpins().totalSeconds(), 720);
        QCOMPARE(Workout::quickSpins().blocks.size(), 12);
        QCOMPARE(Workout::quickSpins().blocks[3].name, QStringLiteral("Spin 2"));
        for (const Workout &b : Workout::builtIn())
            QVERIFY(b.isValid());
        // Ids are made once per process.
        QCOMPARE(Workout::builtIn().at(0).id, Workout::sweetSpot().id);
        // Built-in workouts are recognised by id, which works because their ids stay the same
        // while the process runs.
        QVERIFY(Workout::isBuiltIn(Workout::steadyEndurance().id));
        QVERIFY(!Workout::isBuiltIn(QUuid::createUuid()));

        // Lengths are clamped one by one before they are added: −5 counts as 0 and 20000 as 10800,
        // so 0 + 10800 + 10 = 10810. A total can thus be asked of a workout that is not valid.
        Workout clamp{QUuid::createUuid(), QStringLiteral("c"), {block(-5, 100), block(20000, 100), block(10, 100)}};
        QCOMPARE(clamp.totalSeconds(), 10810);
    }

    void workoutJson()
    {
        const Workout w = Workout::quickSpins();
        QCOMPARE(Workout::fromJson(w.toJson()), w);
        // Qt's JSON values are copies, so the changed block has to be put back into the array and
        // the array back into the object; otherwise broken would remain intact.
        QJsonObject broken = w.toJson();
        QJsonArray blocks = broken.value("blocks").toArray();
        QJsonObject first = blocks[0].toObject();
        first.remove("absolute");
        blocks[0] = first;
        broken.insert("blocks", blocks);
        QVERIFY(!Workout::fromJson(broken)); // one bad block refuses the workout
        // A workout without a blocks key is refused rather than read as one with an empty list.
        QVERIFY(!Workout::fromJson(parse("{\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"name\":\"x\"}")));
    }

    void modes()
    {
        // Raw values are matched case by case, so "ramp test" and "demo" find nothing.
        QCOMPARE(modeFromRawValue(QStringLiteral("Ramp test")), Mode::ramp);
        QVERIFY(!modeFromRawValue(QStringLiteral("ramp test")));
        QCOMPARE(modeFromRawValue(QStringLiteral("ERG workout")), Mode::workout);
        QCOMPARE(rideInputFromRawValue(QStringLiteral("Bluetooth")), RideInput::bluetooth);
        QVERIFY(!rideInputFromRawValue(QStringLiteral("demo")));
        QVERIFY(isTest(Mode::twenty) && isTest(Mode::ramp) && !isTest(Mode::free) && !isTest(Mode::workout));

        // A free ride has no blocks even when a workout is passed in; the workout mode hands over
        // that workout's blocks unchanged.
        QVERIFY(modeBlocks(Mode::free, Workout::sweetSpot()).isEmpty());
        QCOMPARE(modeBlocks(Mode::workout, Workout::sweetSpot()), Workout::sweetSpot().blocks);
        const QList<Interval> ramp = modeBlocks(Mode::ramp, Workout::sweetSpot());
        // The block at index 0 comes ahead of "Ramp 1". From there the targets go from 50 % to 200
        // %, which at an FTP of 250 is 125 W to 500 W.
        QCOMPARE(ramp.size(), 27);
        QCOMPARE(ramp[1].name, QStringLiteral("Ramp 1"));
        QCOMPARE(ramp[1].percent, 50);
        QCOMPARE(ramp[26].percent, 200);
        QCOMPARE(ramp[1].targetWatts(250, 0), 125);
        QCOMPARE(ramp[26].targetWatts(250, 0), 500);
        qint64 total = 0;
        for (const Interval &b : ramp)
            total += b.seconds;
        // 1860 s, or 31 minutes for the full ramp.
        QCOMPARE(total, 1860);
        // An empty workout is enough here, because the plan of this mode does not come from the
        // argument.
        const QList<Interval> twenty = modeBlocks(Mode::twenty, Workout{});
        QCOMPARE(twenty.size(), 6);
        QCOMPARE(twenty[4].name, QStringLiteral("20 min effort"));
        // The effort has a percent of 0, below the 20 that a valid interval needs, so isValid
        // would refuse this block. Code that handles these plans must not filter them by that
        // rule.
        QCOMPARE(twenty[4].percent, 0);
        // Each call builds a new plan with new ids. Keep one copy if blocks are to be found again
        // by id.
        QVERIFY(twentyPlan()[0].id != twentyPlan()[0].id); // new ids every time
    }

    // Limits are inclusive: 4 to 60 kg for the bike, 0.12 to 1.20 for drag area and 0.001 to 0.080
    // for the rolling coefficient.
    void speedSettingsValidity_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("bike 4") << "bikeKg" << 4.0 << true;
        QTest::newRow("bike 60") << "bikeKg" << 60.0 << true;
        QTest::newRow("bike 3.99") << "bikeKg" << 3.99 << false;
        QTest::newRow("bike 60.01") << "bikeKg" << 60.01 << false;
        QTest::newRow("cda 0.12") << "cda" << 0.12 << true;
        QTest::newRow("cda 1.20") << "cda" << 1.20 << true;
        QTest::newRow("cda 0.119") << "cda" << 0.119 << false;
        QTest::newRow("cda 1.201") << "cda" << 1.201 << false;
        QTest::newRow("crr 0.001") << "crr" << 0.001 << true;
        QTest::newRow("crr 0.080") << "crr" << 0.080 << true;
        QTest::newRow("crr 0.0009") << "crr" << 0.0009 << false;
        QTest::newRow("crr 0.0801") << "crr" << 0.0801 << false;
        QTest::newRow("crr NaN") << "crr" << std::nan("") << false;
    }
    void speedSettingsValidity()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(bool, valid);
        SpeedSettings s;
        // The defaults must be valid with all three optional numbers unset, so that each row tests
        // a single field. A field name other than the first two ends up in crr.
        QVERIFY(s.isValid());
        if (field == "bikeKg")
            s.bikeKg = value;
        else if (field == "cda")
            s.cda = value;
        else
            s.crr = value;
        QCOMPARE(s.isValid(), valid);
    }

    void speedSettingsJson()
    {
        const SpeedSettings defaults;
        // The three required texts are written even at their defaults, while unset numbers are
        // left out.
        QCOMPARE(defaults.toJson(), parse("{\"position\":\"Auto\",\"surface\":\"paved\",\"meter\":\"Trainer / hub\"}"));
        QVERIFY(!SpeedSettings::fromJson(parse("{\"position\":\"Auto\",\"surface\":\"paved\"}")));
        // Texts are matched with their case: "aero" is refused although "Aero" decodes below.
        QVERIFY(!SpeedSettings::fromJson(parse("{\"position\":\"aero\",\"surface\":\"paved\",\"meter\":\"Trainer / hub\"}")));
        const auto aero = SpeedSettings::fromJson(
            parse("{\"position\":\"Aero\",\"surface\":\"loose\",\"meter\":\"Pedals / crank\",\"extra\":1,\"crr\":0.005}"));
        QVERIFY(aero);
        QCOMPARE(aero->position, SpeedSettings::Position::aero);
        QCOMPARE(aero->surface, RoadSurface::loose);
        QCOMPARE(aero->meter, SpeedSettings::PowerMeter::crank);
        QCOMPARE(aero->crr, 0.005);
        QVERIFY(!aero->cda);
        // Comparing two optionals also covers failure: an empty result from fromJson would not
        // equal aero.
        QCOMPARE(SpeedSettings::fromJson(aero->toJson()), aero);
    }

    // Text starting with gpx- that leads to no track falls back to vuraz, so a stored rider stays
    // readable. Other unknown names are an error.
    void worldDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded"); // empty: fails
        QTest::addColumn<int>("lookups");
        QTest::newRow("vuraz") << "vuraz" << "vuraz" << 0;
        QTest::newRow("midnight") << "midnight" << "midnight" << 0;
        // The id has to be 32 lower-case hex digits, and this is checked before the loader is
        // asked. Text such as "../x" therefore does not reach the loader, which the count of 0
        // confirms.
        QTest::newRow("path escape") << "gpx-../x" << "vuraz" << 0;
        QTest::newRow("upper-case id") << "gpx-0123456789ABCDEF0123456789abcdef" << "vuraz" << 0;
        QTest::newRow("short id") << "gpx-0123456789abcdef" << "vuraz" << 0;
        // This id is well formed, so the loader is asked once; it finds nothing, and the fallback
        // applies.
        QTest::newRow("deleted route") << "gpx-0123456789abcdef0123456789abcdef" << "vuraz" << 1;
        QTest::newRow("unknown") << "azure" << "" << 0;
        QTest::newRow("case differs") << "Vuraz" << "" << 0;
    }
    void worldDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QFETCH(int, lookups);
        // The counter still holds the calls of the row before, so it starts again from zero here.
        loaderCalls = 0;
        QString error;
        const auto world = RideWorld::fromJson(text, &countingLoader, &error);
        QCOMPARE(loaderCalls, lookups);
        if (decoded.isEmpty()) {
            QVERIFY(!world);
            QCOMPARE(error, QStringLiteral("Unknown course"));
        } else {
            QVERIFY(world);
            QCOMPARE(world->rawValue(), decoded);
        }
        // initRawValue is stricter than fromJson: the same malformed id gives no world at all
        // instead of vuraz. The count must not change, since the loader is not asked here either.
        QVERIFY(!RideWorld::initRawValue(QStringLiteral("gpx-../x"), &countingLoader));
        QCOMPARE(loaderCalls, lookups);
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
