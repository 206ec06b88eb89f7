#pragma once

#include "reallife/TrackVector.h"

#include <cstdint>

namespace pm {

// A geographic point with an elevation (degrees, degrees, metres).
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    double elevation = 0;
    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

// Spherical azimuthal equidistant projection around a route's origin, held in 1e-7 degree.
// Plane points are (metres east, metres north) of the origin.
class TrackMap {
public:
    static constexpr double earthRadius = 6371008.8;

    TrackMap() : TrackMap(0.0, 0.0) {}
    // Origin in degrees; quantised to 1e-7 degree (rounded, halves away from zero).
    TrackMap(double latitude, double longitude);
    // Origin straight from its 1e-7 degree units.
    static TrackMap fromE7(std::int32_t latE7, std::int32_t lonE7);

    std::int32_t latE7() const { return m_latE7; }
    std::int32_t lonE7() const { return m_lonE7; }
    double longitude0() const { return m_longitude0; }
    double sin0() const { return m_sin0; }
    double cos0() const { return m_cos0; }

    Double2 point(double latitude, double longitude) const;
    // The same projection from the sine and cosine of the latitude and the longitude's
    // difference from the origin's (radians), for callers that have them at hand.
    Double2 point(double sinLatitude, double cosLatitude, double deltaLongitude) const;
    GeoPoint geoPoint(Double2 plane, double elevation) const;

    friend bool operator==(const TrackMap &a, const TrackMap &b)
    {
        return a.m_latE7 == b.m_latE7 && a.m_lonE7 == b.m_lonE7;
    }

private:
    void setOrigin(std::int32_t latE7, std::int32_t lonE7);

    std::int32_t m_latE7 = 0;
    std::int32_t m_lonE7 = 0;
    double m_longitude0 = 0;
    double m_sin0 = 0;
    double m_cos0 = 1;
};

} // namespace pm
