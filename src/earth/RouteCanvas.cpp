/*
 * Holds the route for painted views and schedules a repaint on every changed signal, including
 * those from subclass properties.
 */
#include "earth/RouteCanvas.h"

#include "reallife/RealTrack.h"

namespace pm::earth {

RouteCanvas::RouteCanvas(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &RouteCanvas::changed, this, [this] { update(); });
}

QVariant RouteCanvas::route() const { return QVariant::fromValue(m_track); }

void RouteCanvas::setRoute(const QVariant &route)
{
    // A variant holding another type yields null, which clears the route.
    m_track = route.value<std::shared_ptr<const RealTrack>>();
    emit changed();
}

} // namespace pm::earth
