#pragma once

#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {
class RealTrack;
}

namespace pm::earth {

// A painted view of a route at a distance along it; redraws whenever either changes.
class RouteCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    // The route as the screens hand it on (a std::shared_ptr<const RealTrack> in a QVariant).
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY changed)
    Q_PROPERTY(double distance MEMBER m_distance NOTIFY changed)

public:
    explicit RouteCanvas(QQuickItem *parent = nullptr);

    QVariant route() const;
    void setRoute(const QVariant &route);

signals:
    void changed();

protected:
    std::shared_ptr<const RealTrack> m_track;
    double m_distance = 0;
};

} // namespace pm::earth

Q_DECLARE_METATYPE(std::shared_ptr<const pm::RealTrack>)
