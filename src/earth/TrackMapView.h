#pragma once

#include "earth/RouteCanvas.h"

class QPainter;

namespace pm {
class RealTrack;
}

namespace pm::earth {

// A route on its own local map, north up: nearby (about 460 m × 255 m around the rider) or the
// whole route, with a metric grid, the finish, the rider and a north mark.
class TrackMapView : public RouteCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool overview MEMBER m_overview NOTIFY changed)

public:
    explicit TrackMapView(QQuickItem *parent = nullptr);

    // The drawing on a width × height canvas.
    static void render(QPainter &painter, double width, double height, const RealTrack &track, double distance,
                       bool overview);
    // The number of route segments drawn over a range of `span` metres: one per 4 m, 8 to 1800.
    static int segments(double span);

    void paint(QPainter *painter) override;

private:
    bool m_overview = false;
};

} // namespace pm::earth
