#include "earth/RouteProfile.h"
#include "earth/TrackMapView.h"

#include "hud/HudModel.h"
#include "hud/ProfileGraph.h"
#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"

namespace pm::earth {

RouteProfile::RouteProfile(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RouteProfile::changed, this, [this] { update(); });
}

QVariant RouteProfile::route() const { return QVariant::fromValue(m_track); }

void RouteProfile::setRoute(const QVariant &route)
{
    m_track = route.value<std::shared_ptr<const RealTrack>>();
    emit changed();
}

void RouteProfile::paint(QPainter *painter)
{
    if (!m_track)
        return;
    pm::hud::ProfileGraph::render(*painter, width(), height(), RideWorld::route(m_track), m_marker, m_distance);
}

} // namespace pm::earth
