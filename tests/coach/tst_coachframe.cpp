/*
 * Checks the picture of a ride that goes to the coach: how make() condenses samples, block plan
 * and live readings into a CoachFrame, and how frames and cues become JSON and come back. Rides
 * come from rideWithSamples(), whose values follow a simple formula, so the expected means can be
 * worked out by hand. Table tests cover windows, blocks, target power, rounding and decoding. The
 * encoding tests compare whole byte strings, so key order, number format and escaping are fixed by
 * them too. The one piece of global state touched is the locale, which the last test puts back.
 */
#include "coach/CoachFrame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <QUuid>

using namespace pm::coach;

namespace {

// Sample i has 100 + i watts and a cadence that cycles through 80, 81 and 82. Without cadence the
// field stays unset, which is not the same as zero: unset values are left out of the means. The
// FTP of 250 is what the percentages in the block tests are worked out from.
CoachRideState rideWithSamples(int count, bool cadence = true)
{
    CoachRideState ride;
    ride.input = "Bluetooth";
    ride.mode = "Free ride";
    ride.ftp = 250;
    for (int i = 0; i < count; ++i) {
        CoachRideState::Point point;
        point.watts = 100 + i;
        if (cadence)
            point.cadence = 80 + (i % 3);
        ride.points.append(point);
    }
    return ride;
}

// Written in lower case here, while the encoded frames and cues below carry it in upper case and
// without braces.
const QUuid rideID = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));

} // namespace

class TestCoachFrame : public QObject
{
    Q_OBJECT

private slots:
    // Windows are 30 s long and reach back over the last 300 samples at most. With 325 samples the
    // first one starts at 325 - 300 = 25, so the grid moves with the ride and the last window
    // stays full. Below 300 samples the grid starts at 0 and the last window may be short: 45
    // samples give 30 s and 15 s.
    void windows_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("durations");
        QTest::newRow("none") << 0 << QList<int>{} << QList<int>{};
        QTest::newRow("45") << 45 << QList<int>{0, 30} << QList<int>{30, 15};
        // The parenthesised form makes ten copies of 30, where braces would make a list of the two
        // numbers 10 and 30.
        QTest::newRow("300") << 300 << QList<int>{0, 30, 60, 90, 120, 150, 180, 210, 240, 270}
                             << QList<int>(10, 30);
        QTest::newRow("310") << 310 << QList<int>{10, 40, 70, 100, 130, 160, 190, 220, 250, 280}
                             << QList<int>(10, 30);
        QTest::newRow("325") << 325 << QList<int>{25, 55, 85, 115, 145, 175, 205, 235, 265, 295}
                             << QList<int>(10, 30);
    }
    void windows()
    {
        QFETCH(int, samples);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, durations);
        const CoachFrame frame = CoachFrame::make(rideWithSamples(samples), rideID, 0);
        QList<int> gotStarts, gotDurations;
        for (const auto &window : frame.recent) {
            gotStarts << window.startSecond;
            gotDurations << window.duration;
            // watts are 100 + index: the mean of a run of consecutive numbers, truncated.
            const qint64 first = 100 + window.startSecond, last = first + window.duration - 1;
            // For the second window of 45 samples, first is 130 and last is 144: 274 * 15 / 2 =
            // 2055, and 2055 / 15 = 137. The product is even for any run of consecutive numbers,
            // so halving it loses nothing and the final division is the one that truncates.
            QCOMPARE(window.watts, int((first + last) * window.duration / 2 / window.duration));
        }
        QCOMPARE(gotStarts, starts);
        QCOMPARE(gotDurations, durations);
    }

    void windowMeansOverPresentValues()
    {
        CoachRideState ride = rideWithSamples(30, false);
        // One cadence value among 30 samples has to give a mean of 90. Dividing by the window
        // length would give 3.
        ride.points[7].cadence = 90;
        ride.points[3].heart = 141;
        ride.points[4].heart = 142;
        const CoachFrame frame = CoachFrame::make(ride, rideID, 0);
        QCOMPARE(frame.recent.size(), 1);
        QCOMPARE(frame.recent[0].rpm, std::optional<int>(90));
        QCOMPARE(frame.recent[0].bpm, std::optional<int>(141));   // 283 / 2 truncated

        // With no value in the window the mean is unset, and its key is missing from the JSON
        // instead of being null or 0.
        const CoachFrame bare = CoachFrame::make(rideWithSamples(30, false), rideID, 0);
        const QJsonObject window = bare.toJson()["recent"].toArray()[0].toObject();
        QVERIFY(!window.contains("rpm"));
        QVERIFY(!window.contains("bpm"));
    }

    void blocks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("blockElapsed");
        QTest::addColumn<std::optional<int>>("remaining");
        QTest::addColumn<std::optional<int>>("targetW");
        QTest::addColumn<std::optional<int>>("gear");
        // The plan holds the current block and those after it, so its size is 3 - index.
        QTest::addColumn<int>("planSize");
        // Blocks: 30 s at 80 % (200 W at FTP 250), 60 s self-paced, 45 s absolute 300 W.
        QTest::newRow("erg block") << 0 << 10.0 << std::optional<int>(20) << std::optional<int>(200)
                                   << std::optional<int>() << 3;
        // A sliver of a second counts as 0 left, while the 59.5 s of the self-paced row below
        // become 60.
        QTest::newRow("almost done") << 0 << 29.9999999 << std::optional<int>(0) << std::optional<int>(200)
                                     << std::optional<int>() << 3;
        // Riding on past the end of a block gives 0, not -1.
        QTest::newRow("overrun") << 0 << 31.0 << std::optional<int>(0) << std::optional<int>(200)
                                 << std::optional<int>() << 3;
        QTest::newRow("self-paced") << 1 << 0.5 << std::optional<int>(60) << std::optional<int>()
                                    << std::optional<int>(4) << 2;
        QTest::newRow("absolute") << 2 << 0.0 << std::optional<int>(45) << std::optional<int>(300)
                                  << std::optional<int>() << 1;
        // An index one past the last block means the plan is done: no time left and no target, and
        // the gear is reported again, as in the self-paced block.
        QTest::newRow("past end") << 3 << 0.0 << std::optional<int>() << std::optional<int>()
                                  << std::optional<int>(4) << 0;
    }
    void blocks()
    {
        QFETCH(int, index);
        QFETCH(double, blockElapsed);
        QFETCH(std::optional<int>, remaining);
        QFETCH(std::optional<int>, targetW);
        QFETCH(std::optional<int>, gear);
        QFETCH(int, planSize);
        CoachRideState ride = rideWithSamples(0);
        ride.mode = "ERG workout";
        ride.gear = 4;
        // Each block is its length in seconds, its target, and whether that target is in watts
        // instead of percent of FTP. A target of 0 marks the self-paced block.
        ride.blocks = {{30, 80, false}, {60, 0, false}, {45, 300, true}};
        ride.index = index;
        ride.blockElapsed = blockElapsed;
        const CoachFrame frame = CoachFrame::make(ride, rideID, 0);
        QCOMPARE(frame.remaining, remaining);
        QCOMPARE(frame.targetW, targetW);
        QCOMPARE(frame.gear, gear);
        QCOMPARE(frame.plan.size(), planSize);
        // The plan lists the current block at its full 30 s, even in the rows where part of it has
        // been ridden; the time left is reported separately.
        if (index == 0) {
            QCOMPARE(frame.plan[0].seconds, 30);
            QCOMPARE(frame.plan[0].targetW, std::optional<int>(200));
            QCOMPARE(frame.plan[1].targetW, std::optional<int>());
            QCOMPARE(frame.plan[2].targetW, std::optional<int>(300));
        }
    }

    void freeRideHasGearAndNoPlan()
    {
        CoachRideState ride = rideWithSamples(5);
        ride.gear = 7;
        const QJsonObject json = CoachFrame::make(ride, rideID, 0).toJson();
        QCOMPARE(json["gear"].toInt(), 7);
        QVERIFY(!json.contains("remaining"));
        QVERIFY(!json.contains("targetW"));
        QCOMPARE(json["plan"].toArray().size(), 0);
    }

    void targetWatts_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<int>("bias");
        QTest::addColumn<int>("watts");
        QTest::newRow("plain") << 80 << false << 250 << 0 << 200;
        // The bias is a percentage of the target and is not added to the interval's percent: 200 W
        // * 1.05 = 210 W, where 85 % of 250 would be 212.5 W.
        QTest::newRow("bias") << 80 << false << 250 << 5 << 210;
        QTest::newRow("half rounds up") << 50 << false << 201 << 0 << 101;   // 100.5
        // 10 % of 100 is 10 W, raised to the floor of 30 W; in the next row 1200 W is cut to 800
        // W.
        QTest::newRow("clamp low") << 10 << false << 100 << 0 << 30;
        QTest::newRow("clamp high") << 400 << false << 300 << 0 << 800;
        // The FTP of 999 has no effect on an absolute target, but the bias does: 200 W * 0.9 = 180
        // W.
        QTest::newRow("absolute with bias") << 200 << true << 999 << -10 << 180;
    }
    void targetWatts()
    {
        QFETCH(int, percent);
        QFETCH(bool, absolute);
        QFETCH(int, ftp);
        QFETCH(int, bias);
        QFETCH(int, watts);
        QCOMPARE(intervalTargetWatts({60, percent, absolute}, ftp, bias), watts);
    }

    void grade_data()
    {
        QTest::addColumn<double>("grade");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.25") << 2.25 << 2.3;
        // Halves round away from zero, so a descent mirrors a climb.
        QTest::newRow("-2.25") << -2.25 << -2.3;
        QTest::newRow("0.04") << 0.04 << 0.0;
        // JSON has no NaN, so the frame has to hold a plain number.
        QTest::newRow("NaN") << qQNaN() << 0.0;
    }
    void grade()
    {
        QFETCH(double, grade);
        QFETCH(double, rounded);
        CoachRideState ride = rideWithSamples(0);
        ride.grade = grade;
        QCOMPARE(CoachFrame::make(ride, rideID, 0).grade, rounded);
    }

    void coursePosition()
    {
        // The first two arguments are added; the third is the route's length, if it has one.
        // Without a length nothing caps the sum, as the last line shows.
        QCOMPARE(coachCoursePosition(100, 50, std::nullopt), 150.0);
        QCOMPARE(coachCoursePosition(100, 50, 1000.0), 150.0);
        QCOMPARE(coachCoursePosition(100, 900, 1000.0), 1000.0);   // past the end of a real route
        QCOMPARE(coachCoursePosition(100, 5000, std::nullopt), 5100.0);
    }

    void encoding()
    {
        CoachRideState ride = rideWithSamples(2);
        ride.mode = "20 min test";
        // Elapsed time is cut to whole seconds, 61.9 to 61, while the grade is rounded, 1.25 to
        // 1.3. The window means are cut as well: 100 and 101 W give 100, and 80 and 81 rpm give
        // 80.
        ride.elapsed = 61.9;
        ride.watts = 210;
        ride.rpm = 80;
        ride.heart = 150;
        ride.grade = 1.25;
        const CoachFrame frame = CoachFrame::make(ride, rideID, 787430231.5);
        const QByteArray bytes = frame.encode();
        QCOMPARE(bytes,
                 QByteArray(R"({"cadence":80,"elapsed":61,"ftp":250,"gear":1,"grade":1.3,"heartRate":150,)"
                            R"("id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","input":"Bluetooth","mode":"20 min test",)"
                            R"("plan":[],"power":210,"recent":[{"duration":2,"rpm":80,"startSecond":0,"watts":100}],)"
                            R"("time":787430231.5})"));
        const auto back = CoachFrame::decode(bytes);
        QVERIFY(back);
        QCOMPARE(*back, frame);

        // The ISO style writes the time as text and drops the half second that the numeric style
        // keeps.
        const QJsonObject iso = QJsonDocument::fromJson(frame.encode(CoachFrame::DateStyle::iso8601)).object();
        QCOMPARE(iso["time"].toString(), QStringLiteral("2025-12-14T18:37:11Z"));
    }

    void isoDates_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << "2001-01-01T00:00:00Z";
        QTest::newRow("fraction dropped") << 0.999 << "2001-01-01T00:00:00Z";
        // Fractions are floored, not cut toward zero: -0.5 belongs to the last second of 2000.
        QTest::newRow("before epoch") << -0.5 << "2000-12-31T23:59:59Z";
        QTest::newRow("example") << 819049031.0 << "2026-12-15T17:37:11Z";
    }
    void isoDates()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(isoDateText(seconds), text);
    }

    void decodeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // The rows share these valid leading keys, so a refusal comes from the part that the row
        // adds.
        const QByteArray head = R"("id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","time":5,"input":"Demo","mode":"Free ride",)";
        QTest::newRow("minimal, lower-case id") << "{" + head + R"("elapsed":3,"ftp":200,"power":150,"grade":0,"recent":[],"plan":[]})" << true;
        QTest::newRow("null optional and unknown key") << "{" + head + R"("elapsed":3,"ftp":200,"power":150,"grade":0,"recent":[],"plan":[],"gear":null,"extra":1})" << true;
        QTest::newRow("missing power") << "{" + head + R"("elapsed":3,"ftp":200,"grade":0,"recent":[],"plan":[]})" << false;
        // A fraction in an integer field refuses the frame and is not rounded.
        QTest::newRow("fractional ftp") << "{" + head + R"("elapsed":3,"ftp":200.5,"power":150,"grade":0,"recent":[],"plan":[]})" << false;
        QTest::newRow("string cadence") << "{" + head + R"("elapsed":3,"ftp":200,"power":150,"cadence":"90","grade":0,"recent":[],"plan":[]})" << false;
        // One incomplete window refuses the whole frame; it is not skipped.
        QTest::newRow("bad window") << "{" + head + R"("elapsed":3,"ftp":200,"power":150,"grade":0,"recent":[{"startSecond":0}],"plan":[]})" << false;
        // QUuid itself parses the braced form, so decoding has to be stricter than QUuid.
        QTest::newRow("braced id") << QByteArray(R"({"id":"{1b4e28ba-2fa1-11d2-883f-0016d3cca427}","time":5,"input":"Demo","mode":"Free ride","elapsed":3,"ftp":200,"power":150,"grade":0,"recent":[],"plan":[]})") << false;
        QTest::newRow("string time") << QByteArray(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","time":"5","input":"Demo","mode":"Free ride","elapsed":3,"ftp":200,"power":150,"grade":0,"recent":[],"plan":[]})") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }
    void decodeRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QCOMPARE(CoachFrame::decode(json).has_value(), ok);
    }

    void cueEncoding()
    {
        // "/" is written "\/", also beside multi-byte characters.
        const CoachCue cue{rideID, 12.25, QStringLiteral("Spin a/b · 90/100 rpm ✓/")};
        const QByteArray bytes = cue.encode();
        QCOMPARE(bytes, QByteArray(R"({"created":12.25,"message":"Spin a\/b · 90\/100 rpm ✓\/","ride":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})"));
        QCOMPARE(CoachCue::decode(bytes), std::optional<CoachCue>(cue));
        QCOMPARE(CoachCue::decode(R"({"created":12.25,"message":"x","ride":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})")->message,
                 QStringLiteral("x"));
        // A cue lacking its message, or with a ride that is no UUID, decodes to nothing.
        QVERIFY(!CoachCue::decode(R"({"created":12.25,"ride":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})"));
        QVERIFY(!CoachCue::decode(R"({"created":12.25,"message":"x","ride":"not a uuid"})"));
    }

    void numbersIgnoreLocale()
    {
        // German writes a decimal comma, which would break the JSON. Qt's default locale and the C
        // library's are separate settings, so both are changed.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ::setlocale(LC_ALL, "de_DE.UTF-8");
        CoachRideState ride = rideWithSamples(1);
        ride.grade = -3.45;
        const QByteArray bytes = CoachFrame::make(ride, rideID, 1.5).encode();
        ::setlocale(LC_ALL, "C");
        // Restored before the check, because a failing QVERIFY2 returns at once and would leave
        // the German locale in place.
        QLocale::setDefault(previous);
        QVERIFY2(bytes.contains("\"grade\":-3.5") && bytes.contains("\"time\":1.5"), bytes.constData());
    }
};

QTEST_GUILESS_MAIN(TestCoachFrame)
#include "tst_coachframe.moc"
