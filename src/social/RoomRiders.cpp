#include "social/RoomRiders.h"

#include <algorithm>

namespace pm {

qsizetype RoomRiders::rowOf(const QString &id, qsizetype from) const
{
    for (qsizetype i = from; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

void RoomRiders::update(const QList<OnlineRider> &riders)
{
    QList<Row> rows;
    for (const OnlineRider &r : riders)
        rows.append({r.id, r.name, r.distance, r.speed, qint64(r.watts)});
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (std::any_of(rows.begin(), rows.end(), [&](const Row &r) { return r.id == m_rows.at(i).id; }))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype at = rowOf(rows.at(i).id, i);
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, rows.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        if (!(m_rows.at(i) == rows.at(i))) {
            m_rows[i] = rows.at(i);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

int RoomRiders::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RoomRiders::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case RiderIdRole: return row.id;
    case NameRole: return row.name;
    case DistanceRole: return row.distance;
    case SpeedRole: return row.speed;
    case WattsRole: return row.watts;
    default: return {};
    }
}

QHash<int, QByteArray> RoomRiders::roleNames() const
{
    return {{RiderIdRole, "riderId"},
            {NameRole, "name"},
            {DistanceRole, "distance"},
            {SpeedRole, "speed"},
            {WattsRole, "watts"}};
}

} // namespace pm
