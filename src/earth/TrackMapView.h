#pragma once

#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QPainter;

namespace pm {
class RealTrack;
}

namespace pm::earth {

// A route on its own local map, north up: nearby (about 460 m × 255 m around the rider) or the
// whole route, with a metric grid, the finish, the rider and a north mark.
class TrackMapView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The route as the screens hand it on (a std::shared_ptr<const RealTrack> in a QVariant).
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY changed)
    Q_PROPERTY(double distance MEMBER m_distance NOTIFY changed)
    Q_PROPERTY(bool overview MEMBER m_overview NOTIFY changed)

public:
    explicit TrackMapView(QQuickItem *parent = nullptr);

    QVariant route() const;
    void setRoute(const QVariant &route);

    // The drawing on a width × height canvas.
    static void render(QPainter &painter, double width, double height, const RealTrack &track, double distance,
                       bool overview);
    // The number of route segments drawn over a range of `span` metres: one per 4 m, 8 to 1800.
    static int segments(double span);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    std::shared_ptr<const RealTrack> m_track;
    double m_distance = 0;
    bool m_overview = false;
};

} // namespace pm::earth

Q_DECLARE_METATYPE(std::shared_ptr<const pm::RealTrack>)
