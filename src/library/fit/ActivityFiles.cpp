/*
 * Stores one FIT file per ride and export kind in a directory and finds it again. activityFile()
 * returns a file that is already there; otherwise it reads the ride's CSV sample log and passes
 * the samples to write(). write() settles which route to use, has the bytes encoded and stores
 * them. Both take the target name from path(), so what write() stored is found by the next
 * activityFile() for the same ride and kind.
 */
#include "library/fit/ActivityFiles.h"

#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/fit/ActivityBuilder.h"

#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"
#include "ride/JsonFields.h"
#include "ride/RideWorld.h"

#include <QDir>
#include <QFileInfo>

namespace pm {

namespace rideexportkind {

QString rawValue(RideExportKind kind)
{
    return kind == RideExportKind::realLife ? QStringLiteral("realLife") : QStringLiteral("virtual");
}

std::optional<RideExportKind> fromRawValue(const QString &text)
{
    if (text == QLatin1String("virtual"))
        return RideExportKind::virtualRide;
    if (text == QLatin1String("realLife"))
        return RideExportKind::realLife;
    return std::nullopt;
}

RideExportKind of(const RideSummary &summary)
{
    // A route id alone is not enough: a ride with a route but a distance of 0 counts as
    // virtualRide. activityFile() applies the same two conditions before a realLife export.
    return summary.routeID && summary.distance > 0 ? RideExportKind::realLife
                                                   : RideExportKind::virtualRide;
}

QString suffix(RideExportKind kind)
{
    return kind == RideExportKind::realLife ? QStringLiteral("-Real-Life.fit") : QStringLiteral(".fit");
}

} // namespace rideexportkind

ActivityFiles ActivityFiles::over(const QString &directory, std::shared_ptr<const RealTrackStore> routes)
{
    // The loader holds its own share of the store, so the store lives as long as any copy of the
    // loader. `routes` must not be null; it is first dereferenced when a route is loaded.
    return {directory, [routes = std::move(routes)](const QString &id) { return routes->load(id); }};
}

QString ActivityFiles::fileName(const QUuid &rideID, RideExportKind kind)
{
    return jsonout::uuidText(rideID) + rideexportkind::suffix(kind);
}

QString ActivityFiles::path(const QUuid &rideID, RideExportKind kind) const
{
    return QDir(directory).filePath(fileName(rideID, kind));
}

QString ActivityFiles::write(const RideSummary &summary, const QList<RidePoint> &samples,
                             std::shared_ptr<const RealTrack> route, RideExportKind kind) const
{
    std::shared_ptr<const RealTrack> used;
    // For virtualRide `used` stays null even when the caller passed a route, so the encoder gets
    // no positions.
    if (kind == RideExportKind::realLife) {
        if (!summary.routeID)
            throw LibraryError::missingTrack();
        used = std::move(route);
        if (!used) {
            // The id comes from stored text: only its one accepted form reaches the route store.
            if (!RideWorld::isRouteId(*summary.routeID) || !loadTrack)
                throw LibraryError::missingTrack();
            used = loadTrack(*summary.routeID);
            if (!used)
                throw LibraryError::missingTrack();
        }
        // Applies to a route from the caller as well as to a loaded one.
        if (used->id() != *summary.routeID)
            throw LibraryError::mismatchedTrack();
    }
    const auto bytes = ActivityFIT::writeFITActivity(summary, samples, used.get());
    // The same encoder failure is reported as a mismatched route when one was used, and as corrupt
    // data otherwise.
    if (!bytes || bytes->isEmpty()) {
        if (kind == RideExportKind::realLife)
            throw LibraryError::mismatchedTrack();
        throw LibraryError::corrupt();
    }
    const QString target = path(summary.id, kind);
    libraryfiles::writeAtomically(target, *bytes, true);
    return target;
}

QString ActivityFiles::activityFile(const RideSummary &summary, RideExportKind kind) const
{
    // Comes before the lookup, so a stored realLife file is not returned either when the summary
    // fails these conditions.
    if (kind == RideExportKind::realLife && (!summary.routeID || !(summary.distance > 0)))
        throw LibraryError::missingTrack();
    const QString target = path(summary.id, kind);
    // Existence alone decides; the content is not compared with the summary or the log.
    if (QFileInfo::exists(target))
        return target;
    const QString log = QDir(directory).filePath(jsonout::uuidText(summary.id) + QStringLiteral(".csv"));
    const QByteArray text = libraryfiles::readAll(log, libraryfiles::maxSampleLogBytes);
    const QList<RidePoint> samples = Library::readSamples(QString::fromUtf8(text));
    // The null route makes write() fetch it through loadTrack for a realLife export.
    return write(summary, samples, nullptr, kind);
}

} // namespace pm
