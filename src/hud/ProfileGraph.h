#pragma once

#include "hud/HudCanvas.h"

#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace pm {
class RideWorld;
}

namespace pm::hud {

// The elevation profile of a lap or route as a filled silhouette in the world's colour, with
// the sprint segment and the rider's marker. The HUD's item draws the ride of its source.
class ProfileGraph : public HudCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool marker READ marker WRITE setMarker NOTIFY markerChanged)

public:
    // The canvas point of the course position at fraction f, for an inner width w and height h.
    static QPointF point(const RideWorld &world, double f, double w, double h);
    static void render(QPainter &painter, double width, double height, const RideWorld &world, bool marker,
                       double distance);

    explicit ProfileGraph(QQuickItem *parent = nullptr);

    bool marker() const { return m_marker; }
    void setMarker(bool marker);

    void paint(QPainter *painter) override;

signals:
    void markerChanged();

private:
    bool m_marker = true;
};

} // namespace pm::hud
