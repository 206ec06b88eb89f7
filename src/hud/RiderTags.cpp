/*
 * Applies each new list of tags to a Qt list model as separate row edits instead of a reset, so
 * views keep the items of riders who stay. update() first drops rows whose id is gone, then
 * appends new ids and overwrites changed ones. The roles that data() answers match the names given
 * by roleNames().
 */
#include "hud/RiderTags.h"

namespace pm::hud {

void RiderTags::update(const QList<RiderTag> &tags)
{
    const auto rowOf = [](const QList<RiderTag> &list, const QString &id) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).id == id)
                return i;
        return -1;
    };
    // Goes from the last row down, so a removal never shifts a row still to be visited.
    for (qsizetype row = m_tags.size() - 1; row >= 0; --row) {
        if (rowOf(tags, m_tags.at(row).id) >= 0)
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_tags.removeAt(row);
        endRemoveRows();
    }
    for (const RiderTag &tag : tags) {
        const qsizetype row = rowOf(m_tags, tag.id);
        if (row < 0) {
            // New ids go at the end, so rows follow arrival, not the order of the incoming list.
            beginInsertRows({}, int(m_tags.size()), int(m_tags.size()));
            m_tags.append(tag);
            endInsertRows();
        } else if (!(m_tags.at(row) == tag)) {
            m_tags[row] = tag;
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
}

int RiderTags::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tags.size());
}

QVariant RiderTags::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tags.size())
        return {};
    const RiderTag &tag = m_tags.at(index.row());
    switch (role) {
    case IdRole: return tag.id;
    case NameRole: return tag.name;
    // Drops the top byte and forces full opacity: 0x123456 becomes 0xFF123456.
    case ColorRole: return QColor::fromRgb(QRgb(0xFF000000u | (tag.color & 0xFFFFFFu)));
    case XRole: return tag.point.x();
    case YRole: return tag.point.y();
    default: return {};
    }
}

QHash<int, QByteArray> RiderTags::roleNames() const
{
    return {{IdRole, "tagId"}, {NameRole, "name"}, {ColorRole, "tagColor"}, {XRole, "tagX"}, {YRole, "tagY"}};
}

} // namespace pm::hud
