#pragma once

#include "base/RowListModel.h"
#include "online/OnlineEvent.h"

#include <QList>

namespace pm {

// The other riders of the room during an online ride, one row per rider id in the order the
// room reports them: a rider who stays keeps its row while its values change, so a view keeps its
// scroll position and selection. Roles: riderId, name, distance (m), speed (m/s) and watts.
class RoomRiders : public pm::RowListModel
{
    Q_OBJECT

public:
    enum Role { RiderIdRole = Qt::UserRole, NameRole, DistanceRole, SpeedRole, WattsRole };
    explicit RoomRiders(QObject *parent = nullptr);

    // Turns the rows into `riders` one change at a time (see RowListModel).
    void update(const QList<OnlineRider> &riders);
};

} // namespace pm
