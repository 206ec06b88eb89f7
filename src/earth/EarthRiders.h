#pragma once

#include "online/OnlineEvent.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm::earth {

// The rows of the live map sheet's rider list: the rider first (id "me", "You"), then every rider
// sharing their position in the room, in the order the online session publishes them.
class EarthRiders : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the ride chips")

public:
    enum Role { RiderIdRole = Qt::UserRole + 1, NameRole, CoordinatesRole, RouteRole, MeRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "%.4f°, %.4f°".
    static QString coordinates(const RealLocation &location);
    // The route's name for a rider on this route, else "Another GPX route".
    static QString routeText(const RealLocation &location, const QString &routeID, const QString &routeName);

    // New markers: rows whose ids stay in place change in place; otherwise the list starts anew.
    void setMarkers(const QList<RealLocation> &markers, const QString &routeID, const QString &routeName);
    const QList<RealLocation> &markers() const { return m_markers; }

private:
    QList<RealLocation> m_markers;
    QString m_routeID;
    QString m_routeName;
};

} // namespace pm::earth
