#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;

namespace pm::earth {

// The whole world as a flat map: a graticule, the land outline and the rider's marker, labelled.
class EarthMap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude MEMBER m_latitude NOTIFY changed)
    Q_PROPERTY(double longitude MEMBER m_longitude NOTIFY changed)
    Q_PROPERTY(bool marker MEMBER m_marker NOTIFY changed)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)

public:
    using Polygon = std::vector<std::pair<double, double>>; // (longitude, latitude)

    explicit EarthMap(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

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
    double m_latitude = 0;
    double m_longitude = 0;
    bool m_marker = false;
    QString m_label;
};

} // namespace pm::earth
