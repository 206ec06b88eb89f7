/*
 * Checks ride export by a round trip: test rides go through ActivityFIT::writeFITActivity, the FIT
 * SDK decodes the bytes, and the raw integers that come back are compared with values worked out
 * here from the same summary and samples. A ride passed without a route must carry no positions;
 * one passed with its RealTrack gets them, placed at the route offset plus the ridden distance.
 * Further cases break one input at a time and expect no bytes, or feed values too large for their
 * field and expect that field to be left out.
 */
#include "library/fit/ActivityBuilder.h"
#include "library/fit/ActivityFIT.h"

#include "FitPeer.h"
#include "LibraryTestData.h"

#include "reallife/RealTrack.h"
#include "reallife/TrackMap.h"
#include "ride/RideWorld.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// Unix time of 2001-01-01T00:00:00Z. Ride dates count from there; adding this and taking off
// fitEpochOffset gives FIT time.
constexpr double unix2001 = 978307200.0;
// 2024-07-01T10:00:00Z as seconds since 2001.
const double summerDate = 1719828000.0 - unix2001;

// Decodes with the FIT SDK and checks integrity and the absence of errors.
QJsonObject decoded(const QByteArray &bytes)
{
    // On failure the reason is only logged and the empty document returned; REQUIRE_CLEAN in the
    // caller turns that into a failed test.
    QString problem;
    const QJsonObject doc = test::decodeFit(bytes, &problem);
    if (doc.isEmpty())
        qWarning() << problem;
    return doc;
}

// A macro and not a function because a failed QVERIFY or QCOMPARE returns from the function it
// stands in; inside a helper it would end only the helper and the test would run on. Emptiness is
// checked first, to tell a decoder that did not run from a broken file.
#define REQUIRE_CLEAN(doc)                                                                   \
    do {                                                                                     \
        QVERIFY2(!(doc).isEmpty(), "the FIT SDK decoder did not run");                       \
        QVERIFY((doc)["isFIT"].toBool());                                                    \
        QVERIFY((doc)["integrity"].toBool());                                                \
        QCOMPARE((doc)["errors"].toArray().size(), 0);                                       \
    } while (false)

QJsonArray messages(const QJsonObject &doc, const char *name)
{
    return doc["messages"].toObject()[QLatin1String(name)].toArray();
}

// A missing or non-integer field reads as -999999, so it cannot pass for a genuine 0 in a
// comparison.
std::int64_t num(const QJsonObject &o, const char *key) { return o[QLatin1String(key)].toInteger(-999999); }

// The FIT position of the route's point at a distance, as the exporter computes it.
ActivityFIT::Position routePoint(const RealTrack &route, double distance)
{
    const auto pose = route.pose(distance);
    // The world has y up and z opposite to the map's second axis, hence the sign change; y goes in
    // as the height. The result is used unchecked below, so the distance must give a point with
    // valid coordinates.
    const GeoPoint g = route.map().geoPoint(Double2{pose.position.x, -pose.position.z}, pose.position.y);
    return *ActivityFIT::position(g.latitude, g.longitude, g.elevation);
}

struct RealRide {
    std::shared_ptr<const RealTrack> route;
    RideSummary summary;
    QList<RidePoint> samples;
};

// 300 s at 5 m/s on the 2000 m test route, starting 200 m in.
RealRide realRide()
{
    // The ride covers 300 × 5 = 1500 m, from 200 m to 1700 m, which leaves 300 m of the route for
    // tests that lengthen it.
    RealRide r;
    r.route = test::testRoute(2000);
    r.samples = test::steadySamples(300, 5);
    r.summary = test::summaryFor(r.samples, QUuid::createUuid(), summerDate);
    r.summary.routeID = r.route->id();
    r.summary.routeName = r.route->name();
    r.summary.routeLength = r.route->length();
    r.summary.routeOffset = 200;
    r.summary.course = RideWorld::route(r.route);
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table
// whose rows are run through the slot without that suffix.
class TestFitActivity : public QObject
{
    Q_OBJECT

private slots:
    void virtualRide()
    {
        test::RecordedRide ride = test::recordedRide(600);
        ride.summary.date = summerDate;
        // The null pointer marks a ride without a route. The time zone is expected to show only in
        // the activity's local timestamp; the other times stay in UTC.
        const auto bytes = ActivityFIT::writeFITActivity(ride.summary, ride.samples, nullptr, QTimeZone("Europe/Berlin"));
        QVERIFY(bytes);
        const QJsonObject doc = decoded(*bytes);
        REQUIRE_CLEAN(doc);

        // The summary's date is the end of the ride, and the start is derived from it. FIT time
        // begins at Unix second 631065600, so the end is 1719828000 - 631065600 = 1088762400.
        const std::int64_t end = std::int64_t(std::floor(summerDate + unix2001)) - ActivityFIT::fitEpochOffset;
        const std::int64_t start = end - ride.summary.duration;
        // file_id, start event, records, stop event, lap, session, activity.
        QJsonArray expectedOrder = {0, 21};
        for (qsizetype i = 0; i < ride.samples.size(); ++i)
            expectedOrder.append(20);
        for (int n : {21, 19, 18, 34})
            expectedOrder.append(n);
        QCOMPARE(doc["order"].toArray(), expectedOrder);

        const QJsonObject fileId = messages(doc, "fileIdMesgs")[0].toObject();
        QCOMPARE(num(fileId, "type"), 4);
        QCOMPARE(num(fileId, "manufacturer"), 255);
        QCOMPARE(num(fileId, "product"), 1);
        // The serial number comes from the first 32 bits of the ride's id. Zero means no value in
        // this field type, so 1 is written in its place; oddValues() covers that case.
        QCOMPARE(num(fileId, "serialNumber"), std::int64_t(ride.summary.id.data1 ? ride.summary.id.data1 : 1));
        QCOMPARE(num(fileId, "timeCreated"), start);
        QCOMPARE(fileId["productName"].toString(), QString("pedalmoor"));

        const QJsonArray events = messages(doc, "eventMesgs");
        QCOMPARE(num(events[0].toObject(), "eventType"), 0);
        QCOMPARE(num(events[0].toObject(), "timestamp"), start);
        QCOMPARE(num(events[1].toObject(), "eventType"), 4);
        QCOMPARE(num(events[1].toObject(), "timestamp"), end);

        const QJsonArray records = messages(doc, "recordMesgs");
        QCOMPARE(records.size(), ride.samples.size());
        std::int64_t heartSum = 0, heartCount = 0, heartMax = -1, cadenceMax = -1;
        double speedMax = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QJsonObject r = records[i].toObject();
            const RidePoint &p = ride.samples[i];
            QCOMPARE(num(r, "timestamp"), start + p.second);
            QCOMPARE(num(r, "power"), p.watts);
            // Raw units are expected: centimetres for distance, mm/s for speed and hundredths for
            // grade.
            QCOMPARE(num(r, "distance"), std::llround(p.distance * 100));
            QCOMPARE(num(r, "speed"), std::llround(p.speed * 1000));
            QCOMPARE(num(r, "grade"), std::llround(p.grade * 100));
            QCOMPARE(r.contains("cadence"), p.cadence.has_value());
            if (p.cadence) {
                QCOMPARE(num(r, "cadence"), *p.cadence);
                cadenceMax = std::max(cadenceMax, *p.cadence);
            }
            QCOMPARE(r.contains("heartRate"), p.heart.has_value());
            if (p.heart) {
                QCOMPARE(num(r, "heartRate"), *p.heart);
                heartSum += *p.heart;
                ++heartCount;
                heartMax = std::max(heartMax, *p.heart);
            }
            QVERIFY(!r.contains("positionLat"));
            speedMax = std::max(speedMax, p.speed);
        }

        const QJsonObject lap = messages(doc, "lapMesgs")[0].toObject();
        const QJsonObject session = messages(doc, "sessionMesgs")[0].toObject();
        // The single lap spans the whole ride, so lap and session must agree in all these fields.
        for (const QJsonObject &m : {lap, session}) {
            QCOMPARE(num(m, "timestamp"), end);
            QCOMPARE(num(m, "startTime"), start);
            QCOMPARE(num(m, "totalElapsedTime"), ride.summary.duration * 1000);
            QCOMPARE(num(m, "totalTimerTime"), ride.summary.duration * 1000);
            QCOMPARE(num(m, "totalDistance"), std::llround(ride.summary.distance * 100));
            QCOMPARE(num(m, "avgSpeed"), std::llround(ride.summary.distance / ride.summary.duration * 1000));
            QCOMPARE(num(m, "maxSpeed"), std::llround(speedMax * 1000));
            // Integer mean with halves rounded up: 100 and 101 give (201 + 1) / 2 = 101. The ride
            // must hold at least one heart rate, or this divides by zero.
            QCOMPARE(num(m, "avgHeartRate"), (heartSum + heartCount / 2) / heartCount);
            QCOMPARE(num(m, "maxHeartRate"), heartMax);
            QCOMPARE(num(m, "maxCadence"), cadenceMax);
            QCOMPARE(num(m, "avgPower"), ride.summary.average);
            QCOMPARE(num(m, "maxPower"), ride.summary.peak);
            QCOMPARE(num(m, "totalAscent"), std::llround(ride.summary.ascent));
            QCOMPARE(num(m, "totalWork"), ride.summary.duration * ride.summary.average);
            QCOMPARE(num(m, "sport"), 2);
            // A ride without a route gets 58 here; realLifeRide() expects 7 for one with a route.
            QCOMPARE(num(m, "subSport"), 58);
            QVERIFY(!m.contains("startPositionLat"));
        }
        QCOMPARE(num(lap, "lapTrigger"), 7);
        QCOMPARE(num(session, "numLaps"), 1);
        QCOMPARE(num(session, "firstLapIndex"), 0);
        const QJsonObject activity = messages(doc, "activityMesgs")[0].toObject();
        QCOMPARE(num(activity, "numSessions"), 1);
        QCOMPARE(num(activity, "totalTimerTime"), ride.summary.duration * 1000);
        QCOMPARE(num(activity, "localTimestamp"), end + 7200);  // Berlin in summer
    }

    void realLifeRide()
    {
        const RealRide ride = realRide();
        const auto bytes = ActivityFIT::writeFITActivity(ride.summary, ride.samples, ride.route.get(), QTimeZone::utc());
        QVERIFY(bytes);
        const QJsonObject doc = decoded(*bytes);
        REQUIRE_CLEAN(doc);
        const QJsonArray records = messages(doc, "recordMesgs");
        // An extra record at the start (the samples begin at second 1); none at the end.
        QCOMPARE(records.size(), ride.samples.size() + 1);
        const QJsonObject first = records[0].toObject();
        // The position starts at the route offset of 200 m while the record's distance starts at
        // 0: distance counts what was ridden, not the place on the route.
        const auto startPoint = routePoint(*ride.route, 200);
        QCOMPARE(num(first, "distance"), 0);
        QCOMPARE(num(first, "positionLat"), startPoint.latitude);
        QCOMPARE(num(first, "positionLong"), startPoint.longitude);
        QCOMPARE(num(first, "altitude"), startPoint.altitude);
        // No sample exists for second 0, so the added record has a place and a distance but no
        // measured power or speed.
        QVERIFY(!first.contains("power") && !first.contains("speed"));
        for (qsizetype i = 0; i < ride.samples.size(); ++i) {
            // Shifted by one because of the added start record: sample 0 is record 1, at 200 + 5 =
            // 205 m.
            const QJsonObject r = records[i + 1].toObject();
            const auto at = routePoint(*ride.route, 200 + ride.samples[i].distance);
            QCOMPARE(num(r, "positionLat"), at.latitude);
            QCOMPARE(num(r, "positionLong"), at.longitude);
            QCOMPARE(num(r, "altitude"), at.altitude);
        }
        const auto endPoint = routePoint(*ride.route, 200 + ride.summary.distance);
        for (const char *name : {"lapMesgs", "sessionMesgs"}) {
            const QJsonObject m = messages(doc, name)[0].toObject();
            QCOMPARE(num(m, "subSport"), 7);
            QCOMPARE(num(m, "startPositionLat"), startPoint.latitude);
            QCOMPARE(num(m, "startPositionLong"), startPoint.longitude);
            QCOMPARE(num(m, "endPositionLat"), endPoint.latitude);
            QCOMPARE(num(m, "endPositionLong"), endPoint.longitude);
        }
        QCOMPARE(messages(doc, "sessionMesgs")[0].toObject()["sportProfileName"].toString(),
                 QString("pedalmoor GPX trainer"));
        // The route's start lies 200 m along a line heading north-east of the map origin.
        QVERIFY(startPoint.latitude > 565228434 && startPoint.longitude > 101906450);

        // gpsbabel reads the same track back.
        const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
        if (gpsbabel.isEmpty())
            QSKIP("gpsbabel is not installed");
        QTemporaryDir dir;
        QFile f(dir.filePath("ride.fit"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
        f.close();
        QProcess p;
        p.start(gpsbabel, {"-t", "-i", "garmin_fit", "-f", f.fileName(), "-o", "unicsv,utc=0", "-F", "-"});
        QVERIFY(p.waitForFinished(pm::test::waitLimitMs));
        QCOMPARE(p.exitCode(), 0);
        // Trimming drops the final newline, which would otherwise add an empty last line and upset
        // the count.
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), records.size() + 1);  // header + one line per point
        const QList<QByteArray> header = lines[0].trimmed().split(',');
        // Columns are found by name, so their order and any additional columns do not matter.
        const int latColumn = header.indexOf("Latitude"), lonColumn = header.indexOf("Longitude");
        const int altColumn = header.indexOf("Altitude");
        QVERIFY(latColumn >= 0 && lonColumn >= 0 && altColumn >= 0);
        for (int i : {1, 100, int(lines.size()) - 1}) {
            const QList<QByteArray> cols = lines[i].trimmed().split(',');
            const QJsonObject r = records[i - 1].toObject();
            // Positions are semicircles: 2^31 units make 180 degrees. One unit is about 8.4e-8
            // degrees, well under the tolerance of 1e-6.
            const double lat = num(r, "positionLat") * (180.0 / 2147483648.0);
            const double lon = num(r, "positionLong") * (180.0 / 2147483648.0);
            QVERIFY2(std::fabs(cols[latColumn].toDouble() - lat) < 1e-6, lines[i].constData());
            QVERIFY2(std::fabs(cols[lonColumn].toDouble() - lon) < 1e-6, lines[i].constData());
            // Altitude is stored in fifths of a metre above -500 m: code 4540 is 4540 / 5 - 500 =
            // 408 m. The tolerance is a quarter of one step.
            QVERIFY2(std::fabs(cols[altColumn].toDouble() - (num(r, "altitude") / 5.0 - 500)) < 0.05, lines[i].constData());
        }
    }

    void realLifeEndRecord()
    {
        RealRide ride = realRide();
        // The ride went on two more seconds without samples: an extra record closes it.
        ride.summary.duration += 2;
        // The summary now ends at second 302 and 1510 m, the last sample at second 300 and 1500 m.
        ride.summary.distance += 10;
        const auto bytes = ActivityFIT::writeFITActivity(ride.summary, ride.samples, ride.route.get());
        QVERIFY(bytes);
        const QJsonObject doc = decoded(*bytes);
        REQUIRE_CLEAN(doc);
        const QJsonArray records = messages(doc, "recordMesgs");
        // One record is added at each end, so 300 samples make 302 records.
        QCOMPARE(records.size(), ride.samples.size() + 2);
        const QJsonObject last = records.last().toObject();
        QCOMPARE(num(last, "distance"), std::llround(ride.summary.distance * 100));
        QCOMPARE(num(last, "positionLat"), routePoint(*ride.route, 200 + ride.summary.distance).latitude);
    }

    // A sample may pass the summary's distance by a rounding error but not by more. The limit lies
    // between the two rows.
    void distanceTolerance_data()
    {
        QTest::addColumn<double>("excess");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.004 m over") << 0.004 << true;
        QTest::newRow("0.006 m over") << 0.006 << false;
    }

    void distanceTolerance()
    {
        QFETCH(double, excess);
        QFETCH(bool, accepted);
        RealRide ride = realRide();
        ride.samples[100].distance = ride.summary.distance + excess;
        // The later samples move along, because a distance that goes backwards is refused for a
        // reason of its own.
        for (qsizetype i = 101; i < ride.samples.size(); ++i)
            ride.samples[i].distance = ride.summary.distance + excess;
        const auto bytes = ActivityFIT::writeFITActivity(ride.summary, ride.samples, ride.route.get());
        QCOMPARE(bytes.has_value(), accepted);
        if (!accepted)
            return;
        const QJsonObject doc = decoded(*bytes);
        REQUIRE_CLEAN(doc);
        // The sample is placed at the end of the ridden stretch.
        QCOMPARE(num(messages(doc, "recordMesgs")[101].toObject(), "distance"),
                 std::llround(ride.summary.distance * 100));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        // The text is both the row name and the selector in refusals(). A name without a branch
        // there leaves the ride valid, and the test fails because bytes come back.
        for (const char *c : {"no samples", "duration 0", "too early", "repeated second", "past duration",
                              "negative second", "route length", "built-in course", "offset at end",
                              "route id", "backwards", "second 0 moving", "too far"})
            QTest::newRow(c) << QString(c);
    }

    void refusals()
    {
        QFETCH(QString, change);
        RealRide ride = realRide();
        // Cases that concern only the summary or the samples are tried without a route, so a route
        // check cannot be what refuses them. The rest are passed with the route.
        bool real = true;
        if (change == "no samples") {
            ride.samples.clear();
            real = false;
        } else if (change == "duration 0") {
            ride.summary.duration = 0;
            real = false;
        } else if (change == "too early") {
            // This is the end of the ride. It lasted 300 s, so its start falls 200 s before the
            // epoch and would need a negative timestamp.
            ride.summary.date = 631065600.0 - unix2001 + 100;  // 100 s after the FIT epoch
            real = false;
        } else if (change == "repeated second") {
            ride.samples[2].second = 2;
            real = false;
        } else if (change == "past duration") {
            ride.samples.last().second = ride.summary.duration + 1;
            real = false;
        } else if (change == "negative second") {
            ride.samples[0].second = -1;
            real = false;
        } else if (change == "route length") {
            ride.summary.routeLength = 2000.5;
        } else if (change == "built-in course") {
            ride.summary.course = RideWorld(RideWorld::Kind::dunes);
        } else if (change == "offset at end") {
            ride.summary.routeOffset = 2000;
        } else if (change == "route id") {
            ride.summary.routeID = "ffffffffffffffffffffffffffffffff";
        } else if (change == "backwards") {
            ride.samples[10].distance = ride.samples[9].distance - 1;
        } else if (change == "second 0 moving") {
            // Nothing can have been ridden at second 0 yet. The sample goes in front to keep the
            // seconds rising, so that only its distance is wrong.
            RidePoint zero = ride.samples[0];
            zero.second = 0;
            zero.distance = 0.5;
            ride.samples.prepend(zero);
        } else if (change == "too far") {
            ride.summary.routeOffset = 600;  // 1500 m from 600 m passes the 2000 m end
        }
        QVERIFY(!ActivityFIT::writeFITActivity(ride.summary, ride.samples, real ? ride.route.get() : nullptr));
    }

    void oddValues()
    {
        // Values beyond a field's range drop that field and do not stop the export. 255 is the
        // no-value code of a one-byte field; 70000 W and 70 m/s, which is 70000 mm/s, both pass
        // the 65535 of a two-byte field.
        QList<RidePoint> samples = test::steadySamples(3, 70);
        samples[0].heart = 100;
        samples[1].heart = 101;
        samples[2].heart.reset();
        samples[0].cadence = 255;  // reads back as no value, left out of the averages
        samples[1].watts = 70000;
        RideSummary summary = test::summaryFor(samples, QUuid::createUuid(), summerDate);
        // The first 32 bits are zero, which makes the serial number fall back to 1.
        summary.id = QUuid("00000000-1234-4234-8234-123456789abc");
        const auto bytes = ActivityFIT::writeFITActivity(summary, samples, nullptr);
        QVERIFY(bytes);
        const QJsonObject doc = decoded(*bytes);
        REQUIRE_CLEAN(doc);
        QCOMPARE(num(messages(doc, "fileIdMesgs")[0].toObject(), "serialNumber"), 1);
        const QJsonObject session = messages(doc, "sessionMesgs")[0].toObject();
        // The third sample has no heart rate, so the mean is 100.5 and rounds up.
        QCOMPARE(num(session, "avgHeartRate"), 101);
        QCOMPARE(num(session, "maxHeartRate"), 101);
        QCOMPARE(num(session, "maxCadence"), 90);
        QVERIFY(!session.contains("maxSpeed"));  // 70 m/s does not fit
        const QJsonArray records = messages(doc, "recordMesgs");
        QVERIFY(!records[0].toObject().contains("cadence"));
        QVERIFY(!records[1].toObject().contains("power"));
        QVERIFY(!records[2].toObject().contains("heartRate"));
    }
};

// The class is declared in a .cpp file, so its moc file has to be included after it.
QTEST_GUILESS_MAIN(TestFitActivity)
#include "tst_fit_activity.moc"
