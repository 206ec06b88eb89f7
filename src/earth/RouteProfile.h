#pragma once

#include "earth/RouteCanvas.h"

namespace pm::earth {

// The elevation profile of a route, drawn as the ride's profile graph draws a course: the
// silhouette in the route's colour and, when asked, the rider's marker at `distance`.
class RouteProfile : public pm::earth::RouteCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool marker MEMBER m_marker NOTIFY changed)

public:
    explicit RouteProfile(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

private:
    bool m_marker = false;
};

} // namespace pm::earth
