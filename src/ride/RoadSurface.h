#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pm {

// The road surface kind shared by the speed model, the corner limits and the bike sound.
enum class RoadSurface { paved, hardpack, loose };

QString rawValue(RoadSurface surface);
std::optional<RoadSurface> roadSurfaceFromRawValue(const QString &text);
QList<RoadSurface> allRoadSurfaces();

} // namespace pm
