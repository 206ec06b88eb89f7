#include "earth/RouteProfile.h"

#include "hud/HudModel.h"
#include "hud/ProfileGraph.h"
#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"

namespace pm::earth {

RouteProfile::RouteProfile(QQuickItem *parent) : RouteCanvas(parent) { setAntialiasing(true); }

void RouteProfile::paint(QPainter *painter)
{
    if (!m_track)
        return;
    pm::hud::ProfileGraph::render(*painter, width(), height(), RideWorld::route(m_track), m_marker, m_distance);
}

} // namespace pm::earth
