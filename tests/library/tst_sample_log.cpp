/*
 * Checks the CSV text that holds a ride's samples, from the exact bytes written to the rows that
 * must be refused. Samples go out through samplesText() or writeSamples() and come back through
 * readSamples(), while parseSampleRow() is tried alone on single lines. compareRoundTrip() allows
 * for the precision lost by writing two decimals.
 */
#include "library/Library.h"
#include "library/LibraryError.h"

#include "LibraryTestData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// The arguments follow the column order of the file. Speed is in metres per second here but in
// km/h in the file: 9.0 becomes 32.40.
RidePoint point(std::int64_t second, std::int64_t watts, std::optional<std::int64_t> cadence,
                std::optional<std::int64_t> heart, double distance, double speed, double grade,
                std::optional<std::int64_t> gear = {}, std::optional<std::int64_t> erg = {})
{
    RidePoint p;
    p.second = second;
    p.watts = watts;
    p.cadence = cadence;
    p.heart = heart;
    p.distance = distance;
    p.speed = speed;
    p.grade = grade;
    p.gear = gear;
    p.erg = erg;
    return p;
}

// Whole-number fields must match exactly. The others were rounded to two decimals and may be off
// by half a hundredth, plus 1e-9 for floating-point error. Speed is compared in km/h because that
// is the unit that was rounded. A failed check returns from this helper alone, so the calling test
// runs on.
void compareRoundTrip(const QList<RidePoint> &written, const QList<RidePoint> &read)
{
    QCOMPARE(read.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const RidePoint &a = written[i];
        const RidePoint &b = read[i];
        QCOMPARE(b.second, a.second);
        QCOMPARE(b.watts, a.watts);
        QCOMPARE(b.cadence, a.cadence);
        QCOMPARE(b.heart, a.heart);
        QCOMPARE(b.gear, a.gear);
        QCOMPARE(b.erg, a.erg);
        QVERIFY2(std::fabs(b.distance - a.distance) <= 0.005 + 1e-9, qPrintable(QString::number(i)));
        QVERIFY(std::fabs(b.speed * 3.6 - a.speed * 3.6) <= 0.005 + 1e-9);
        QVERIFY(std::fabs(b.grade - a.grade) <= 0.005 + 1e-9);
    }
}

} // namespace

class TestSampleLog : public QObject
{
    Q_OBJECT

private slots:
    void writesTheDocumentedForm()
    {
        const QList<RidePoint> samples = {
            point(37, 212, 88, 141, 301.574, 9.0, 1.25, 14),
            point(38, 0, 0, {}, 302.0, 0.0, -0.004, {}, 250),
            point(39, 5, {}, {}, 1.0, 1.0, 0.0),
        };
        const QByteArray text = Library::samplesText(samples);
        const QByteArray expected =
            "time_s,power_W,cadence_rpm,heart_rate_bpm,distance_m,speed_kph,grade_percent,gear,target_W\n"
            "37,212,88,141,301.57,32.40,1.25,14,\n"
            "38,0,0,,302.00,0.00,-0.00,,250\n"
            "39,5,,,1.00,3.60,0.00,,\n";
        QCOMPARE(text, expected);
        // An empty list still yields the header line: 90 characters and a line break.
        QCOMPARE(Library::samplesText({}).size(), 91);

        const QList<RidePoint> read = Library::readSamples(QString::fromUtf8(text));
        QCOMPARE(read.size(), 3);
        // A cadence of 0 is a reading and an empty field is a missing one; the two must stay
        // apart.
        QCOMPARE(read[1].cadence, std::optional<std::int64_t>(0));
        QCOMPARE(read[2].cadence, std::nullopt);
        QCOMPARE(read[1].grade, 0.0);
        // Negative zero equals 0.0, so the comparison above cannot see the sign that "-0.00"
        // brings back, but signbit can.
        QVERIFY(std::signbit(read[1].grade));
        QCOMPARE(read[0].distance, 301.57);
        QCOMPARE(read[1].erg, std::optional<std::int64_t>(250));
    }

    // A row has nine fields, hence eight commas. Letters in the optional heart field are read as a
    // missing value, while a bad time, power, distance, speed or grade refuses the row. The
    // overflow row holds 2^63, one more than a signed 64-bit integer can store. In refused rows
    // the last two cells are fillers that are not fetched.
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("hasHeart");
        QTest::newRow("plain") << "1,100,90,140,5.00,18.00,0.00,3," << true << 5.0 << true;
        QTest::newRow("exponent speed") << "1,100,,,5.00,1e2,0.00,," << true << 100 / 3.6 << false;
        QTest::newRow("letters in heart") << "1,100,,abc,5.00,18.00,0.00,," << true << 5.0 << false;
        QTest::newRow("plus signs") << "+1,+100,,,+5.00,+18.00,0.00,," << true << 5.0 << false;
        QTest::newRow("eight fields") << "1,100,,,5.00,18.00,0.00," << false << 0.0 << false;
        QTest::newRow("ten fields") << "1,100,,,5.00,18.00,0.00,,," << false << 0.0 << false;
        QTest::newRow("time 0") << "0,100,,,5.00,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("power -1") << "1,-1,,,5.00,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("empty time") << ",100,,,5.00,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("fraction time") << "1.5,100,,,5.00,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("time overflow") << "9223372036854775808,100,,,5.00,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("word distance") << "1,100,,,far,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("nan grade") << "1,100,,,5.00,18.00,nan,," << false << 0.0 << false;
        QTest::newRow("inf speed") << "1,100,,,5.00,inf,0.00,," << false << 0.0 << false;
        QTest::newRow("blank distance") << "1,100,,,,18.00,0.00,," << false << 0.0 << false;
        QTest::newRow("spaced number") << "1,100,,,5.00, 18.00,0.00,," << false << 0.0 << false;
    }

    void rows()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        try {
            // A refusal arrives as an exception, so reaching the next line means the row was read;
            // the catch block judges the opposite outcome.
            const RidePoint p = Library::parseSampleRow(line);
            QVERIFY2(ok, "the row should have been refused");
            QFETCH(double, speed);
            QFETCH(bool, hasHeart);
            QVERIFY(std::fabs(p.speed - speed) < 1e-12);
            QCOMPARE(p.heart.has_value(), hasHeart);
        } catch (const LibraryError &e) {
            QVERIFY2(!ok, "the row should have been read");
            QCOMPARE(e.code(), LibraryError::Code::corruptFile);
        }
    }

    void lineBreaksAndHeader()
    {
        const QString rows = "1,100,,,1.00,3.60,0.00,,";
        QCOMPARE(Library::readSamples("").size(), 0);
        QCOMPARE(Library::readSamples("header only\n").size(), 0);
        // The first line is never parsed, even when it is a data row.
        QCOMPARE(Library::readSamples(rows + "\n" + rows + "\n").size(), 1);
        // Blank lines are skipped, so the empty line between two CRLF breaks adds no row. A lone
        // carriage return ends a line as well.
        QCOMPARE(Library::readSamples("h\r\n" + rows + "\r\n\r\n" + rows + "\r" + rows).size(), 3);
        QCOMPARE(Library::readSamples(QString("h") + QChar(0x2028) + rows + QChar(0x0085) + rows
                                      + QChar(0x2029) + "\v\f" + rows)
                     .size(),
                 3);
        // One short row fails the whole read; the good row before it is not returned.
        QVERIFY_THROWS_EXCEPTION(LibraryError, Library::readSamples("h\n" + rows + "\n1,2,3\n"));
    }

    // Samples recorded by the ride model always read back, also from a negative power reading.
    void recordedRideRoundTrip()
    {
        const test::RecordedRide ride = test::recordedRide(400);
        QVERIFY(ride.samples.size() >= 399);
        for (const RidePoint &p : ride.samples) {
            QVERIFY(p.second >= 1);
            QVERIFY(p.watts >= 0);
        }
        QTemporaryDir dir;
        Library::writeSamples(ride.summary.id, ride.samples, dir.path());
        QFile file(Library::samplesURL(ride.summary.id, dir.path()));
        // The file name is the ride's id in upper case without braces, which matters where file
        // names are case-sensitive.
        QVERIFY(file.fileName().endsWith(ride.summary.id.toString(QUuid::WithoutBraces).toUpper() + ".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        compareRoundTrip(ride.samples, Library::readSamples(QString::fromUtf8(file.readAll())));
    }

    // The file's numbers do not follow the user's locale.
    void germanLocale()
    {
        QString why;
        if (!test::useGermanLocale(&why))
            QSKIP(qPrintable(why));
        const QList<RidePoint> samples = test::steadySamples(30, 8.333);
        const QByteArray text = Library::samplesText(samples);
        // 8.333 m/s is 29.9988 km/h, written as 30.00. A decimal comma would split such a number
        // into two fields and break the row.
        QVERIFY(text.contains("\n1,200,90,140,8.33,30.00,1.50,12,\n"));
        compareRoundTrip(samples, Library::readSamples(QString::fromUtf8(text)));
    }
};

QTEST_GUILESS_MAIN(TestSampleLog)
#include "tst_sample_log.moc"
