#pragma once

#include "reallife/RealMapFeature.h"

#include <QByteArray>

#include <vector>

namespace pm {

// The ground heights of one terrarium elevation tile: 256 rows of 256 heights in metres, row 0
// the tile's northern edge, column 0 its western edge. Stored as decoded, without range checks.
struct RealHeightTile {
    static constexpr int size = 256;
    std::vector<float> heights; // index = row x 256 + column

    // Decodes a 256 x 256 PNG whose red, green and blue samples encode
    // R x 256 + G - 32768 + B / 256 metres. Throws RealTileException (malformed).
    static RealHeightTile terrarium(const QByteArray &png);
};

} // namespace pm
