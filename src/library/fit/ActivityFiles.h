#pragma once

#include "ride/RidePoint.h"
#include "ride/RideSummary.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class RealTrack;
class RealTrackStore;

// How a ride is exported: without positions, or with positions from its imported route.
// (`virtual` is a C++ keyword, so the first case is virtualRide; its stored form is "virtual".)
enum class RideExportKind { virtualRide, realLife };

namespace rideexportkind {
QString rawValue(RideExportKind kind);
// Exactly "virtual" or "realLife"; nothing for any other text.
std::optional<RideExportKind> fromRawValue(const QString &text);
// The ride's natural kind: realLife when it has a route id and a distance above 0.
RideExportKind of(const RideSummary &summary);
// ".fit" or "-Real-Life.fit".
QString suffix(RideExportKind kind);
} // namespace rideexportkind

// Puts FIT activity files on disk and finds them again. Failures throw LibraryError; the
// missing-route and mismatched-route cases carry their user-facing texts.
struct ActivityFiles
{
    using TrackLoader = std::function<std::shared_ptr<const RealTrack>(const QString &routeID)>;

    QString directory;     // where the ride files lie
    TrackLoader loadTrack; // how a Real Life export finds its route

    // The ride files in `directory`, whose Real Life exports find their routes in `routes`.
    static ActivityFiles over(const QString &directory, std::shared_ptr<const RealTrackStore> routes);

    // Builds the file and stores it atomically (0600 from the start); returns its path.
    QString write(const RideSummary &summary, const QList<RidePoint> &samples,
                  std::shared_ptr<const RealTrack> route, RideExportKind kind) const;

    // The existing file of that kind, unchanged; otherwise one rebuilt from the sample log.
    QString activityFile(const RideSummary &summary, RideExportKind kind) const;

    // "<RIDE ID>.fit" or "<RIDE ID>-Real-Life.fit".
    static QString fileName(const QUuid &rideID, RideExportKind kind);
    QString path(const QUuid &rideID, RideExportKind kind) const;
};

} // namespace pm
