/*
 * Builds GPX 1.1 text by joining strings: single points, runs of points heading north, and the
 * root element around them. The point helpers return fragments, and doc() adds only the XML header
 * and the gpx element, so track, segment or route elements come from the caller.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cmath>

// Small GPX documents for the reader tests.
namespace gpxtext {

inline QByteArray trkpt(double lat, double lon, const char *ele = nullptr)
{
    // Eight decimals are about 1 mm of latitude, fine enough to keep the spacing of close points.
    QByteArray p = "<trkpt lat=\"" + QByteArray::number(lat, 'f', 8) + "\" lon=\"" + QByteArray::number(lon, 'f', 8) + "\">";
    // The height goes in as raw text, so it needn't be a number; null leaves the element out.
    if (ele)
        p += "<ele>" + QByteArray(ele) + "</ele>";
    return p + "</trkpt>";
}

inline QByteArray rtept(double lat, double lon)
{
    return "<rtept lat=\"" + QByteArray::number(lat, 'f', 8) + "\" lon=\"" + QByteArray::number(lon, 'f', 8) + "\"/>";
}

inline QByteArray doc(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\">"
        + body + "</gpx>\n";
}

// n track points northwards from (lat, lon), `step` metres apart.
inline QByteArray northwards(double lat, double lon, int n, double step)
{
    QByteArray out;
    // Arc length to degrees of latitude on a sphere: 10 m is about 0.00009 degrees.
    const double degrees = step / 6371008.8 * 180 / M_PI;
    for (int i = 0; i < n; ++i)
        out += trkpt(lat + i * degrees, lon);
    return out;
}

inline QByteArray routeNorthwards(double lat, double lon, int n, double step)
{
    QByteArray out;
    const double degrees = step / 6371008.8 * 180 / M_PI;
    for (int i = 0; i < n; ++i)
        out += rtept(lat + i * degrees, lon);
    return out;
}

inline double metresNorth(double m)
{
    return m / 6371008.8 * 180 / M_PI;
}

} // namespace gpxtext
