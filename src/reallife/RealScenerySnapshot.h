#pragma once

#include "reallife/TrackVector.h"
#include "geometry/WorldMesh.h"

#include <QString>

#include <optional>
#include <vector>

namespace pm {

// One finished scenery build around the rider of a real-world route.
struct RealScenerySnapshot {
    QString trackID;
    int revision = 0;
    WorldMesh context;   // all scenery: terrain, ways, then buildings and trees
    int shadowStart = 0; // first shadow-casting vertex
    std::vector<std::vector<Double2>> mapRoads; // street and path lines for the live map
    std::optional<QString> areaLabel;
    QString description;
    bool partial = false;
    int buildingCount = 0;
};

} // namespace pm
