#pragma once

#include "earth/RouteCanvas.h"
#include "online/OnlineEvent.h"
#include "reallife/TrackVector.h"

#include <QList>
#include <QPointF>

#include <memory>
#include <vector>

class QPainter;
class QPainterPath;

namespace pm {
class RealTrack;
class TrackMap;
}

namespace pm::earth {

// Street centre lines in the route's local metres, (east, north), as the live scenery hands
// them on: a std::shared_ptr<const MapStreets> in a QVariant.
using MapStreets = std::vector<std::vector<Double2>>;

// A route on its own local map, north up: nearby (about 460 m × 255 m around the rider) or the
// whole route, with a metric grid, the streets around the rider, the other riders who share
// their position, the finish, the rider and a north mark.
class TrackMapView : public pm::earth::RouteCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool overview MEMBER m_overview NOTIFY changed)
    Q_PROPERTY(QVariant streets READ streets WRITE setStreets NOTIFY changed)
    // The other riders' shared positions (a QList<pm::RealLocation> in a QVariant).
    Q_PROPERTY(QVariant others READ others WRITE setOthers NOTIFY changed)

public:
    explicit TrackMapView(QQuickItem *parent = nullptr);

    // Where the map is centred and how it is scaled, with the route points drawn.
    struct Frame {
        double width = 0, height = 0;
        double centreEast = 0, centreNorth = 0;
        double scale = 1;               // points per metre
        std::vector<QPointF> route;     // (east, north) in metres
        QPointF rider;                  // (east, north) in metres
        QPointF heading;                // (east, south) unit components of the direction
        bool finish = false;            // the drawn range reaches the route's end
        // A point (east, north) in metres on the canvas.
        QPointF place(double east, double north) const
        {
            return {width / 2 + scale * (east - centreEast), height / 2 - scale * (north - centreNorth)};
        }
    };
    // Another rider on the map: where, and the name shown (empty on narrow maps).
    struct RiderMark {
        QPointF at;
        QString label;
    };

    static Frame frame(double width, double height, const RealTrack &track, double distance, bool overview);
    // The streets as one path; a one-point line only moves.
    static QPainterPath streetPath(const MapStreets &streets, const Frame &frame);
    // The other riders, in order, placed by the route's projection; none is left out, however far.
    static std::vector<RiderMark> riderMarks(const QList<RealLocation> &others, const TrackMap &map, const Frame &frame);

    // The drawing on a width × height canvas.
    static void render(QPainter &painter, double width, double height, const RealTrack &track, double distance,
                       bool overview, const MapStreets &streets = {}, const QList<RealLocation> &others = {});
    // The number of route segments drawn over a range of `span` metres: one per 4 m, 8 to 1800.
    static int segments(double span);

    QVariant streets() const;
    void setStreets(const QVariant &streets);
    QVariant others() const { return QVariant::fromValue(m_others); }
    void setOthers(const QVariant &others);

    void paint(QPainter *painter) override;

private:
    bool m_overview = false;
    std::shared_ptr<const MapStreets> m_streets;
    QList<RealLocation> m_others;
};

} // namespace pm::earth

Q_DECLARE_METATYPE(std::shared_ptr<const pm::earth::MapStreets>)
