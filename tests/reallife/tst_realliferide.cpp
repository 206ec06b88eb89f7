// An imported route as a course: saved, found again by its world id, ridden by the ride model.
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrackStore.h"
#include "ride/Ride.h"
#include "ride/RideWorld.h"

#include <QtTest>

using namespace pm;

class TestRealLifeRide : public QObject {
    Q_OBJECT

private slots:
    void importedRouteIsACourse();
};

void TestRealLifeRide::importedRouteIsACourse()
{
    auto track = loadGPXTrack(resourceURL(QStringLiteral("Hamburg.gpx")), false);
    RealTrackStore::shared().save(*track);

    // The world id survives as text ("gpx-" + id) and resolves through the route store.
    const auto world = RideWorld::initRawValue(QStringLiteral("gpx-") + track->id());
    QVERIFY(world);
    QVERIFY(world->isRoute());
    QCOMPARE(world->track()->id(), track->id());
    QCOMPARE(world->name(), RealTrackSample::routeName);
    QCOMPARE(world->lapLength(), track->length());
    QVERIFY(!RideWorld::initRawValue(QStringLiteral("gpx-") + track->reverseID())); // not saved

    Rider rider;
    rider.name = QStringLiteral("Test");
    Ride ride = Ride::make(rider, *world, 0, RideInput::bluetooth, Mode::free, Workout{}, 1);
    const RideReading reading{250, 90, 140};
    for (int i = 0; i < 60 * 90; ++i)
        ride.advance(reading, false, false, 1.0 / 60, 0);
    QVERIFY2(ride.distance > 400 && ride.distance < track->length(), qPrintable(QString::number(ride.distance)));
    QVERIFY(ride.elapsed > 89);
    QVERIFY(ride.ascent >= 0 && ride.ascent <= track->ascent() + 1);
    const RideSummary summary = ride.summary(0);
    QCOMPARE(summary.routeID, std::optional<QString>(track->id()));
    QCOMPARE(summary.routeName, std::optional<QString>(RealTrackSample::routeName));
    QCOMPARE(summary.routeLength, std::optional<double>(track->length()));
    RealTrackStore::shared().remove(track->id());
}

QTEST_GUILESS_MAIN(TestRealLifeRide)
#include "tst_realliferide.moc"
