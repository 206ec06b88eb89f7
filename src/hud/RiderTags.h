#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm::hud {

// The name tag of a nearby online rider, placed at its point on the HUD's canvas.
struct RiderTag
{
    QString id;
    QString name;
    std::uint32_t color = 0; // 0xRRGGBB
    QPointF point;
    friend bool operator==(const RiderTag &, const RiderTag &) = default;
};

// The name tags the HUD draws, one row per rider id: a rider who stays keeps its row while its
// tag moves.
class RiderTags : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the HUD's model")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole, XRole, YRole };
    using QAbstractListModel::QAbstractListModel;

    void update(const QList<RiderTag> &tags);
    const QList<RiderTag> &tags() const { return m_tags; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<RiderTag> m_tags;
};

} // namespace pm::hud
