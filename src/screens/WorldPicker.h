#pragma once

#include "screens/SheetSession.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// One world as the picker shows it.
struct WorldCard
{
    RideWorld world;
    QString name;
    std::uint32_t color = 0; // 0xRRGGBB
    int kilometres = 0;      // lap length, truncated
    std::int64_t ascent = 0;
    QString accessibility;
};

// The eight worlds, shortest lap first.
QList<WorldCard> worldCards();
// The world marked current: the chosen one in the preview, else the ride's; none on a route.
std::optional<RideWorld> currentWorld(bool preview, const RideWorld &chosen, const RideWorld &ridden);
// The picture of a world: "<id>.jpg" in the resource folder Worlds, else in Resources/Worlds
// under the current directory; empty when neither exists. Looked up once per process.
QString worldPicture(const RideWorld &world);

// The world picker sheet.
class WorldPicker : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ColorRole, KmRole, AscentRole, PictureRole, CurrentRole, AccessibleRole };
    explicit WorldPicker(SheetSession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Cards and the Real Life button work only in the preview.
    bool enabled() const;
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE void openRealLife();

signals:
    void changed();

private:
    void refresh();
    QPointer<SheetSession> m_session;
    QList<WorldCard> m_cards;
};

} // namespace pm::screens
