#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::earth {

// The data credits of the live scenery, terrain, weather and heights, in display order, with
// the page each opens. As the QML singleton `EarthLinks`.
class EarthLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QStringList urls READ urls CONSTANT)

public:
    static QStringList labels()
    {
        return {QStringLiteral("OpenFreeMap"),   QStringLiteral("© OpenMapTiles"),
                QStringLiteral("© OpenStreetMap contributors · ODbL"), QStringLiteral("Mapzen terrain"),
                QStringLiteral("Open-Meteo"),    QStringLiteral("Copernicus")};
    }
    static QStringList urls()
    {
        return {QStringLiteral("https://openfreemap.org/"), QStringLiteral("https://openmaptiles.org/"),
                QStringLiteral("https://www.openstreetmap.org/copyright"),
                QStringLiteral("https://github.com/tilezen/joerd/blob/master/docs/attribution.md"),
                QStringLiteral("https://open-meteo.com/"), QStringLiteral("https://doi.org/10.5270/ESA-c5d3d65")};
    }
};

} // namespace pm::earth
