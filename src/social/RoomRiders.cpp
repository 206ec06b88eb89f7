/*
 * Builds one map per rider and hands the full list to the base model; the map keys must match the
 * role names given to the constructor, with riderId as the row key.
 */
#include "social/RoomRiders.h"

namespace pm {

RoomRiders::RoomRiders(QObject *parent)
    : RowListModel({"riderId", "name", "distance", "speed", "watts"}, "riderId", parent)
{
}

void RoomRiders::update(const QList<OnlineRider> &riders)
{
    QList<QVariantMap> rows;
    for (const OnlineRider &r : riders)
        rows.append({{"riderId", r.id}, {"name", r.name}, {"distance", r.distance}, {"speed", r.speed},
                     {"watts", qint64(r.watts)}});
    setRows(rows);
}

} // namespace pm
