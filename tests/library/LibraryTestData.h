#pragma once

#include "ride/RidePoint.h"
#include "ride/RideSummary.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace pm {
class RealTrack;
}

// Rides, samples and a saved route for the library tests.
namespace pm::test {

// A steady ride: one sample per second from 1 to `seconds`, `speed` m/s, `watts` W,
// 90 rpm and 140 bpm.
QList<RidePoint> steadySamples(int seconds, double speed, int watts = 200);

// A Bluetooth free ride that ended at `date` (seconds since 2001) with the totals of `samples`.
RideSummary summaryFor(const QList<RidePoint> &samples, const QUuid &rider, double date);

// A ride recorded by the ride model itself: `seconds` of Bluetooth readings on dunes, some of
// them negative or missing, as the session would finish it.
struct RecordedRide {
    RideSummary summary;
    QList<RidePoint> samples;
};
RecordedRide recordedRide(int seconds);

// A saved route of `length` m near Zurich, climbing gently to the east; its id is 32 lower-case
// hexadecimal characters.
std::shared_ptr<const RealTrack> testRoute(double length = 2000,
                                           const QString &id = "0123456789abcdef0123456789abcdef");

// Sets LC_ALL to a German locale built in a temporary folder; false when that is not possible.
bool useGermanLocale(QString *why);

} // namespace pm::test
