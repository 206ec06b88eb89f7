/*
 * Offers the worlds to QML as a flat list model and passes the user's choice on to the session.
 * The cards are built once in the constructor, so rows and their order stay fixed for the model's
 * life. Which card is current is not stored but worked out from the session on each read, and a
 * session change only tells the views to read it again.
 */
#include "screens/WorldPicker.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>

#include <algorithm>

namespace pm::screens {

QList<WorldCard> worldCards()
{
    struct Entry
    {
        RideWorld::Kind kind;
        const char16_t *name;
        std::uint32_t color;
    };
    static const Entry entries[] = {
        {RideWorld::Kind::vuraz, u"Vuraz Coast", 0x4BD4FF},       {RideWorld::Kind::dunes, u"Suncrest Dunes", 0xFFC257},
        {RideWorld::Kind::fjord, u"Glacier Fjord", 0x73F2E7},     {RideWorld::Kind::alpine, u"Alpine Divide", 0xB9CCFF},
        {RideWorld::Kind::blossom, u"Blossom Valley", 0xFF92BD},  {RideWorld::Kind::canyon, u"Copper Canyon", 0xFF8754},
        {RideWorld::Kind::ember, u"Ember Ridge", 0xFF5441},       {RideWorld::Kind::midnight, u"Midnight Circuit", 0xB88BFF},
    };
    QList<WorldCard> cards;
    for (const Entry &e : entries) {
        WorldCard c;
        c.world = RideWorld(e.kind);
        c.name = QString::fromUtf16(e.name);
        c.color = e.color;
        c.kilometres = int(c.world.lapLength() / 1000);
        c.ascent = c.world.ascent();
        c.accessibility = QStringLiteral("%1, %2 kilometers, %3 meters ascent").arg(c.name).arg(c.kilometres).arg(c.ascent);
        cards.append(c);
    }
    // Sorts by the full lap length and not by the truncated kilometres, so laps of 8,200 m and
    // 8,900 m, both shown as 8 km, still stand in the right order. Equal laps keep the order of
    // the table.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const WorldCard &a, const WorldCard &b) { return a.world.lapLength() < b.world.lapLength(); });
    return cards;
}

std::optional<RideWorld> currentWorld(bool preview, const RideWorld &chosen, const RideWorld &ridden)
{
    const RideWorld &w = preview ? chosen : ridden;
    if (w.isRoute())
        return std::nullopt;
    return w;
}

QString worldPicture(const RideWorld &world)
{
    // The initialiser of a local static runs on the first call only, so a picture added later is
    // not found until the process restarts.
    static QHash<QString, QString> pictures = [] {
        QHash<QString, QString> table;
        // The choice of folder holds for all worlds at once: when the resource folder exists, a
        // world without a picture there gets none and the disk is not tried.
        const bool bundled = QDir(QStringLiteral(":/Worlds")).exists();
        for (const RideWorld &w : RideWorld::allCases()) {
            const QString file = w.rawValue() + QStringLiteral(".jpg");
            if (bundled) {
                const QString path = QStringLiteral(":/Worlds/") + file;
                // QFile takes the path as ":/Worlds/..." while QML needs a URL, so the prefix
                // makes it "qrc:/Worlds/...".
                if (QFile::exists(path))
                    table.insert(w.rawValue(), QStringLiteral("qrc") + path);
            } else {
                const QString path = QDir::current().filePath(QStringLiteral("Resources/Worlds/") + file);
                if (QFile::exists(path))
                    table.insert(w.rawValue(), QUrl::fromLocalFile(path).toString());
            }
        }
        return table;
    }();
    return pictures.value(world.rawValue());
}

WorldPicker::WorldPicker(SheetSession *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session), m_cards(worldCards())
{
    // Without a session the model still lists its cards, but none is current and nothing can be
    // picked.
    if (session)
        connect(session, &SheetSession::changed, this, &WorldPicker::refresh);
}

void WorldPicker::refresh()
{
    // The mark moves from one card to another, so the whole range is announced, limited to the one
    // role that depends on the session.
    emit dataChanged(index(0), index(int(m_cards.size()) - 1), {CurrentRole});
    emit changed();
}

bool WorldPicker::enabled() const
{
    // The QPointer turns null when the session is destroyed, which disables the picker instead of
    // leaving a dangling pointer.
    return m_session && m_session->preview();
}

int WorldPicker::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant WorldPicker::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const WorldCard &c = m_cards[index.row()];
    switch (role) {
    case IdRole: return c.world.rawValue();
    case NameRole: return c.name;
    case ColorRole: return QColor::fromRgb(QRgb(c.color));
    case KmRole: return QStringLiteral("%1 km").arg(c.kilometres);
    case AscentRole: return QStringLiteral("%1 m").arg(c.ascent);
    case PictureRole: return worldPicture(c.world);
    case CurrentRole: {
        if (!m_session)
            return false;
        // On a route there is no current world, and the comparison below is then false for each
        // card.
        const auto current = currentWorld(m_session->preview(), m_session->world(), m_session->ride().world);
        return current && current->rawValue() == c.world.rawValue();
    }
    case AccessibleRole: return c.accessibility;
    default: return {};
    }
}

QHash<int, QByteArray> WorldPicker::roleNames() const
{
    return {{IdRole, "worldId"},      {NameRole, "name"},       {ColorRole, "cardColor"},
            {KmRole, "km"},           {AscentRole, "ascent"},   {PictureRole, "picture"},
            {CurrentRole, "current"}, {AccessibleRole, "accessibleName"}};
}

void WorldPicker::pick(int row)
{
    // enabled comes first because it also proves that the session exists for the call below. The
    // row comes from QML and is checked against both ends.
    if (!enabled() || row < 0 || row >= m_cards.size())
        return;
    m_session->selectWorld(m_cards[row].world);
}

void WorldPicker::openRealLife()
{
    if (enabled())
        m_session->setPanel(Sheet::RealLife);
}

} // namespace pm::screens
