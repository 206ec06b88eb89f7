/*
 * Maps between latitude and longitude and a flat plane around an origin, using an azimuthal
 * equidistant projection on a sphere: distance and direction from the origin are kept. x points
 * east and y north. setOrigin stores the origin's sine and cosine, which point and its inverse
 * geoPoint both rely on.
 */
#include "reallife/TrackMap.h"

#include "reallife/TrackNumbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {
constexpr double degree = std::numbers::pi / 180.0;
}

TrackMap::TrackMap(double latitude, double longitude)
{
    // Out-of-range or non-finite origins are clamped; callers check coordinates before.
    const auto lat = tracknum::roundedClamped(latitude * 1e7, -900000000, 900000000, 0);
    const auto lon = tracknum::roundedClamped(longitude * 1e7, -1800000000, 1800000000, 0);
    setOrigin(std::int32_t(lat), std::int32_t(lon));
}

TrackMap TrackMap::fromE7(std::int32_t latE7, std::int32_t lonE7)
{
    TrackMap map;
    map.setOrigin(latE7, lonE7);
    return map;
}

// Everything is derived from the two integers, so fromE7 with the same values rebuilds an
// identical map.
void TrackMap::setOrigin(std::int32_t latE7, std::int32_t lonE7)
{
    m_latE7 = latE7;
    m_lonE7 = lonE7;
    m_longitude0 = lonE7 / 1e7 * degree;
    const double phi0 = latE7 / 1e7 * degree;
    m_sin0 = std::sin(phi0);
    m_cos0 = std::cos(phi0);
}

Double2 TrackMap::point(double latitude, double longitude) const
{
    const double phi = latitude * degree;
    return point(std::sin(phi), std::cos(phi), longitude * degree - m_longitude0);
}

Double2 TrackMap::point(double sinPhi, double cosPhi, double dLambda) const
{
    const double sinL = std::sin(dLambda), cosL = std::cos(dLambda);
    const double e = cosPhi * sinL;
    const double n = m_cos0 * sinPhi - m_sin0 * cosPhi * cosL;
    const double s = std::hypot(e, n);
    // At the origin `s` is 0 and would be a divisor below.
    if (!(s > 0))
        return {0, 0};
    const double c = std::atan2(s, m_sin0 * sinPhi + m_cos0 * cosPhi * cosL);
    const double k = c * earthRadius / s;
    return {e * k, n * k};
}

GeoPoint TrackMap::geoPoint(Double2 plane, double elevation) const
{
    const double h = std::hypot(plane.x, plane.y);
    // Near the origin the direction is undefined and `h` is a divisor, so the origin itself is
    // returned.
    if (!(h >= 1e-8))
        return {m_latE7 / 1e7, m_lonE7 / 1e7, elevation};
    const double c = h / earthRadius;
    // Rounding can push the sine just past 1, where asin gives NaN.
    const double sinLat = std::clamp(std::cos(c) * m_sin0 + plane.y * std::sin(c) * m_cos0 / h, -1.0, 1.0);
    const double latitude = std::asin(sinLat) / degree;
    const double lambda = std::atan2(plane.x * std::sin(c), h * m_cos0 * std::cos(c) - plane.y * m_sin0 * std::sin(c))
        + m_longitude0;
    // Folds the longitude into -180 to 180, so 181 becomes -179.
    const double longitude = std::remainder(lambda / degree, 360.0);
    return {latitude, longitude, elevation};
}

} // namespace pm
