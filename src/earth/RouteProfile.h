#pragma once

#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {
class RealTrack;
}

namespace pm::earth {

// The elevation profile of a route, drawn as the ride's profile graph draws a course: the
// silhouette in the route's colour and, when asked, the rider's marker at `distance`.
class RouteProfile : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The route as the screens hand it on (a std::shared_ptr<const RealTrack> in a QVariant).
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY changed)
    Q_PROPERTY(double distance MEMBER m_distance NOTIFY changed)
    Q_PROPERTY(bool marker MEMBER m_marker NOTIFY changed)

public:
    explicit RouteProfile(QQuickItem *parent = nullptr);

    QVariant route() const;
    void setRoute(const QVariant &route);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    std::shared_ptr<const RealTrack> m_track;
    double m_distance = 0;
    bool m_marker = false;
};

} // namespace pm::earth
