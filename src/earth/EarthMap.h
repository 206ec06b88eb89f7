#pragma once

#include "online/OnlineEvent.h"

#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;

namespace pm::earth {

// The whole world as a flat map: a graticule, the land outline and one marker per rider, the
// selected one drawn on top and labelled.
class EarthMap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The riders to mark (a QList<pm::RealLocation> in a QVariant); the rider's own has the id "me".
    Q_PROPERTY(QVariant markers READ markers WRITE setMarkers NOTIFY changed)
    // The id of the marker to label; empty: none.
    Q_PROPERTY(QString selected MEMBER m_selected NOTIFY changed)

public:
    using Polygon = std::vector<std::pair<double, double>>; // (longitude, latitude)

    explicit EarthMap(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QVariant markers() const { return QVariant::fromValue(m_markers); }
    void setMarkers(const QVariant &markers);

    // The markers in drawing order: those with the selected id after all others, each group in
    // its own order.
    static QList<RealLocation> drawOrder(const QList<RealLocation> &markers, const QString &selected);
    // Where a marker's label is centred: above the marker, below it near the top edge, and at
    // least 57 points from the sides.
    static QPointF labelCentre(QPointF marker, double width);

    // The land outline of "Land.json", read once per process; empty when it cannot be read.
    static const std::vector<Polygon> &land();
    // The polygons of a land file: empty when it cannot be read or is not three nested arrays of
    // numbers; points that are not exactly two numbers are left out.
    static std::vector<Polygon> decodeLand(const QByteArray &json);
    static std::vector<Polygon> loadLand(const QString &path);
    // Where the program keeps "Land.json".
    static QString landPath();

signals:
    void changed();

private:
    QList<RealLocation> m_markers;
    QString m_selected;
};

} // namespace pm::earth
