#pragma once

#include "reallife/RealMapFeature.h"
#include "reallife/RealTrack.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

// The route and scenery centre shared by the tests of the scenery builders.
namespace scenefixture {

using namespace pm;

// A flat route at 10 m height heading east along map y = 4 m, 400 m long. With the rider at
// 200 m and the scenery centre there, the grid's corner is (-325, -520) and its rows lie at
// multiples of 6.5 m, so the row at y = 39 m (row 86) is 35 m from the centre line.
inline std::shared_ptr<const RealTrack> route()
{
    std::vector<Double3> samples;
    for (int k = 0; k <= 100; ++k)
        samples.push_back({4.0 * k, 10, -4});
    return RealTrack::make(QStringLiteral("0123456789abcdef0123456789abcdef"),
                           QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("Flat"), QString(), 400,
                           TrackMap(53.5, 10), std::move(samples));
}

inline constexpr Double2 centre{200, 4};

// A map feature with its bounding box.
inline RealMapFeature feature(const QString &layer, int kind, std::vector<std::pair<QString, QString>> tags,
                       std::vector<std::vector<Double2>> paths)
{
    RealMapFeature f;
    f.layer = layer;
    f.kind = kind;
    f.tags = std::move(tags);
    f.paths = std::move(paths);
    f.lo = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    f.hi = {-f.lo.x, -f.lo.y};
    for (const auto &ring : f.paths)
        for (const Double2 &p : ring) {
            f.lo = {std::min(f.lo.x, p.x), std::min(f.lo.y, p.y)};
            f.hi = {std::max(f.hi.x, p.x), std::max(f.hi.y, p.y)};
        }
    return f;
}

} // namespace scenefixture
