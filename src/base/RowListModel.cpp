/*
 * Turns a freshly derived list into the smallest set of row signals for the views on it. Incoming
 * maps are first flattened to rows in role order, then the held rows are edited in place until
 * they match, each edit wrapped in its begin and end calls so that views stay in step. A role's
 * number is Qt::UserRole plus its position in the role list, and the change signal, the lookup and
 * the published names all rely on that.
 */
#include "base/RowListModel.h"

#include <QSet>

namespace pm {

RowListModel::RowListModel(QList<QByteArray> roles, QByteArray keyRole, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)), m_key(keyRole.isEmpty() ? -1 : m_roles.indexOf(keyRole))
{
    // With the assertion compiled out, a key role that is not in the list leaves -1, so rows are
    // matched by position.
    Q_ASSERT(keyRole.isEmpty() || m_key >= 0);
}

RowListModel::Row RowListModel::toRow(const QVariantMap &values) const
{
    Row row;
    row.reserve(m_roles.size());
    // Every row gets one value per role, which is why the other methods can index a row without
    // checking its length.
    for (const QByteArray &role : m_roles)
        row.append(values.value(QString::fromUtf8(role)));
    return row;
}

QVariant RowListModel::key(const Row &row, qsizetype index) const
{
    return m_key >= 0 ? row.at(m_key) : QVariant(index);
}

// Old A B C against new C A: B is removed, C is found at 1 and moved to 0, and A is then already
// in place.
void RowListModel::setRows(const QList<QVariantMap> &values)
{
    QList<Row> rows;
    rows.reserve(values.size());
    for (const QVariantMap &v : values)
        rows.append(toRow(v));
    const qsizetype before = m_rows.size();

    // Rows whose key is gone leave first, so the rest only move forward or stay.
    QSet<QString> keys;
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.insert(key(rows.at(i), i).toString());
    // Runs from the end so that a removal doesn't shift the rows still to be checked.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        if (!keys.contains(key(m_rows.at(i), i).toString()))
            remove(i);

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariant wanted = key(rows.at(i), i);
        // Rows before i are already final, so the search starts at i; a repeated key therefore
        // takes the next unused match or is inserted.
        qsizetype at = i;
        while (at < m_rows.size() && key(m_rows.at(at), at) != wanted)
            ++at;
        if (at == m_rows.size()) {
            insert(i, rows.at(i));
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        update(i, rows.at(i));
    }
    // A key the old list held more often than the new one leaves rows past the end.
    for (qsizetype i = m_rows.size() - 1; i >= rows.size(); --i)
        remove(i);
    if (m_rows.size() != before)
        emit countChanged();
}

void RowListModel::update(qsizetype index, const Row &row)
{
    QList<int> changed;
    for (qsizetype r = 0; r < row.size(); ++r)
        if (m_rows.at(index).at(r) != row.at(r))
            changed.append(Qt::UserRole + int(r));
    if (changed.isEmpty())
        return;
    m_rows[index] = row;
    const QModelIndex at = createIndex(int(index), 0);
    emit dataChanged(at, at, changed);
}

void RowListModel::insert(qsizetype index, const Row &row)
{
    beginInsertRows({}, int(index), int(index));
    m_rows.insert(index, row);
    endInsertRows();
}

void RowListModel::remove(qsizetype index)
{
    beginRemoveRows({}, int(index), int(index));
    m_rows.remove(index);
    endRemoveRows();
}

QVariantMap RowListModel::row(int index) const
{
    QVariantMap out;
    if (index < 0 || index >= m_rows.size())
        return out;
    for (qsizetype r = 0; r < m_roles.size(); ++r)
        out.insert(QString::fromUtf8(m_roles.at(r)), m_rows.at(index).at(r));
    return out;
}

QVariant RowListModel::value(int index, const QByteArray &role) const
{
    const qsizetype r = m_roles.indexOf(role);
    if (index < 0 || index >= m_rows.size() || r < 0)
        return {};
    return m_rows.at(index).at(r);
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    const int r = role - Qt::UserRole;
    // Built-in roles such as Qt::DisplayRole lie below Qt::UserRole, so r is negative and they
    // read as invalid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || r < 0
        || r >= m_roles.size())
        return {};
    return m_rows.at(index.row()).at(r);
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype r = 0; r < m_roles.size(); ++r)
        names.insert(Qt::UserRole + int(r), m_roles.at(r));
    return names;
}

} // namespace pm
