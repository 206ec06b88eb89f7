#pragma once

#include "online/OnlineEvent.h"

#include <QAbstractListModel>
#include <QList>

namespace pm {

// The other riders of the room during an online ride, one row per rider id in the order the
// room reports them: a rider who stays keeps its row while its values change, so a view keeps its
// scroll position and selection. Roles: riderId, name, distance (m), speed (m/s) and watts.
class RoomRiders : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { RiderIdRole = Qt::UserRole + 1, NameRole, DistanceRole, SpeedRole, WattsRole };
    using QAbstractListModel::QAbstractListModel;

    // Turns the rows into `riders` one change at a time: rows of riders who left are removed,
    // riders who came are inserted, rows that changed place are moved and rows whose values
    // changed report them.
    void update(const QList<OnlineRider> &riders);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        QString id;
        QString name;
        double distance = 0;
        double speed = 0;
        qint64 watts = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };
    qsizetype rowOf(const QString &id, qsizetype from) const;

    QList<Row> m_rows;
};

} // namespace pm
