#pragma once

#include "reallife/GPXReader.h"
#include "reallife/ImportCancel.h"
#include "reallife/TrackMap.h"
#include "reallife/TrackVector.h"

#include <QString>

#include <functional>
#include <vector>

namespace pm {

// A height the file (or the elevation service) gives at a distance along the route line.
struct TrackHeight {
    double at = 0;
    double height = 0;
    friend bool operator==(const TrackHeight &, const TrackHeight &) = default;
};

// Asks the heights of geographic points, one per point in order. Throws on any failure;
// TrackCancelledException when the import was cancelled.
using ElevationFetch = std::function<std::vector<double>(const std::vector<GeoPoint> &)>;

// The route between the GPX points and the finished RealTrack: projected, de-duplicated,
// measured, identified and resampled to an even, smoothed 2D path.
class TrackLine {
public:
    struct Filled {
        std::vector<TrackHeight> anchors;
        QString note;
    };
    struct Samples {
        std::vector<Double3> samples;
        double length = 0;
    };

    // Throws RealTrackException (limits, missing, coordinates, distance).
    static TrackLine make(const std::vector<TrackFix> &fixes);

    // Completes the heights; failures of the service end in the note, cancellation throws.
    Filled fillHeights(bool fetchHeights, const ElevationFetch &fetch, const ImportCancel &cancel = {}) const;
    // One height per path point: spikes repaired, gaps interpolated, steps limited, smoothed.
    std::vector<double> heights(const std::vector<TrackHeight> &anchors) const;
    // The path lifted to 3D and resampled to at most 4 m along the 3D line; throws distance.
    Samples samples(const std::vector<TrackHeight> &anchors) const;

    TrackMap map;
    QString forwardID;
    QString reverseID;
    std::vector<TrackHeight> heightAnchors;
    std::vector<Double2> path;
    double length = 0;
    double spacing = 0;
    bool missing = false;
};

// The id of the fixes in the order given: SHA-256 over (lat·1e7, lon·1e7, height·1000 or
// INT32_MIN) as little-endian int32, first 16 bytes in lower-case hex.
QString routeID(const std::vector<TrackFix> &fixes);
QString reverseRouteID(const std::vector<TrackFix> &fixes);

// steps + 1 points evenly spaced along the polyline (first p(0), last exactly p(n-1)).
std::vector<Double2> resampled(const std::vector<Double2> &points, const std::vector<double> &cumulative, int steps);
std::vector<Double3> resampled(const std::vector<Double3> &points, const std::vector<double> &cumulative, int steps);

namespace ElevationNote {
inline const QString gpx = QStringLiteral("GPX elevation");
inline const QString none = QStringLiteral("No elevation \u00b7 Flat course");
inline const QString one = QStringLiteral("One elevation fix \u00b7 Flat course");
inline const QString gaps = QStringLiteral("GPX elevation \u00b7 Gaps interpolated");
inline const QString service = QStringLiteral("Open-Meteo \u00b7 Copernicus GLO-90");
inline const QString unavailable = QStringLiteral(" \u00b7 DEM unavailable");
inline const QString longest = QStringLiteral(" \u00b7 Longest continuous section");
} // namespace ElevationNote

} // namespace pm
