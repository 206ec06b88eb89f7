#pragma once

#include "reallife/RealTrack.h"

#include <cmath>
#include <memory>
#include <vector>

// Routes made directly from samples, for tests of the model and the store.
namespace trackfixture {

using namespace pm;

// A straight route heading east with n samples `spacing` apart; height from a function of k.
template <typename Height>
std::vector<Double3> eastward(int n, double spacing, Height height)
{
    std::vector<Double3> samples;
    for (int k = 0; k < n; ++k)
        samples.push_back({k * spacing, height(k), 0});
    return samples;
}

inline std::shared_ptr<const RealTrack> flat(int n = 26, double spacing = 4, const QString &name = QStringLiteral("Flat"),
                                             const QString &id = QStringLiteral("0123456789abcdef0123456789abcdef"),
                                             const QString &reverse = QStringLiteral("fedcba9876543210fedcba9876543210"))
{
    auto samples = eastward(n, spacing, [](int) { return 12.0; });
    return RealTrack::make(id, reverse, name, QStringLiteral("GPX elevation"), spacing * (n - 1),
                           TrackMap(53.5, 10.0), std::move(samples));
}

} // namespace trackfixture
