/*
 * Serves rider positions to views as list rows, and replaces them all at once when new ones
 * arrive. setMarkers keeps the markers with the current route's id and name, since the route text
 * of a row depends on all three, and data builds each row's values from them on request.
 */
#include "earth/EarthRiders.h"

#include "earth/RealLifeTexts.h"
#include "ride/FixedText.h"

namespace pm::earth {

int EarthRiders::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_markers.size()); }

QVariant EarthRiders::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_markers.size())
        return {};
    const RealLocation &m = m_markers[index.row()];
    switch (role) {
    case RiderIdRole:
        return m.id;
    case NameRole:
        return m.name;
    case CoordinatesRole:
        return coordinates(m);
    case RouteRole:
        return routeText(m, m_routeID, m_routeName);
    case MeRole:
        return m.id == texts::meID;
    default:
        return {};
    }
}

QHash<int, QByteArray> EarthRiders::roleNames() const
{
    return {{RiderIdRole, "riderId"}, {NameRole, "name"}, {CoordinatesRole, "coordinates"}, {RouteRole, "route"},
            {MeRole, "me"}};
}

QString EarthRiders::coordinates(const RealLocation &location)
{
    return fixedText(location.latitude, 4) + QStringLiteral("°, ") + fixedText(location.longitude, 4)
        + QStringLiteral("°");
}

QString EarthRiders::routeText(const RealLocation &location, const QString &routeID, const QString &routeName)
{
    return location.trackID == routeID ? routeName : texts::anotherRoute;
}

void EarthRiders::setMarkers(const QList<RealLocation> &markers, const QString &routeID, const QString &routeName)
{
    // Ids are compared position by position, so the same riders in another order (a, b becoming b,
    // a) also reset the list.
    bool sameRows = markers.size() == m_markers.size();
    for (qsizetype i = 0; sameRows && i < markers.size(); ++i)
        sameRows = markers[i].id == m_markers[i].id;
    if (!sameRows) {
        beginResetModel();
        m_markers = markers;
        m_routeID = routeID;
        m_routeName = routeName;
        endResetModel();
        return;
    }
    // Worked out before the members are overwritten; equal input stays silent. Two empty lists
    // count as the same rows, and without the empty check the last row would be -1.
    const bool changed = markers != m_markers || routeID != m_routeID || routeName != m_routeName;
    m_markers = markers;
    m_routeID = routeID;
    m_routeName = routeName;
    if (changed && !m_markers.isEmpty())
        emit dataChanged(index(0), index(int(m_markers.size()) - 1));
}

} // namespace pm::earth
