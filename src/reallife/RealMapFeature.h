#pragma once

#include "reallife/TrackVector.h"

#include <QString>

#include <exception>
#include <utility>
#include <vector>

namespace pm {

// Why a map or height tile could not be used.
enum class RealTileError { malformed, unavailable };

class RealTileException : public std::exception {
public:
    explicit RealTileException(RealTileError error) : m_error(error) {}
    RealTileError error() const { return m_error; }
    const char *what() const noexcept override
    {
        return m_error == RealTileError::malformed ? "malformed tile" : "tile unavailable";
    }

private:
    RealTileError m_error;
};

// One map feature of a vector tile in the local plane of a route (metres east, north).
struct RealMapFeature {
    QString layer;
    int kind = 0; // 1 point, 2 line, 3 polygon
    std::vector<std::pair<QString, QString>> tags; // kept keys, each at most once
    std::vector<std::vector<Double2>> paths; // points and lines: one path; polygons: the rings
    Double2 lo;
    Double2 hi;

    // The value of a tag; a null string when the feature does not have it.
    QString tag(QStringView key) const
    {
        for (const auto &[k, v] : tags)
            if (k == key)
                return v;
        return {};
    }
};

} // namespace pm
