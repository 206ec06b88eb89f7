#pragma once

#include "reallife/RealTrack.h"
#include "reallife/TrackMap.h"

#include <cmath>
#include <memory>
#include <vector>

// Hand-made routes with samples 4 m apart, for tests of route worlds.
namespace routefixture {

inline std::shared_ptr<const pm::RealTrack> make(std::vector<pm::Double3> samples,
                                                 const QString &id = QStringLiteral("00112233445566778899aabbccddeeff"))
{
    const double length = 4.0 * double(samples.size() - 1);
    return pm::RealTrack::make(id, QStringLiteral("ffeeddccbbaa99887766554433221100"), QStringLiteral("Test loop"),
                               QString(), length, pm::TrackMap(), std::move(samples));
}

// A straight road towards −z climbing `rise` metres per 4-m sample (horizontal step shrinks so
// that samples stay 4 m apart).
inline std::shared_ptr<const pm::RealTrack> straight(int count, double rise = 0)
{
    std::vector<pm::Double3> samples;
    const double run = std::sqrt(16 - rise * rise);
    for (int i = 0; i < count; ++i)
        samples.push_back({0, 50 + rise * i, -run * i});
    return make(std::move(samples));
}

// Straight for `before` samples, then a flat right-hand arc of the given radius through `turn`
// radians, then straight again.
inline std::shared_ptr<const pm::RealTrack> bend(int before, double radius, double turn, int after)
{
    std::vector<pm::Double3> samples;
    double x = 0, z = 0, heading = 0;
    samples.push_back({x, 50, z});
    const auto step = [&](double h) {
        x += 4 * std::sin(h);
        z -= 4 * std::cos(h);
        samples.push_back({x, 50, z});
    };
    for (int i = 0; i < before; ++i)
        step(heading);
    const double dh = 4 / radius; // arc steps of about 4 m
    const int arc = int(std::round(turn / dh));
    for (int i = 0; i < arc; ++i) {
        // A chord of the arc, 4 m long, at the mean heading of the piece.
        heading += dh;
        step(heading - dh / 2);
    }
    for (int i = 0; i < after; ++i)
        step(heading);
    return make(std::move(samples));
}

} // namespace routefixture
