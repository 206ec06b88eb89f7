// An imported route as a course: saved, found again by its world id, ridden by the ride model,
// and the finished ride's Real Life FIT file read back by the FIT SDK.
#include "library/Library.h"
#include "library/fit/ActivityFiles.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"
#include "reallife/TrackMap.h"
#include "ride/Ride.h"
#include "ride/RideWorld.h"

#include "library/FitPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace pm;

namespace {

constexpr double semicircle = 180.0 / 2147483648.0; // degrees per FIT position unit

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Great-circle distance in metres.
double groundDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = radians(lat2 - lat1), dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * TrackMap::earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

struct LatLon {
    double lat = 0, lon = 0;
};

// The track points of a GPX file as written, before any import step.
QList<LatLon> gpxPoints(const QString &path)
{
    QList<LatLon> points;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return points;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("trkpt"))
            points.append({xml.attributes().value("lat").toDouble(), xml.attributes().value("lon").toDouble()});
    }
    return points;
}

// Metres from a point to the nearest segment of a polyline (flat projection around the point;
// plenty for a few kilometres).
double distanceToPolyline(const LatLon &p, const QList<LatLon> &line)
{
    const double mLat = std::numbers::pi * TrackMap::earthRadius / 180.0, mLon = mLat * std::cos(radians(p.lat));
    double best = INFINITY;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const double ax = (line[i].lon - p.lon) * mLon, ay = (line[i].lat - p.lat) * mLat;
        const double bx = (line[i + 1].lon - p.lon) * mLon, by = (line[i + 1].lat - p.lat) * mLat;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    return best;
}

// A decode's lookup of saved routes in that store.
RideWorld::RouteLoader loader(std::shared_ptr<const RealTrackStore> store)
{
    return [store = std::move(store)](const QString &id) { return store->load(id); };
}

std::int64_t num(const QJsonObject &o, const char *key) { return o[QLatin1String(key)].toInteger(-999999); }

} // namespace

class TestRealLifeRide : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<const RealTrackStore> m_store = std::make_shared<RealTrackStore>(m_folder.filePath(QStringLiteral("Tracks")));
    // A second store, holding only the route's reverse.
    std::shared_ptr<const RealTrackStore> m_otherStore =
        std::make_shared<RealTrackStore>(m_folder.filePath(QStringLiteral("Other")));
    std::shared_ptr<const RealTrack> m_track;
    std::optional<RideWorld> m_world;
    Library m_library = Library::makeDefault();
    std::optional<Ride> m_ride;

    // Decodes a Real Life FIT file of m_ride with the FIT SDK and checks its records.
    void checkFitFile(const QString &path);

private slots:
    void initTestCase();
    void importedRouteIsACourse();
    void worldsResolveInTheirStore_data();
    void worldsResolveInTheirStore();
    void realLifeFitFile();
};

void TestRealLifeRide::initTestCase()
{
    m_track = loadGPXTrack(resourceURL(QStringLiteral("Hamburg.gpx")), false);
    QVERIFY(m_track);
    // The route saved as an import saves it; world ids find it in that store, as in a session.
    m_store->save(*m_track);
    m_otherStore->save(*m_track->reversed());
    m_world = RideWorld::initRawValue(QStringLiteral("gpx-") + m_track->id(), loader(m_store));
    QVERIFY(m_world);

    // 90 s at 250 W on the route, as the session steps it.
    m_ride = Ride::make(m_library.riders.first(), *m_world, 0, RideInput::bluetooth, Mode::free, Workout{}, 1);
    const RideReading reading{250, 90, 140};
    for (int i = 0; i < 60 * 90; ++i)
        m_ride->advance(reading, false, false, 1.0 / 60, 0);
}

void TestRealLifeRide::importedRouteIsACourse()
{
    const auto &track = m_track;
    // The world id survives as text ("gpx-" + id) and resolves through the route store.
    QVERIFY(m_world->isRoute());
    QCOMPARE(m_world->track()->id(), track->id());
    QCOMPARE(m_world->name(), RealTrackSample::routeName);
    QCOMPARE(m_world->lapLength(), track->length());
    // Not saved in this store.
    QVERIFY(!RideWorld::initRawValue(QStringLiteral("gpx-") + track->reverseID(), loader(m_store)));

    const Ride &ride = *m_ride;
    QVERIFY2(ride.distance > 400 && ride.distance < track->length(), qPrintable(QString::number(ride.distance)));
    QVERIFY(ride.elapsed > 89);
    QVERIFY(ride.ascent >= 0 && ride.ascent <= track->ascent() + 1);
    const RideSummary summary = ride.summary(0);
    QCOMPARE(summary.routeID, std::optional<QString>(track->id()));
    QCOMPARE(summary.routeName, std::optional<QString>(RealTrackSample::routeName));
    QCOMPARE(summary.routeLength, std::optional<double>(track->length()));
}

void TestRealLifeRide::checkFitFile(const QString &path)
{
    const Ride &ride = *m_ride;
    const RealTrack &track = *m_track;
    QString problem;
    const QJsonObject doc = test::decodeFitFile(path, &problem);
    QVERIFY2(!doc.isEmpty(), qPrintable(problem));
    QVERIFY(doc["isFIT"].toBool());
    QVERIFY(doc["integrity"].toBool());
    QCOMPARE(doc["errors"].toArray(), QJsonArray());

    // One record per second of the ride, and one more at the start line (the first sample is
    // second 1).
    const QJsonArray records = doc["messages"].toObject()["recordMesgs"].toArray();
    QCOMPARE(ride.points.size(), 90);
    QCOMPARE(ride.points.first().second, 1);
    QCOMPARE(ride.points.last().second, std::int64_t(ride.elapsed));
    QCOMPARE(records.size(), ride.points.size() + 1);

    const QList<LatLon> gpx = gpxPoints(QLatin1Char(':') + resourceURL(QStringLiteral("Hamburg.gpx")).path());
    QVERIFY(gpx.size() > 100);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject r = records[i].toObject();
        const double distance = i == 0 ? 0 : ride.points[i - 1].distance;
        QVERIFY2(std::llabs(num(r, "distance") - std::llround(distance * 100)) <= 1, qPrintable(QString::number(i)));
        QVERIFY2(r.contains("positionLat") && r.contains("positionLong"), qPrintable(QString::number(i)));
        const LatLon at{num(r, "positionLat") * semicircle, num(r, "positionLong") * semicircle};

        // Where the route's map puts the ridden distance …
        const auto pose = track.pose(distance);
        const GeoPoint expected = track.map().geoPoint(Double2{pose.position.x, -pose.position.z}, pose.position.y);
        const double off = groundDistance(at.lat, at.lon, expected.latitude, expected.longitude);
        QVERIFY2(off < 2, qPrintable(QStringLiteral("record %1 lies %2 m from the route point").arg(i).arg(off)));
        QVERIFY2(std::fabs(num(r, "altitude") / 5.0 - 500 - expected.elevation) < 1, qPrintable(QString::number(i)));
        // … and on the road of the GPX file as imported.
        const double fromLine = distanceToPolyline(at, gpx);
        QVERIFY2(fromLine < 5, qPrintable(QStringLiteral("record %1 lies %2 m off the GPX track").arg(i).arg(fromLine)));
    }
    // The positions follow the ride: the last lies about as far from the first as was ridden
    // along this nearly straight start.
    const QJsonObject first = records.first().toObject(), last = records.last().toObject();
    const double span = groundDistance(num(first, "positionLat") * semicircle, num(first, "positionLong") * semicircle,
                                       num(last, "positionLat") * semicircle, num(last, "positionLong") * semicircle);
    QVERIFY2(span > 0.5 * ride.distance && span <= ride.distance + 2, qPrintable(QString::number(span)));
}

void TestRealLifeRide::worldsResolveInTheirStore_data()
{
    QTest::addColumn<bool>("reverse");  // the saved worlds name the route's reverse
    QTest::addColumn<QString>("store"); // the decode's store: "routes", "other" or none
    QTest::addColumn<bool>("resolves");
    QTest::newRow("route, its store") << false << "routes" << true;
    QTest::newRow("route, other store") << false << "other" << false;
    QTest::newRow("reverse, its store") << true << "other" << true;
    QTest::newRow("reverse, other store") << true << "routes" << false;
    QTest::newRow("route, no store") << false << "" << false;
}

void TestRealLifeRide::worldsResolveInTheirStore()
{
    QFETCH(bool, reverse);
    QFETCH(QString, store);
    QFETCH(bool, resolves);
    // One library file: the rider prefers the route and rode it once.
    const RideWorld world = RideWorld::route(reverse ? m_track->reversed() : m_track);
    Library saved = m_library;
    saved.riders.first().preferredWorld = world;
    RideSummary summary = m_ride->summary(0);
    summary.course = world;
    saved.history = {summary};
    const QByteArray bytes = saved.encode();

    // Each decode asks its own store, one after the other in this process.
    const RideWorld::RouteLoader routes = store == QLatin1String("routes") ? loader(m_store)
                                          : store == QLatin1String("other") ? loader(m_otherStore)
                                                                              : RideWorld::RouteLoader{};
    const Library decoded = Library::decode(bytes, routes);
    const QString expected = resolves ? world.rawValue() : QStringLiteral("vuraz");
    QCOMPARE(decoded.riders.first().preferredWorld->rawValue(), expected);
    QCOMPARE(decoded.history.first().course->rawValue(), expected);
    if (resolves)
        QCOMPARE(decoded.history.first().course->track()->id(), world.track()->id());
}

void TestRealLifeRide::realLifeFitFile()
{
    const Ride &ride = *m_ride;
    const RideSummary summary = ride.summary(0);
    QCOMPARE(rideexportkind::of(summary), RideExportKind::realLife);

    // Saved as the session saves a finished ride: log, history, library file, FIT file.
    QTemporaryDir dir;
    const ActivityFiles files = ActivityFiles::over(dir.path(), m_store);
    m_library.saveRide(summary, ride.points, m_world->track(), dir.path(), files, 0);
    QCOMPARE(m_library.history.first().routeID, std::optional<QString>(m_track->id()));
    const QString path = files.path(summary.id, RideExportKind::realLife);
    QVERIFY(QFile::exists(path));
    checkFitFile(path);
    if (QTest::currentTestFailed())
        return;

    // Exported again later: rebuilt from the sample log (distances kept to the centimetre)
    // with the route found in the store by its id.
    QVERIFY(QFile::remove(path));
    QCOMPARE(files.activityFile(summary, RideExportKind::realLife), path);
    checkFitFile(path);
}

QTEST_GUILESS_MAIN(TestRealLifeRide)
#include "tst_realliferide.moc"
