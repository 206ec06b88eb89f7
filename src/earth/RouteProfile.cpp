/*
 * Paints a route's elevation profile: the route, marker flag and distance become a ProfileLine,
 * rebuilt at each paint, which the shared drawing function scales to the item's size. Without a
 * route it paints nothing.
 */
#include "earth/RouteProfile.h"

#include "reallife/RealTrack.h"
#include "ride/ProfileLine.h"
#include "ride/RideWorld.h"
#include "ui/ProfileDrawing.h"

namespace pm::earth {

RouteProfile::RouteProfile(QQuickItem *parent) : RouteCanvas(parent) { setAntialiasing(true); }

void RouteProfile::paint(QPainter *painter)
{
    if (!m_track)
        return;
    const ProfileLine line = ProfileLine::of(RideWorld::route(m_track), m_marker, m_distance);
    ui::drawProfile(*painter, width(), height(), line.levels, QColor::fromRgb(line.rgb), line.segment, line.marker);
}

} // namespace pm::earth
