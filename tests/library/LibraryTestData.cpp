/*
 * Builds the rides, the route and the locale that the library tests share. Samples are made first,
 * and a summary takes its duration, distance and power totals from them, so the two agree. The
 * route is computed as a straight climb. The locale helper changes the environment and C locale of
 * the whole process and does not put them back.
 */
#include "LibraryTestData.h"

#include "reallife/RealTrack.h"
#include "reallife/TrackMap.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pm::test {

QList<RidePoint> steadySamples(int seconds, double speed, int watts)
{
    QList<RidePoint> samples;
    for (int s = 1; s <= seconds; ++s) {
        RidePoint p;
        p.second = s;
        p.watts = watts;
        p.cadence = 90;
        p.heart = 140;
        p.distance = speed * s;
        p.speed = speed;
        p.grade = 1.5;
        p.gear = 12;
        samples.append(p);
    }
    return samples;
}

RideSummary summaryFor(const QList<RidePoint> &samples, const QUuid &rider, double date)
{
    RideSummary s;
    s.id = QUuid::createUuid();
    s.date = date;
    s.riderID = rider;
    s.title = "Free ride";
    s.mode = "Free ride";
    s.input = "Bluetooth";
    s.duration = samples.isEmpty() ? 0 : samples.back().second;
    s.distance = samples.isEmpty() ? 0 : samples.back().distance;
    s.ascent = 12;
    std::int64_t sum = 0, peak = 0;
    for (const RidePoint &p : samples) {
        sum += p.watts;
        peak = std::max(peak, p.watts);
    }
    // Integer division drops the fraction. At one sample per second the sum of watts is also
    // joules: 120 samples of 200 W give 24000 J, stored as 24 kJ.
    s.average = samples.isEmpty() ? 0 : sum / samples.size();
    s.peak = peak;
    s.kilojoules = sum / 1000;
    return s;
}

std::shared_ptr<const RealTrack> testRoute(double length, const QString &id)
{
    const int count = int(std::round(length / 4.0)) + 1;
    const double spacing = length / (count - 1);
    const double slope = 0.02;
    // Shortens the horizontal step so that the sloped step is one spacing long; 0.8 and 0.6 below
    // split it without changing its length. A 2000 m route gets 501 points, 4 m apart.
    const double run = spacing / std::sqrt(1 + slope * slope);
    std::vector<Double3> samples;
    for (int k = 0; k < count; ++k)
        samples.push_back({run * k * 0.8, 410 + slope * run * k, -run * k * 0.6});
    return RealTrack::make(id, "fedcba9876543210fedcba9876543210",
                           "Test route", "", length, TrackMap(47.3769, 8.5417), samples);
}

bool useGermanLocale(QString *why)
{
    // Removed when the test process ends.
    static QTemporaryDir localeDir;
    if (!localeDir.isValid()) {
        if (why)
            *why = "no temporary folder";
        return false;
    }
    const QString dir = localeDir.path();
    const QString target = QDir(dir).filePath("de_DE.UTF-8");
    // A second call in the same process finds the locale already built.
    if (!QFileInfo::exists(target)) {
        const int rc = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target});
        // localedef can exit with a non-zero code over mere warnings, so the locale counts as
        // built if it exists.
        if (rc != 0 && !QFileInfo::exists(target)) {
            if (why)
                *why = "localedef could not build de_DE.UTF-8";
            return false;
        }
    }
    // Must come before setlocale, which looks for the locale in this folder.
    qputenv("LOCPATH", dir.toLocal8Bit());
    qputenv("LC_ALL", "de_DE.UTF-8");
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        if (why)
            *why = "setlocale(de_DE.UTF-8) failed";
        return false;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    if (QByteArray(buf) != "1,50") {
        if (why)
            *why = "the German locale does not use a decimal comma";
        return false;
    }
    return true;
}

} // namespace pm::test
