#pragma once

// Records what a list model told its views, one line per signal: "insert 1", "remove 0-1",
// "move 2>0", "change 1 name,rssi", "reset". A test changes the list and compares the record,
// which proves the rows changed one by one and a view kept its place.

#include <QAbstractItemModel>
#include <QStringList>

#include <utility>

namespace pm::test {

class RowSignals
{
public:
    explicit RowSignals(QAbstractItemModel &model) : m_model(model)
    {
        auto range = [](int first, int last) {
            return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this, range](const QModelIndex &, int a, int b) { log << "insert " + range(a, b); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this, range](const QModelIndex &, int a, int b) { log << "remove " + range(a, b); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context,
                         [this](const QModelIndex &, int a, int, const QModelIndex &, int to) {
                             log << QStringLiteral("move %1>%2").arg(a).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context, [this] { log << "reset"; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
                         [this, range](const QModelIndex &a, const QModelIndex &b, const QList<int> &roles) {
                             QStringList names;
                             for (int role : roles)
                                 names << QString::fromUtf8(m_model.roleNames().value(role));
                             log << "change " + range(a.row(), b.row()) + ' ' + names.join(',');
                         });
    }

    // The lines recorded since the last call.
    QStringList take() { return std::exchange(log, {}); }

    // One role of every row, in order.
    QVariantList column(const QByteArray &role) const
    {
        const int id = m_model.roleNames().key(role, -1);
        QVariantList out;
        for (int r = 0; r < m_model.rowCount(); ++r)
            out << m_model.data(m_model.index(r, 0), id);
        return out;
    }

    QStringList log;

private:
    QAbstractItemModel &m_model;
    QObject m_context;
};

} // namespace pm::test
