#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace pm {
class RideWorld;
}

namespace pm::hud {

class HudModel;

// The elevation profile of a lap or route as a filled silhouette in the world's colour, with
// the sprint segment and the rider's marker. The HUD's item draws the ride of its source.
class ProfileGraph : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::hud::HudModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool marker READ marker WRITE setMarker NOTIFY markerChanged)

public:
    // The canvas point of the course position at fraction f, for an inner width w and height h.
    static QPointF point(const RideWorld &world, double f, double w, double h);
    static void render(QPainter &painter, double width, double height, const RideWorld &world, bool marker,
                       double distance);

    explicit ProfileGraph(QQuickItem *parent = nullptr);

    HudModel *source() const { return m_source; }
    void setSource(HudModel *source);
    bool marker() const { return m_marker; }
    void setMarker(bool marker);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void markerChanged();

private:
    QPointer<HudModel> m_source;
    bool m_marker = true;
};

} // namespace pm::hud
