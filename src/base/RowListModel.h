#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>

namespace pm {

// A list a screen shows: one row per entry, each row a few named values (the roles a delegate
// reads as required properties). The owner derives the whole list and hands it to setRows(); the
// model reports only the difference, row by row, so a view keeps its scroll position, selection
// and delegates:
// - with a key role, rows are matched by that value: rows whose key is gone are removed, new keys
//   inserted where they belong, rows that changed place moved, and a kept row whose values changed
//   gets one dataChanged naming the roles that changed;
// - without one, rows are matched by position: the shared rows are compared role by role and the
//   list grows or shrinks at its end.
// A row missing a role reads as an invalid QVariant; names not among the roles are ignored.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // roles: the names delegates read; keyRole: one of them, or empty to match rows by position.
    RowListModel(QList<QByteArray> roles, QByteArray keyRole = {}, QObject *parent = nullptr);

    void setRows(const QList<QVariantMap> &rows);

    int count() const { return int(m_rows.size()); }
    // One row's values by role name, for the owner and tests.
    QVariantMap row(int index) const;
    QVariant value(int index, const QByteArray &role) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    using Row = QList<QVariant>; // values in the order of m_roles
    Row toRow(const QVariantMap &values) const;
    QVariant key(const Row &row, qsizetype index) const;
    void update(qsizetype index, const Row &row);
    void insert(qsizetype index, const Row &row);
    void remove(qsizetype index);

    QList<QByteArray> m_roles;
    qsizetype m_key = -1;
    QList<Row> m_rows;
};

} // namespace pm
