#include "desktop/DesktopPreferences.h"

#include "desktop/DesktopTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace pm::desktop {

namespace {

const QStringList &itemRaws()
{
    static const QStringList list{"Power", "Heart rate", "Cadence", "Gear or target", "Time", "Distance", "Speed",
                                  "Grade", "Power zone", "Watts / kg", "Avg power", "Peak power", "Climbing", "Work",
                                  "Lap timer", "Time left", "Power trace", "Heart rate trace", "Cadence trace",
                                  "Interval timer", "Workout graph", "Route profile / map", "Tracked mission",
                                  "AI Trainer hints"};
    return list;
}

template <typename E>
std::optional<E> fromRaw(const QList<E> &all, const QString &raw)
{
    for (E e : all)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

double clampTo(double v, double lo, double hi)
{
    if (std::isnan(v))
        return hi;
    return std::max(std::min(v, hi), lo);
}

} // namespace

const QList<DesktopItem> &allItems()
{
    static const QList<DesktopItem> list = [] {
        QList<DesktopItem> out;
        for (int i = 0; i <= int(DesktopItem::coach); ++i)
            out << DesktopItem(i);
        return out;
    }();
    return list;
}

QString rawValue(DesktopItem item) { return itemRaws().at(int(item)); }
std::optional<DesktopItem> itemFromRaw(const QString &raw) { return fromRaw(allItems(), raw); }

const ItemSet &traceItems()
{
    static const ItemSet set{DesktopItem::powerGraph, DesktopItem::heartGraph, DesktopItem::cadenceGraph};
    return set;
}

const QList<DesktopItem> &numberItems()
{
    static const QList<DesktopItem> list = allItems().mid(0, 16);
    return list;
}

const QList<DesktopItem> &graphItems()
{
    using I = DesktopItem;
    static const QList<DesktopItem> list{I::powerGraph, I::heartGraph, I::cadenceGraph, I::workout,
                                         I::interval,   I::terrain,    I::mission,      I::coach};
    return list;
}

const QList<DesktopPreset> &allPresets()
{
    static const QList<DesktopPreset> list{DesktopPreset::minimal, DesktopPreset::medium, DesktopPreset::full};
    return list;
}

QString rawValue(DesktopPreset preset)
{
    switch (preset) {
    case DesktopPreset::minimal: return texts::presetMinimal;
    case DesktopPreset::medium: return texts::presetMedium;
    case DesktopPreset::full: break;
    }
    return texts::presetFull;
}

std::optional<DesktopPreset> presetFromRaw(const QString &raw) { return fromRaw(allPresets(), raw); }

const ItemSet &defaultItems(DesktopPreset preset)
{
    using I = DesktopItem;
    static const ItemSet minimal{I::power, I::heart, I::cadence, I::drive};
    static const ItemSet medium = minimal + ItemSet{I::elapsed, I::distance, I::speed, I::grade, I::interval,
                                                    I::powerGraph, I::heartGraph, I::coach};
    static const ItemSet full = [] {
        ItemSet s(allItems().begin(), allItems().end());
        s.remove(I::terrain);
        s.remove(I::interval);
        return s;
    }();
    switch (preset) {
    case DesktopPreset::minimal: return minimal;
    case DesktopPreset::medium: return medium;
    case DesktopPreset::full: break;
    }
    return full;
}

const QList<DesktopCorner> &allCorners()
{
    static const QList<DesktopCorner> list{DesktopCorner::topLeft, DesktopCorner::topRight, DesktopCorner::bottomLeft,
                                           DesktopCorner::bottomRight};
    return list;
}

QString rawValue(DesktopCorner corner)
{
    switch (corner) {
    case DesktopCorner::topLeft: return texts::cornerTopLeft;
    case DesktopCorner::topRight: return texts::cornerTopRight;
    case DesktopCorner::bottomLeft: return texts::cornerBottomLeft;
    case DesktopCorner::bottomRight: break;
    }
    return texts::cornerBottomRight;
}

std::optional<DesktopCorner> cornerFromRaw(const QString &raw) { return fromRaw(allCorners(), raw); }

ItemSet DesktopPreferences::activeItems() const
{
    const auto it = selections.constFind(rawValue(preset));
    return it != selections.cend() ? *it : defaultItems(preset);
}

void DesktopPreferences::toggle(DesktopItem item)
{
    ItemSet set = activeItems();
    if (set.contains(item))
        set.remove(item);
    else
        set.insert(item);
    selections.insert(rawValue(preset), set);
}

QByteArray DesktopPreferences::encode() const
{
    QJsonObject o;
    o.insert("preset", rawValue(preset));
    o.insert("corner", rawValue(corner));
    o.insert("scale", scale);
    o.insert("opacity", opacity);
    if (displayID)
        o.insert("displayID", double(*displayID));
    QJsonObject sel;
    for (auto it = selections.cbegin(); it != selections.cend(); ++it) {
        QJsonArray items;
        // Case order, so equal sets give equal bytes.
        for (DesktopItem item : allItems())
            if (it->contains(item))
                items.append(rawValue(item));
        sel.insert(it.key(), items);
    }
    o.insert("selections", sel);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<DesktopPreferences> DesktopPreferences::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    DesktopPreferences p;
    const auto preset = presetFromRaw(o.value("preset").toString());
    const auto corner = cornerFromRaw(o.value("corner").toString());
    if (!o.value("preset").isString() || !preset || !o.value("corner").isString() || !corner)
        return std::nullopt;
    if (!o.value("scale").isDouble() || !o.value("opacity").isDouble() || !o.value("selections").isObject())
        return std::nullopt;
    p.preset = *preset;
    p.corner = *corner;
    p.scale = o.value("scale").toDouble();
    p.opacity = o.value("opacity").toDouble();
    const QJsonValue id = o.value("displayID");
    if (!id.isUndefined() && !id.isNull()) {
        const double v = id.toDouble(-1);
        if (!id.isDouble() || v < 0 || v > 4294967295.0 || v != std::floor(v))
            return std::nullopt;
        p.displayID = std::uint32_t(v);
    }
    const QJsonObject sel = o.value("selections").toObject();
    for (auto it = sel.constBegin(); it != sel.constEnd(); ++it) {
        if (!presetFromRaw(it.key()) || !it->isArray())
            return std::nullopt;
        ItemSet set;
        for (const QJsonValue &v : it->toArray()) {
            const auto item = itemFromRaw(v.toString());
            if (!v.isString() || !item)
                return std::nullopt;
            set.insert(*item);
        }
        p.selections.insert(it.key(), set);
    }
    return p;
}

void DesktopPreferences::clamp()
{
    scale = clampTo(scale, minScale, maxScale);
    opacity = clampTo(opacity, minOpacity, maxOpacity);
}

std::uint32_t displayID(const QString &name, const QString &serialNumber)
{
    std::uint32_t h = 2166136261u;
    for (char c : (name + QLatin1Char('\n') + serialNumber).toUtf8()) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace pm::desktop
