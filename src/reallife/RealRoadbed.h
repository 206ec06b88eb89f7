#pragma once

#include "reallife/TrackVector.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pm {

class RealTrack;

// The route's centre line around the rider, filed in 64 m bins of the map frame (x east, y north),
// for the scenery builders: how far a map point is from the road and how high the road is there.
class RealRoadbed {
public:
    static constexpr double binSize = 64;
    static constexpr double spanLength = 6;
    static constexpr double behind = 320;  // metres of route kept behind the rider
    static constexpr double ahead = 880;   // metres of route kept ahead of the rider
    static constexpr double pastEnd = 180; // metres kept beyond the route's end

    // One 6 m piece of the centre line.
    struct Span {
        Double2 start;
        Double2 delta;
        double y = 0;    // road height at the start
        double rise = 0; // road height at the end minus y
        double scale = 0; // 1 / max(|delta|^2, 1e-8)
    };

    struct Nearest {
        double distance = 0; // metres to the nearest span of the point's bin; infinity when none
        double height = 0;   // road height at the nearest place; 0 when none
    };

    RealRoadbed() = default;
    RealRoadbed(const RealTrack &track, double distance);

    Nearest nearest(Double2 point) const;

    bool isEmpty() const { return m_bins.empty(); }
    // The spans filed in the bin holding a map point, in route order (empty when none).
    const std::vector<Span> &spans(Double2 point) const;
    std::size_t binCount() const { return m_bins.size(); }

private:
    static std::uint64_t key(std::int64_t column, std::int64_t row);
    void file(const Span &span);

    std::unordered_map<std::uint64_t, std::vector<Span>> m_bins;
};

} // namespace pm
