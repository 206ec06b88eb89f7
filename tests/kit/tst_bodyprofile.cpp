/*
 * Checks the rules of a body profile: which records are valid for a given weight, what body fat
 * percentage follows, and how a record is written to JSON and read back. The tables build profiles
 * through one helper, and each row is compared with the expected outcome. Loading and validity are
 * tested apart, since a record can load and still be invalid. The JSON tests also fix the exact
 * stored texts, so a changed spelling fails here before it makes saved records unreadable.
 */
#include "kit/BodyProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace pm;
using Source = BodyProfile::Source;
using Sex = BodyProfile::Sex;

// QTest columns store their values in QVariant, so both types are declared to the meta-type
// system. The macro has to stand at global scope, which is why the name is qualified.
Q_DECLARE_METATYPE(pm::BodyProfile)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Sets the fields without any check, so the tables can build profiles that break the rules, such
// as height 119 or an estimate without a sex.
BodyProfile make(int height, Source source, std::optional<int> age = {}, std::optional<Sex> sex = {},
                 std::optional<double> percent = {})
{
    BodyProfile p;
    p.height = height;
    p.source = source;
    p.age = age;
    p.sex = sex;
    p.percent = percent;
    return p;
}

// Malformed text or a top-level array gives an empty object here, so this helper cannot show how a
// non-object is handled.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

// The weight that gives a body-mass index at a height.
double weightFor(double bmi, int height) { return bmi * (height / 100.0) * (height / 100.0); }

} // namespace

class TestBodyProfile : public QObject {
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<BodyProfile>("profile");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<double>>("fat");
        // Row values must have exactly the column's type, so absence is a typed empty optional
        // rather than std::nullopt.
        const std::optional<double> none;

        QTest::newRow("standard") << BodyProfile::standard() << 75.0 << true << none;
        // The weight does not count for this source: 400 at 178 cm is an index of about 126, far
        // above the 40.9 that an estimate still accepts.
        QTest::newRow("proportions, any weight") << make(178, Source::Proportions) << 400.0 << true << none;
        QTest::newRow("height 119") << make(119, Source::Proportions) << 70.0 << false << none;
        QTest::newRow("height 120") << make(120, Source::Proportions) << 70.0 << true << none;
        QTest::newRow("height 225") << make(225, Source::Proportions) << 70.0 << true << none;
        QTest::newRow("height 226") << make(226, Source::Proportions) << 70.0 << false << none;
        QTest::newRow("age 17") << make(178, Source::Proportions, 17) << 70.0 << false << none;
        QTest::newRow("age 18") << make(178, Source::Proportions, 18) << 70.0 << true << none;
        QTest::newRow("age 83") << make(178, Source::Proportions, 83) << 70.0 << true << none;
        QTest::newRow("age 84") << make(178, Source::Proportions, 84) << 70.0 << false << none;
        // An entered percentage is accepted from 1 to 75, both ends included. NaN and a missing
        // value are refused.
        QTest::newRow("entered 75") << make(178, Source::Entered, {}, {}, 75.0) << 70.0 << true << std::optional(75.0);
        QTest::newRow("entered 1") << make(178, Source::Entered, {}, {}, 1.0) << 70.0 << true << std::optional(1.0);
        QTest::newRow("entered 0.99") << make(178, Source::Entered, {}, {}, 0.99) << 70.0 << false << none;
        QTest::newRow("entered 75.5") << make(178, Source::Entered, {}, {}, 75.5) << 70.0 << false << none;
        QTest::newRow("entered NaN") << make(178, Source::Entered, {}, {}, std::nan("")) << 70.0 << false << none;
        QTest::newRow("entered none") << make(178, Source::Entered) << 70.0 << false << none;
        // A stored percentage is range-checked even where the source does not use it.
        QTest::newRow("proportions, bad percent") << make(178, Source::Proportions, {}, {}, 80.0) << 70.0 << false << none;
        // 81 at 180 cm is an index of 81 / 1.8² = 25, so the result is 1.2 × 25 + 0.23 × 30 − 10.8
        // − 5.4 = 20.7. The female row leaves out the 10.8 and gives 31.5.
        QTest::newRow("male 30, BMI 25") << make(180, Source::Estimate, 30, Sex::male) << 81.0 << true << std::optional(20.7);
        QTest::newRow("female 30, BMI 25") << make(180, Source::Estimate, 30, Sex::female) << 81.0 << true << std::optional(31.5);
        QTest::newRow("estimate without sex") << make(180, Source::Estimate, 30) << 81.0 << false << none;
        QTest::newRow("estimate without age") << make(180, Source::Estimate, {}, Sex::male) << 81.0 << false << none;
        // The index limits for an estimate lie between 13.8 and 13.9 and between 40.9 and 41.0;
        // these two rows fall just outside.
        QTest::newRow("BMI 13.8") << make(180, Source::Estimate, 30, Sex::male) << weightFor(13.8, 180) << false << none;
        QTest::newRow("BMI 41.0") << make(180, Source::Estimate, 30, Sex::female) << weightFor(41.0, 180) << false << none;
        // At 200 cm the index is the weight divided by 4, so 55.6 gives 13.9 and 163.6 in the next
        // row gives 40.9.
        QTest::newRow("BMI 13.9, male 18")
            << make(200, Source::Estimate, 18, Sex::male) << 55.6 << true
            << std::optional(1.2 * 13.9 + 0.23 * 18 - 10.8 - 5.4);
        QTest::newRow("BMI 40.9, female 83")
            << make(200, Source::Estimate, 83, Sex::female) << 163.6 << true
            << std::optional(1.2 * 40.9 + 0.23 * 83 - 5.4);
        QTest::newRow("weight NaN") << make(180, Source::Estimate, 30, Sex::male) << std::nan("") << false << none;
        // The stored 50 has no effect on the result, which is still the computed 20.7.
        QTest::newRow("estimate ignores stored percent")
            << make(180, Source::Estimate, 30, Sex::male, 50.0) << 81.0 << true << std::optional(20.7);
    }
    void validation()
    {
        QFETCH(BodyProfile, profile);
        QFETCH(double, weight);
        QFETCH(bool, valid);
        QFETCH(std::optional<double>, fat);
        QCOMPARE(profile.isValid(weight), valid);
        const auto got = profile.bodyFatPercent(weight);
        // QCOMPARE leaves the function on a mismatch, so past this line a value in one optional
        // means a value in the other, and both can be dereferenced.
        QCOMPARE(got.has_value(), fat.has_value());
        if (got)
            QVERIFY2(qAbs(*got - *fat) < 1e-9, qPrintable(QString::number(*got, 'g', 17)));
    }

    void jsonRoundTrip_data()
    {
        QTest::addColumn<BodyProfile>("profile");
        QTest::newRow("minimal") << make(178, Source::Proportions);
        QTest::newRow("full") << make(164, Source::Estimate, 42, Sex::female, 27.25);
        QTest::newRow("entered") << make(190, Source::Entered, {}, Sex::male, 12.5);
    }
    void jsonRoundTrip()
    {
        QFETCH(BodyProfile, profile);
        // Written text must not depend on the C library's locale.
        const char *old = std::setlocale(LC_ALL, nullptr);
        // A later setlocale call may overwrite the string behind the returned pointer, so the name
        // is copied before the locale changes.
        const QByteArray saved = old ? QByteArray(old) : QByteArray("C");
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        const QByteArray text = QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact);
        const auto back = BodyProfile::fromJson(QJsonDocument::fromJson(text).object());
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the German locale set for later tests.
        std::setlocale(LC_ALL, saved.constData());
        QVERIFY(back);
        QVERIFY(*back == profile);
        // Bites on the row with 27.25, which a German decimal comma would turn into 27,25.
        QVERIFY(!text.contains("27,25"));
        const QJsonObject o = profile.toJson();
        // An absent value leaves its key out altogether instead of writing null.
        QCOMPARE(o.contains("age"), profile.age.has_value());
        QCOMPARE(o.contains("sex"), profile.sex.has_value());
        QCOMPARE(o.contains("percent"), profile.percent.has_value());
    }

    void jsonKeys()
    {
        const QJsonObject o = make(170, Source::Entered, 30, Sex::male, 20.5).toJson();
        QCOMPARE(o, parse(R"({"height":170,"source":"Enter %","age":30,"sex":"Male","percent":20.5})"));
        QCOMPARE(make(170, Source::Proportions).toJson(), parse(R"({"height":170,"source":"Height & weight"})"));
        QCOMPARE(make(170, Source::Estimate).toJson().value("source").toString(), QStringLiteral("Estimate"));
    }

    void missingAndNullLoadAsAbsent()
    {
        // Null counts as absent, just like a missing key, and an unknown key is ignored.
        const auto p = BodyProfile::fromJson(
            parse(R"({"height":170,"source":"Estimate","age":null,"sex":null,"percent":null,"extra":1})"));
        QVERIFY(p);
        QVERIFY(*p == make(170, Source::Estimate));
        const auto q = BodyProfile::fromJson(parse(R"({"height":170,"source":"Estimate"})"));
        QVERIFY(q && *q == make(170, Source::Estimate));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no height") << QByteArray(R"({"source":"Estimate"})");
        QTest::newRow("no source") << QByteArray(R"({"height":170})");
        QTest::newRow("source lower case") << QByteArray(R"({"height":170,"source":"estimate"})");
        QTest::newRow("source Estimated") << QByteArray(R"({"height":170,"source":"Estimated"})");
        QTest::newRow("source case name") << QByteArray(R"({"height":170,"source":"proportions"})");
        QTest::newRow("sex male") << QByteArray(R"({"height":170,"source":"Estimate","sex":"male"})");
        QTest::newRow("sex number") << QByteArray(R"({"height":170,"source":"Estimate","sex":1})");
        QTest::newRow("height fraction") << QByteArray(R"({"height":170.5,"source":"Estimate"})");
        QTest::newRow("height string") << QByteArray(R"({"height":"170","source":"Estimate"})");
        // A whole number, but too large for an int.
        QTest::newRow("height huge") << QByteArray(R"({"height":1e12,"source":"Estimate"})");
        QTest::newRow("age fraction") << QByteArray(R"({"height":170,"source":"Estimate","age":30.5})");
        QTest::newRow("percent string") << QByteArray(R"({"height":170,"source":"Enter %","percent":"20"})");
        QTest::newRow("not an object") << QByteArray(R"([170])");
    }
    void refused()
    {
        QFETCH(QByteArray, json);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Calling object() on an array document would give an empty object, refused merely for its
        // missing keys. Passing the array itself tests the refusal of a non-object.
        QVERIFY(!BodyProfile::fromJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array())));
    }

    // An out-of-range but well-formed record loads; validity is a separate question.
    void outOfRangeLoads()
    {
        // Height 300 is above the limit of 225 and age 5 below 18, yet both are whole numbers, so
        // the record loads.
        const auto p = BodyProfile::fromJson(parse(R"({"height":300,"source":"Height & weight","age":5})"));
        QVERIFY(p);
        QVERIFY(!p->isValid(70));
    }
};

QTEST_GUILESS_MAIN(TestBodyProfile)
#include "tst_bodyprofile.moc"
