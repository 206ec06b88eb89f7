// "%.Nf" and "%+.Nf" texts: the exact binary value rounded as C's printf does in the C locale (an
// exact tie goes to the even digit), whatever the user's locale. CTest runs this under German.
#include "ride/FixedText.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include <locale.h>

using namespace pm;

// Two tables of hand-picked values pin the rounding and sign rules, and a last test compares
// thousands of generated values with snprintf. The tables still explain a failure when the
// comparison only reports a mismatch.
class TestFixedText : public QObject
{
    Q_OBJECT

private slots:
    void ties_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Exact binary ties go to the even digit.
        QTest::newRow("1.125 km") << 1.125 << 2 << "1.12";
        QTest::newRow("20.125 km") << 20.125 << 2 << "20.12";
        QTest::newRow("0.125") << 0.125 << 2 << "0.12";
        // 3/8 lies exactly between 0.37 and 0.38 and goes up because 8 is even, while 0.125 above
        // goes down to the even 2.
        QTest::newRow("0.375") << 0.375 << 2 << "0.38";
        QTest::newRow("-0.125") << -0.125 << 2 << "-0.12";
        QTest::newRow("2.5 to whole") << 2.5 << 0 << "2";
        QTest::newRow("3.5 to whole") << 3.5 << 0 << "4";
        QTest::newRow("0.25 to one") << 0.25 << 1 << "0.2";
        QTest::newRow("0.75 to one") << 0.75 << 1 << "0.8";
        QTest::newRow("0.015625 to five") << 0.015625 << 5 << "0.01562";
        // 3/64 is halfway between 0.04687 and 0.04688, so the even 8 wins.
        QTest::newRow("0.046875 to five") << 0.046875 << 5 << "0.04688";
        // Not ties: the binary value lies to one side of the half.
        QTest::newRow("1.005 (below)") << 1.005 << 2 << "1.00";
        QTest::newRow("1.015 (above)") << 1.015 << 2 << "1.01";
        QTest::newRow("0.35 (below)") << 0.35 << 1 << "0.3";
        // The nearest double to 0.45 is slightly more than 0.45, so it rounds up even though 4 is
        // the even digit.
        QTest::newRow("0.45 (above)") << 0.45 << 1 << "0.5";
        // Signs, size and the non-finite texts.
        QTest::newRow("small negative") << -0.001 << 2 << "-0.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "-0.00";
        // 1e21 is exact as a double but too large for a 64-bit integer, and the text must not
        // switch to an exponent.
        QTest::newRow("large") << 1e21 << 2 << "1000000000000000000000.00";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << "inf";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 1 << "-inf";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2 << "nan";
    }
    void ties()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(fixedText(value, decimals), text);
        // The buffer starts with a character so that the test also proves the function appends and
        // does not overwrite.
        QByteArray bytes("x");
        appendFixedText(bytes, value, decimals);
        QCOMPARE(bytes, "x" + text.toLatin1());
    }

    // "%+.Nf": the sign always written, the minus of a value that rounds to zero kept.
    void signs_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The tie goes to the even 0, and the minus survives although no other digit shows it.
        QTest::newRow("minus half") << -0.5 << 0 << "-0";
        QTest::newRow("half") << 0.5 << 0 << "+0";
        QTest::newRow("minus zero") << -0.0 << 0 << "-0";
        QTest::newRow("zero") << 0.0 << 1 << "+0.0";
        QTest::newRow("2.5 to even") << 2.5 << 0 << "+2";
        QTest::newRow("-1.5 to even") << -1.5 << 0 << "-2";
        QTest::newRow("-0.3 m") << -0.3 << 0 << "-0";
        QTest::newRow("grade 1.25") << 1.25 << 1 << "+1.2";
        QTest::newRow("large") << 1e21 << 0 << "+1000000000000000000000";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0 << "+inf";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1 << "+nan";
        // No comparison can tell this NaN from the one above, as both are false against every
        // number; only the sign bit differs.
        QTest::newRow("negative NaN") << -std::numeric_limits<double>::quiet_NaN() << 1 << "-nan";
    }
    void signs()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(signedFixedText(value, decimals), text);
    }

    // Against the C library itself, with the C locale for this thread only.
    void matchesPrintfInTheCLocale()
    {
        // Stops the test under a locale with a decimal point, where a function that wrongly
        // followed the user's locale would pass unnoticed.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(",")); // the run's own locale is German
        const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // Must come before the switch: uselocale with a null locale changes nothing and only
        // reports the current one.
        QVERIFY(c);
        // Affects the calling thread alone and returns the locale to put back later.
        const locale_t previous = uselocale(c);
        // The fixed seed gives the same values on every run, so a failure can be repeated.
        QRandomGenerator rng(20251217);
        QList<double> values = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(), 5e-324, 0.5, -0.5, 1e300, 0.0, -0.0,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
        // Odd rounds divide a whole number between −1000000 and 1000000 by a power of two from 1
        // to 2048; 9/8 = 1.125, for example, is a tie at two decimals. Even rounds scale a
        // fraction by 1 up to 10000000.
        for (int i = 0; i < 20000; ++i) {
            // Values with few binary digits (many exact ties), and arbitrary ones.
            values << (i % 2 ? double(qint64(rng.bounded(2000001)) - 1000000) / double(1 << rng.bounded(12))
                             : (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(8)));
        }
        for (const double value : values) {
            for (int decimals = 0; decimals <= 5; ++decimals) {
                // The largest double has 309 digits before the point; with sign, point, five
                // decimals and the final zero that makes 317 characters.
                char expected[400], sign[400];
                std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
                std::snprintf(sign, sizeof sign, "%+.*f", decimals, value);
                if (fixedText(value, decimals) != QLatin1String(expected) || signedFixedText(value, decimals) != QLatin1String(sign)) {
                    // QFAIL returns from the function, so the locale has to be restored and freed
                    // before it.
                    uselocale(previous);
                    freelocale(c);
                    QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3 and %4, printf %5 and %6")
                                         .arg(value, 0, 'g', 17).arg(decimals)
                                         .arg(fixedText(value, decimals), signedFixedText(value, decimals),
                                              QString::fromLatin1(expected), QString::fromLatin1(sign))));
                }
            }
        }
        // Restored first, because a locale must not be freed while the thread still uses it.
        uselocale(previous);
        freelocale(c);
    }
};

QTEST_GUILESS_MAIN(TestFixedText)
#include "tst_fixed_text.moc"
