/*
 * Checks that a rider's body data survives the way from stored numbers to editable text and back.
 * A draft is filled from a Rider by init() or by the draft() helper, judged by
 * validationMessage(), shown through hint() and readout(), and written back by apply(). The tables
 * hold plain strings for the empty results too: "valid" for no message, "-" for no number or no
 * readout. Decimals may be typed with a point or a comma, while output follows the locale passed
 * in.
 */
#include "ride/BodyDraft.h"
#include "ride/DecimalText.h"
#include "ride/Rider.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>

using namespace pm;
using Source = BodyProfile::Source;
using Sex = BodyProfile::Sex;

Q_DECLARE_METATYPE(pm::BodyProfile::Source)

namespace {

// With two arguments this is a height-and-weight draft: age and percent stay empty and sex stays
// unset, which is also what init() must give for a rider without a profile.
BodyDraft draft(const QString &height, const QString &weight, Source source = Source::Proportions,
                const QString &age = {}, std::optional<Sex> sex = {}, const QString &percent = {})
{
    BodyDraft d;
    d.height = height;
    d.weight = weight;
    d.source = source;
    d.age = age;
    d.sex = sex;
    d.percent = percent;
    return d;
}

// Folds the missing message into the word "valid", so a single string column can expect either
// outcome.
QString messageOf(const BodyDraft &d) { return d.validationMessage().value_or(QStringLiteral("valid")); }

} // namespace

class TestRideBodyDraft : public QObject
{
    Q_OBJECT

private slots:
    void riderWithoutProfile()
    {
        Rider rider;
        rider.weight = 72.5;
        const BodyDraft d = BodyDraft::init(rider, QLocale::c());
        // The rider has no stored height, so 178 is what init() puts in by itself; 72.5 comes from
        // the rider.
        QCOMPARE(d, draft("178", "72.5"));
        QCOMPARE(d.hint(), bodytext::proportionsHint);
        QCOMPARE(d.readout(QLocale::c()), QString());
    }

    void riderWithProfile()
    {
        Rider rider;
        rider.weight = 80;
        BodyProfile p;
        p.height = 181;
        p.source = Source::Entered;
        p.percent = 12.25;
        p.age = 40;
        p.sex = Sex::female;
        rider.bodyProfile = p;
        // The German locale matters for the percent alone: 12.25 becomes "12,25", while 181, 80
        // and 40 have no decimals to separate.
        QCOMPARE(BodyDraft::init(rider, QLocale(QLocale::German)),
                 draft("181", "80", Source::Entered, "40", Sex::female, "12,25"));
    }

    // Two is the upper limit of decimals, not a fixed count: 72.10 loses its zero, and 79.999
    // rounds to 80.00 and then shows as "80". 1250 must stay free of a thousands separator, since
    // both locales would normally group it.
    void formatMeasurement_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("whole") << 72.0 << "72" << "72";
        QTest::newRow("one digit") << 72.5 << "72.5" << "72,5";
        QTest::newRow("rounded to two") << 72.456 << "72.46" << "72,46";
        QTest::newRow("trailing zero") << 72.10 << "72.1" << "72,1";
        QTest::newRow("no grouping") << 1250.0 << "1250" << "1250";
        QTest::newRow("rounds up to whole") << 79.999 << "80" << "80";
    }
    void formatMeasurement()
    {
        QFETCH(double, value);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(decimaltext::format(value, 2, QLocale(QLocale::English, QLocale::UnitedStates)), english);
        QCOMPARE(decimaltext::format(value, 2, QLocale(QLocale::German, QLocale::Germany)), german);
    }

    // "-" marks text that must be refused. A missing digit on one side of the point is fine, on
    // both sides it is not; signs, exponents and units are refused even where a general number
    // parser would take them or read the leading part.
    void readDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("comma") << "72,5" << "72.5";
        QTest::newRow("spaces around") << " 72.5\n" << "72.5";
        QTest::newRow("trailing point") << "72." << "72";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("point alone") << "." << "-";
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("unit") << "72.5kg" << "-";
        QTest::newRow("two points") << "72.5.1" << "-";
        QTest::newRow("exponent") << "1e2" << "-";
        QTest::newRow("sign") << "-72" << "-";
    }
    void readDecimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        const auto d = decimaltext::parse(text);
        // Twenty significant digits show the parsed double almost in full, so the rows use values
        // that binary holds exactly, such as 72.5 and 0.5. A row with 72.1 would print as
        // 72.099999999999994316.
        QCOMPARE(d && std::isfinite(*d) ? QString::number(*d, 'g', 20) : QStringLiteral("-"), decimal);
    }

    void validation_data()
    {
        QTest::addColumn<BodyDraft>("d");
        QTest::addColumn<QString>("message");
        const QString weight = ridertext::weightRange, height = ridertext::heightRange;
        QTest::newRow("comma weight") << draft("178", "72,5") << "valid";
        QTest::newRow("padded weight") << draft("178", " 72.5 ") << "valid";
        QTest::newRow("weight with unit") << draft("178", "72.5kg") << weight;
        QTest::newRow("weight two points") << draft("178", "72.5.1") << weight;
        QTest::newRow("empty weight") << draft("178", "") << weight;
        QTest::newRow("weight below") << draft("178", "24.9") << weight;
        QTest::newRow("weight above") << draft("178", "250.1") << weight;
        QTest::newRow("lightest") << draft("178", "25") << "valid";
        QTest::newRow("heaviest") << draft("178", "250") << "valid";
        // Height is stricter than weight: " 72.5 " passes as a weight, but a height with a decimal
        // part or a leading space is refused.
        QTest::newRow("decimal height") << draft("178.0", "70") << height;
        QTest::newRow("padded height") << draft(" 178", "70") << height;
        QTest::newRow("shortest") << draft("120", "70") << "valid";
        QTest::newRow("tallest") << draft("225", "70") << "valid";
        QTest::newRow("too short") << draft("119", "70") << height;
        QTest::newRow("too tall") << draft("226", "70") << height;
        // Both fields are out of range here, which pins the order of the checks: the weight
        // message wins.
        QTest::newRow("both wrong: weight first") << draft("10", "10") << weight;
        const QString inputs = bodytext::estimateInputs;
        QTest::newRow("age 17") << draft("180", "75", Source::Estimate, "17", Sex::male) << inputs;
        QTest::newRow("age 84") << draft("180", "75", Source::Estimate, "84", Sex::male) << inputs;
        QTest::newRow("no age") << draft("180", "75", Source::Estimate, "", Sex::male) << inputs;
        QTest::newRow("no sex") << draft("180", "75", Source::Estimate, "40") << inputs;
        // Each input is acceptable by itself; together they are not. 140 kg at 1.80 m gives 140 /
        // 3.24, a BMI of about 43.2, so this case has its own message.
        QTest::newRow("estimate BMI over range") << draft("180", "140", Source::Estimate, "40", Sex::male)
                                                 << bodytext::estimateRange;
        QTest::newRow("estimate") << draft("180", "75", Source::Estimate, "40", Sex::male) << "valid";
        QTest::newRow("entered") << draft("180", "75", Source::Entered, "", {}, "12,5") << "valid";
        QTest::newRow("entered too low") << draft("180", "75", Source::Entered, "", {}, "0.5") << ridertext::bodyFatRange;
        QTest::newRow("entered too high") << draft("180", "75", Source::Entered, "", {}, "80") << ridertext::bodyFatRange;
        QTest::newRow("entered empty") << draft("180", "75", Source::Entered) << ridertext::bodyFatRange;
        // Fields that the chosen source does not use are left unjudged, so leftovers from another
        // source cannot block the draft.
        QTest::newRow("unused age unchecked") << draft("180", "75", Source::Proportions, "abc", {}, "999") << "valid";
    }
    void validation()
    {
        QFETCH(BodyDraft, d);
        QFETCH(QString, message);
        QCOMPARE(messageOf(d), message);
        // The hint line shows the message when there is one.
        if (message != QLatin1String("valid"))
            QCOMPARE(d.hint(), message);
        // Apply refuses exactly the drafts with a message, and leaves the rider as it was.
        Rider rider;
        // None of the drafts weighs 61, so a weight written by a refused apply() could not pass
        // for the old one.
        rider.weight = 61;
        const Rider before = rider;
        QCOMPARE(d.apply(rider), message == QLatin1String("valid"));
        if (message != QLatin1String("valid"))
            QCOMPARE(rider.toJson(), before.toJson());
    }

    void readout_data()
    {
        QTest::addColumn<BodyDraft>("d");
        QTest::addColumn<QString>("readout");
        // The row names give the unrounded estimates. Height, weight and age are the same in both,
        // so the sex alone moves the result from 20.78 to 31.58.
        QTest::newRow("male estimate 20.78") << draft("180", "75", Source::Estimate, "40", Sex::male) << "\u2248 21% estimated";
        QTest::newRow("female estimate 31.58") << draft("180", "75", Source::Estimate, "40", Sex::female) << "\u2248 32% estimated";
        // The typed comma comes back as a point: the text is parsed and formatted again for the
        // English locale, not echoed.
        QTest::newRow("entered") << draft("180", "75", Source::Entered, "", {}, "12,5") << "12.5% entered";
        QTest::newRow("entered out of range") << draft("180", "75", Source::Entered, "", {}, "80") << "-";
        QTest::newRow("proportions") << draft("180", "75") << "-";
        // An estimate needs a readable weight; without one the readout stays empty instead of
        // showing a stale or partial figure.
        QTest::newRow("bad weight") << draft("180", "x", Source::Estimate, "40", Sex::male) << "-";
    }
    void readout()
    {
        QFETCH(BodyDraft, d);
        QFETCH(QString, readout);
        const QString shown = d.readout(QLocale(QLocale::English));
        QCOMPARE(shown.isEmpty() ? QStringLiteral("-") : shown, readout);
    }

    void applyStoresOnlyWhatTheSourceUses_data()
    {
        QTest::addColumn<BodyDraft>("d");
        QTest::addColumn<QString>("json");
        // Age, sex and percent are filled in for all three rows, so any key that the source does
        // not need would show up in the JSON. The expected keys are in alphabetical order because
        // QJsonObject sorts them.
        QTest::newRow("proportions") << draft("181", "72.5", Source::Proportions, "40", Sex::male, "12")
                                     << R"({"height":181,"source":"Height & weight"})";
        QTest::newRow("estimate") << draft("181", "72,5", Source::Estimate, "40", Sex::male, "12")
                                  << R"({"age":40,"height":181,"sex":"Male","source":"Estimate"})";
        // A plus sign is accepted in the height and is gone once the value is stored as a number.
        QTest::newRow("entered") << draft("+181", "72.5", Source::Entered, "40", Sex::male, "12,5")
                                 << R"({"height":181,"percent":12.5,"source":"Enter %"})";
    }
    void applyStoresOnlyWhatTheSourceUses()
    {
        QFETCH(BodyDraft, d);
        QFETCH(QString, json);
        Rider rider;
        QVERIFY(d.apply(rider));
        // The rows write the weight as "72.5" or "72,5"; both must reach the rider as the same
        // number.
        QCOMPARE(rider.weight, 72.5);
        QVERIFY(rider.bodyProfile);
        QCOMPARE(QString::fromUtf8(QJsonDocument(rider.bodyProfile->toJson()).toJson(QJsonDocument::Compact)), json);
    }

    void weightKeptAsRead()
    {
        Rider rider;
        QVERIFY(draft("178", "72.456").apply(rider));
        // Two decimals are a matter of display: formatting would give 72.46, but apply() must keep
        // the third decimal.
        QCOMPARE(rider.weight, 72.456);
    }
};

// Runs without a GUI application. The moc include after it is required because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRideBodyDraft)
#include "tst_ride_bodydraft.moc"
