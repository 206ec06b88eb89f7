#pragma once

#include "reallife/ImportCancel.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace pm {

// One GPX point.
struct TrackFix {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> height;
    friend bool operator==(const TrackFix &, const TrackFix &) = default;
};

// Great-circle distance in metres on the sphere of the route projection.
double haversineDistance(double latitude1, double longitude1, double latitude2, double longitude2);

// Parses a number the way the C library's strtod does in the C locale, the whole text consumed;
// leading white space, trailing text and empty text fail.
std::optional<double> parseCNumber(const QByteArray &text);

// Reads the points of one continuous track or route section from GPX bytes. The bytes are read
// in place (reallife/XmlScanner.h): besides them, a read holds only the points it keeps.
class GPXReader {
public:
    static constexpr qsizetype maxBytes = 33554432;
    static constexpr int maxDepth = 48;
    static constexpr int maxAttributes = 128;
    static constexpr int maxPoints = 250000;

    struct Segment {
        std::vector<TrackFix> points;
        double length = 0;
        void append(const TrackFix &fix);
        // The same, with the fix's distance `d` from the last point already known.
        void append(const TrackFix &fix, double d);
    };

    struct Result {
        std::vector<TrackFix> points;
        bool longest = false; // chosen as the longest of two or more sections of its kind
    };

    // Throws RealTrackException (format, limits, coordinates, missing) or TrackCancelledException.
    static Result read(const QByteArray &bytes, const ImportCancel &cancel = {});
};

} // namespace pm
