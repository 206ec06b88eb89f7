/*
 * Checks the figures derived from ride samples and the records that store them. steady() and
 * withWatts() make sample lists with known seconds, watts and distances, from which RideAnalytics
 * finds best averages and laps. counted() gives a summary that counts toward progress, and tests
 * change single fields of it to probe JSON reading, course naming and the progress rule. Samples,
 * analytics and summaries are each written to JSON and read back, with missing required keys
 * refused.
 */
#include "ride/RideAnalytics.h"
#include "ride/RidePoint.h"
#include "ride/RideSummary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>
#include <QUuid>

using namespace pm;

namespace {

// Samples of consecutive seconds with one power, moving at a steady speed.
QList<RidePoint> steady(qint64 from, qint64 to, qint64 watts, double speed = 10, double startDistance = 0)
{
    // A sample holds the distance at the end of its second, so with the default speed and start,
    // second 1 is at 10 m and second 400 at 4000 m. Lists that start elsewhere can be joined to
    // create gaps.
    QList<RidePoint> list;
    for (qint64 s = from; s <= to; ++s)
        list.append(RidePoint{s, watts, std::nullopt, std::nullopt, startDistance + speed * double(s - from + 1), speed, 0,
                              std::nullopt, std::nullopt});
    return list;
}

QList<RidePoint> withWatts(const QList<qint64> &watts)
{
    // Seconds run from 1 without gaps, so a test using this list depends on the watts alone.
    QList<RidePoint> list;
    for (int i = 0; i < watts.size(); ++i)
        list.append(RidePoint{i + 1, watts[i], {}, {}, double(i + 1), 1, 0, {}, {}});
    return list;
}

RideSummary counted()
{
    // Each field that the progress rule looks at has a passing value here: a Bluetooth ride with a
    // duration and a distance, dated 1000.
    RideSummary s;
    s.id = QUuid::createUuid();
    s.riderID = QUuid::createUuid();
    s.date = 1000;
    s.title = QStringLiteral("Free ride");
    s.duration = 60;
    s.distance = 500;
    s.input = QStringLiteral("Bluetooth");
    return s;
}

} // namespace

class SummaryTest : public QObject
{
    Q_OBJECT

private slots:
    void bestAverage()
    {
        QList<RidePoint> ride = steady(1, 1199, 250);
        // One second short of the span gives no result, not an average over what there is.
        QVERIFY(!RideAnalytics::bestAverage(1200, ride));
        QCOMPARE(RideAnalytics::bestAverage(300, ride), 250);
        // Gaps restart the run: 1…10 and 12…20 at 300 W.
        QList<RidePoint> gapped = steady(1, 10, 300) + steady(12, 20, 300);
        // Second 11 is missing. The 19 samples would be enough for 11 s, but the longest unbroken
        // run is 10, so only the shorter span has an answer.
        QCOMPARE(RideAnalytics::bestAverage(5, gapped), 300);
        QVERIFY(!RideAnalytics::bestAverage(11, gapped));
        QVERIFY(!RideAnalytics::bestAverage(5, {}));
        // Halves round away from zero.
        QCOMPARE(RideAnalytics::bestAverage(5, withWatts({200, 200, 200, 200, 202})), 200); // 1002
        // 1003 / 5 is 200.6 and goes up, while 1002 / 5 is 200.4 and goes down. The exact half
        // follows below with 12030 / 60 = 200.5, which becomes 201.
        QCOMPARE(RideAnalytics::bestAverage(5, withWatts({200, 200, 200, 201, 202})), 201); // 1003
        QList<qint64> minute(60, 200);
        minute[0] = 230; // 12030 W·s
        QCOMPARE(RideAnalytics::bestAverage(60, withWatts(minute)), 201);
        // The window slides: the best 3 s sit at the end.
        QCOMPARE(RideAnalytics::bestAverage(3, withWatts({100, 100, 100, 400, 400, 400})), 400);
        // A negative average is reported as 0, which still differs from having no result.
        QCOMPARE(RideAnalytics::bestAverage(1, withWatts({-5})), 0);
        QCOMPARE(RideAnalytics::bestAverage(2, withWatts({-5, -7})), 0);
    }

    void laps()
    {
        // 4000 m loop from the line: 8100 m without gaps is 2 laps (10 m/s, 810 samples).
        const QList<RidePoint> ride = steady(1, 810, 200);
        // At 10 m/s a lap takes 400 s. The last 100 m of the 8100 m belong to an unfinished lap
        // and are not counted.
        const auto fromLine = RideAnalytics::lapsOf(ride, 4000, 0);
        QCOMPARE(fromLine.count, 2);
        QCOMPARE(*fromLine.fastestDuration, 400.0);
        QCOMPARE(*fromLine.fastestStart, 0.0);
        QCOMPARE(*fromLine.fastestDistance, 0.0);
        // Started 1000 m past the line: crossings at 3000 and 7000 m, 1 lap.
        const auto offset = RideAnalytics::lapsOf(ride, 4000, 1000);
        QCOMPARE(offset.count, 1);
        // The fastest start is ride time and its distance is metres ridden, not course position:
        // the line is first crossed after 3000 m, at 300 s.
        QCOMPARE(*offset.fastestStart, 300.0);
        QCOMPARE(*offset.fastestDistance, 3000.0);
        // A gap inside a lap spoils that lap only; the next crossing starts a valid lap.
        QList<RidePoint> gapped = ride;
        // Removes second 101, which lies in the first lap. The second lap, from 400 to 800 s, is
        // still whole.
        gapped.removeAt(100);
        const auto broken = RideAnalytics::lapsOf(gapped, 4000, 0);
        QCOMPARE(broken.count, 1);
        QCOMPARE(*broken.fastestStart, 400.0);
        // A backwards distance ends the scan; laps before it count.
        QList<RidePoint> backwards = ride;
        // Index 500 is second 501, in the middle of the second lap; the first lap was already
        // finished at 400 s.
        backwards[500].distance = 10;
        QCOMPARE(RideAnalytics::lapsOf(backwards, 4000, 0).count, 1);
        // Equal laps: the first stays the fastest.
        const auto equal = RideAnalytics::lapsOf(steady(1, 1210, 200), 4000, 0);
        QCOMPARE(equal.count, 3);
        // A later lap must be strictly faster to replace the one found, so a tie keeps the
        // earliest start.
        QCOMPARE(*equal.fastestStart, 0.0);
        // Unusable loops give nothing.
        QCOMPARE(RideAnalytics::lapsOf(ride, 0, 0).count, 0);
        // The offset must be at least 0 and less than the loop length; 4000 on a 4000 m loop is
        // already outside.
        QCOMPARE(RideAnalytics::lapsOf(ride, 4000, 4000).count, 0);
        QCOMPARE(RideAnalytics::lapsOf(ride, 4000, -1).count, 0);
        QVERIFY(!RideAnalytics::lapsOf(steady(1, 100, 200), 4000, 0).fastestDuration);
    }

    void analyticsJson()
    {
        // laps is the one required key. Best values that are unset are left out on writing, so
        // this smallest object comes back unchanged.
        const auto onlyLaps = RideAnalytics::fromJson(QJsonDocument::fromJson("{\"laps\":0}").object());
        QVERIFY(onlyLaps);
        QCOMPARE(*onlyLaps, RideAnalytics{});
        QCOMPARE(onlyLaps->toJson(), QJsonDocument::fromJson("{\"laps\":0}").object());
        QVERIFY(!RideAnalytics::fromJson(QJsonDocument::fromJson("{\"best5s\":300}").object()));
        // The lap count must be a whole number; 1.5 is refused rather than cut to 1.
        QVERIFY(!RideAnalytics::fromJson(QJsonDocument::fromJson("{\"laps\":1.5}").object()));
        const RideAnalytics full{301, 280, 260, 240, 612.25, 3};
        QCOMPARE(RideAnalytics::fromJson(full.toJson()), full);
    }

    void pointJson()
    {
        const RidePoint p{12, 230, 91, std::nullopt, 104.5, 8.75, -1.25, 12, std::nullopt};
        const QJsonObject o = p.toJson();
        // Unset values are written as missing keys, not as null.
        QVERIFY(!o.contains("heart") && !o.contains("erg"));
        QCOMPARE(RidePoint::fromJson(o), p);
        QJsonObject noSpeed = o;
        noSpeed.remove("speed");
        QVERIFY(!RidePoint::fromJson(noSpeed));
    }

    void summaryJson()
    {
        RideSummary s = counted();
        s.date = 787654321.125;
        s.ftp = 238;
        s.mode = QStringLiteral("20 min test");
        // False must survive the round trip as a value of its own, distinct from an unset field.
        s.workoutCompleted = false;
        s.customWorkout = false;
        s.analytics = RideAnalytics{300, 260, std::nullopt, std::nullopt, std::nullopt, 0};
        s.routeOffset = 1500;
        s.course = RideWorld(RideWorld::Kind::canyon);
        s.bestSprint = 24.5;
        s.assisted = true;
        s.trafficReports = 2;
        // Goes through the actual text, not just the object, so number formatting is tested too.
        // The default output is indented, hence the space after the colon in the search below.
        const QByteArray bytes = QJsonDocument(s.toJson()).toJson();
        QCOMPARE(RideSummary::fromJson(QJsonDocument::fromJson(bytes).object()), s);
        QVERIFY(bytes.contains("\"course\": \"canyon\""));

        // Optional keys may be missing or null; required ones may not.
        QJsonObject minimal = counted().toJson();
        // The eleven keys are the required ones; a further key here would mean that an unset
        // optional field is being written.
        QCOMPARE(minimal.keys().size(), 11);
        minimal.insert("course", QJsonValue::Null);
        QVERIFY(RideSummary::fromJson(minimal));
        minimal.remove("input");
        QVERIFY(!RideSummary::fromJson(minimal));
        QJsonObject badCourse = counted().toJson();
        // An unknown course name makes the whole summary unreadable, whereas a name starting with
        // "gpx-" is accepted and replaced by the default course, so its text is not kept.
        badCourse.insert("course", "atlantis");
        QVERIFY(!RideSummary::fromJson(badCourse));
        badCourse.insert("course", "gpx-../x");
        QCOMPARE(RideSummary::fromJson(badCourse)->course, RideWorld(RideWorld::Kind::vuraz));
    }

    void courseNames()
    {
        RideSummary s = counted();
        // Without a course or a route, name and id fall back to the default course.
        QCOMPARE(s.courseName(), QStringLiteral("Vuraz Coast"));
        QCOMPARE(s.courseID(), QStringLiteral("vuraz"));
        s.course = RideWorld(RideWorld::Kind::ember);
        QCOMPARE(s.courseName(), QStringLiteral("Ember Ridge"));
        QCOMPARE(s.courseID(), QStringLiteral("ember"));
        // A route takes precedence: the ember course is still set, but name and id now come from
        // the route.
        s.routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
        s.routeName = QStringLiteral("Hamburg");
        QCOMPARE(s.courseName(), QStringLiteral("Hamburg"));
        QCOMPARE(s.courseID(), QStringLiteral("gpx-0123456789abcdef0123456789abcdef"));
    }

    void progress_data()
    {
        // The word in this column selects the edit that progress() makes to a ride that counts;
        // the empty word leaves it as it is.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("counts");
        QTest::newRow("real ride") << "" << true;
        QTest::newRow("other rider") << "rider" << false;
        QTest::newRow("demo") << "demo" << false;
        // The ride is dated one second after the reference time. A ride dated exactly at it still
        // counts.
        QTest::newRow("one second late") << "future" << false;
        QTest::newRow("same time") << "now" << true;
        QTest::newRow("zero duration") << "duration" << false;
        QTest::newRow("negative ascent") << "ascent" << false;
        QTest::newRow("infinite distance") << "infinite" << false;
        // This row and the next both have zero distance; the single kilojoule in the next is what
        // makes that ride count.
        QTest::newRow("nothing done") << "empty" << false;
        QTest::newRow("only work") << "work" << true;
    }
    void progress()
    {
        QFETCH(QString, change);
        QFETCH(bool, counts);
        RideSummary s = counted();
        // Kept before the edits, because the "rider" row gives the summary a new owner and must
        // then fail to match this one.
        const QUuid rider = s.riderID;
        double reference = 2000;
        if (change == "rider")
            s.riderID = QUuid::createUuid();
        if (change == "demo")
            s.input = QStringLiteral("Demo");
        if (change == "future")
            reference = s.date - 1;
        if (change == "now")
            reference = s.date;
        if (change == "duration")
            s.duration = 0;
        if (change == "ascent")
            s.ascent = -1;
        if (change == "infinite")
            s.distance = std::numeric_limits<double>::infinity();
        if (change == "empty" || change == "work")
            s.distance = 0;
        if (change == "work")
            s.kilojoules = 1;
        QCOMPARE(s.countsTowardProgress(rider, reference), counts);
    }

    void clockText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // The casts are needed: the column is declared as qint64, and Qt Test rejects a plain int
        // in it.
        QTest::newRow("0") << qint64(0) << "00:00";
        QTest::newRow("59") << qint64(59) << "00:59";
        QTest::newRow("3599") << qint64(3599) << "59:59";
        // Hours appear from 3600 s on, without a leading zero. They do not wrap at a day: 360000 /
        // 3600 gives 100 hours. Negative input is shown as zero.
        QTest::newRow("3600") << qint64(3600) << "1:00:00";
        QTest::newRow("10:02:05") << qint64(36125) << "10:02:05";
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("hundreds of hours") << qint64(360000) << "100:00:00";
    }
    void clockText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatClock(seconds), text);
    }
};

QTEST_GUILESS_MAIN(SummaryTest)
#include "tst_summary.moc"
