/*
 * Holds the fixed tables of HUD items, presets and corners, and the preferences built on them.
 * Each enumeration has a switch giving one row per value, from which come the lists, keys, titles
 * and lookups used elsewhere. DesktopPreferences stores an item set only for presets the rider has
 * changed, under the preset's key, and falls back to defaultItems() for the others. encode() and
 * decode() use the same keys, so a changed key makes stored preferences unreadable. clamp() is a
 * separate step that decode() does not take.
 */
#include "desktop/DesktopPreferences.h"

#include "base/EnumTable.h"
#include "desktop/DesktopTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pm::desktop {

namespace {

namespace t = texts;
using I = DesktopItem;
using G = ItemGroup;

// Each table is one switch over its enumeration, without a default: a value added to the
// enumeration does not build until it has its row here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

// The keys are the names the settings file holds: a key once written stays as it is, whatever
// the title becomes.
constexpr std::optional<DesktopItemRow> itemRowOf(DesktopItem item)
{
    // The last number orders a row inside its group and is independent of the case order: workout
    // has 3 and interval 4, so groupItems() lists workout first although its case comes later.
    // Give each item of a group its own number, as std::sort does not keep the order of equal
    // ones.
    switch (item) {
    case I::None: break;
    case I::power: return DesktopItemRow{item, "Power", &t::powerTitle, G::mainNumber, 0};
    case I::heart: return DesktopItemRow{item, "Heart rate", &t::heartRateTitle, G::mainNumber, 1};
    case I::cadence: return DesktopItemRow{item, "Cadence", &t::cadenceTitle, G::mainNumber, 2};
    case I::drive: return DesktopItemRow{item, "Gear or target", &t::gearOrTargetItem, G::mainNumber, 3};
    case I::elapsed: return DesktopItemRow{item, "Time", &t::timeTitle, G::mainNumber, 4};
    case I::distance: return DesktopItemRow{item, "Distance", &t::distanceTitle, G::mainNumber, 5};
    case I::speed: return DesktopItemRow{item, "Speed", &t::speedTitle, G::mainNumber, 6};
    case I::grade: return DesktopItemRow{item, "Grade", &t::gradeTitle, G::mainNumber, 7};
    case I::zone: return DesktopItemRow{item, "Power zone", &t::powerZoneItem, G::extraNumber, 0};
    case I::ratio: return DesktopItemRow{item, "Watts / kg", &t::wattsPerKiloItem, G::extraNumber, 1};
    case I::average: return DesktopItemRow{item, "Avg power", &t::averagePowerItem, G::extraNumber, 2};
    case I::peak: return DesktopItemRow{item, "Peak power", &t::peakPowerItem, G::extraNumber, 3};
    case I::climb: return DesktopItemRow{item, "Climbing", &t::climbingItem, G::extraNumber, 4};
    case I::work: return DesktopItemRow{item, "Work", &t::workTitle, G::extraNumber, 5};
    case I::lap: return DesktopItemRow{item, "Lap timer", &t::lapTimerItem, G::extraNumber, 6};
    case I::remaining: return DesktopItemRow{item, "Time left", &t::timeLeftTitle, G::extraNumber, 7};
    case I::powerGraph: return DesktopItemRow{item, "Power trace", &t::powerTraceItem, G::graph, 0};
    case I::heartGraph: return DesktopItemRow{item, "Heart rate trace", &t::heartRateTraceItem, G::graph, 1};
    case I::cadenceGraph: return DesktopItemRow{item, "Cadence trace", &t::cadenceTraceItem, G::graph, 2};
    case I::interval: return DesktopItemRow{item, "Interval timer", &t::intervalTimerItem, G::graph, 4};
    case I::workout: return DesktopItemRow{item, "Workout graph", &t::workoutGraphItem, G::graph, 3};
    case I::terrain: return DesktopItemRow{item, "Route profile / map", &t::routeItem, G::graph, 5};
    case I::mission: return DesktopItemRow{item, "Tracked mission", &t::missionItem, G::graph, 6};
    case I::coach: return DesktopItemRow{item, "AI Trainer hints", &t::hintsItem, G::graph, 7};
    }
    return std::nullopt;
}

constexpr std::optional<DesktopPresetRow> presetRowOf(DesktopPreset preset)
{
    // These keys are stored twice over, as the chosen preset and as the names inside selections.
    switch (preset) {
    case DesktopPreset::None: break;
    case DesktopPreset::minimal: return DesktopPresetRow{preset, "Minimal", &t::presetMinimal, &t::resetMinimal};
    case DesktopPreset::medium: return DesktopPresetRow{preset, "Medium", &t::presetMedium, &t::resetMedium};
    case DesktopPreset::full: return DesktopPresetRow{preset, "Full", &t::presetFull, &t::resetFull};
    }
    return std::nullopt;
}

constexpr std::optional<DesktopCornerRow> cornerRowOf(DesktopCorner corner)
{
    switch (corner) {
    case DesktopCorner::None: break;
    case DesktopCorner::topLeft: return DesktopCornerRow{corner, "Top left", &t::cornerTopLeft, "arrow.up.left"};
    case DesktopCorner::topRight: return DesktopCornerRow{corner, "Top right", &t::cornerTopRight, "arrow.up.right"};
    case DesktopCorner::bottomLeft: return DesktopCornerRow{corner, "Bottom left", &t::cornerBottomLeft, "arrow.down.left"};
    case DesktopCorner::bottomRight:
        return DesktopCornerRow{corner, "Bottom right", &t::cornerBottomRight, "arrow.down.right"};
    }
    return std::nullopt;
}

#pragma GCC diagnostic pop

// Each in the order of its enumeration.
constexpr auto itemRows = tableRows<DesktopItem, itemRowOf>();
constexpr auto presetRows = tableRows<DesktopPreset, presetRowOf>();
constexpr auto cornerRows = tableRows<DesktopCorner, cornerRowOf>();

// Collects one column of a table, chosen by member pointer, in row order.
template <typename Row, std::size_t N, typename E>
QList<E> valuesOf(const std::array<Row, N> &rows, E Row::*value)
{
    QList<E> out;
    for (const Row &r : rows)
        out.append(r.*value);
    return out;
}

template <typename Row>
QString keyOf(const Row *row)
{
    // A value without a row, such as None, has a null row and gives an empty string.
    return row ? QString::fromLatin1(row->key) : QString();
}

template <typename E>
std::optional<E> fromRaw(const QList<E> &all, const QString &raw)
{
    // Compares with the exact key, case included: "Power" is found and "power" is not. Nothing
    // found gives nullopt, which decode() treats as an error.
    for (E e : all)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

double clampTo(double v, double lo, double hi)
{
    // NaN fails every comparison, so it would pass through min and max unchanged. It becomes the
    // upper bound instead.
    if (std::isnan(v))
        return hi;
    return std::max(std::min(v, hi), lo);
}

} // namespace

const QList<DesktopItem> &allItems()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<DesktopItem> list = valuesOf(itemRows, &DesktopItemRow::item);
    return list;
}

const DesktopItemRow *itemRow(DesktopItem item) { return tableRow(itemRows, &DesktopItemRow::item, item); }
QString rawValue(DesktopItem item) { return keyOf(itemRow(item)); }
std::optional<DesktopItem> itemFromRaw(const QString &raw) { return fromRaw(allItems(), raw); }

QString itemTitle(DesktopItem item)
{
    const DesktopItemRow *r = itemRow(item);
    // The row holds a pointer to the title, so the text is read at the time of the call, not when
    // the table is built.
    return r ? *r->title : QString();
}

const QList<DesktopItem> &groupItems(ItemGroup group)
{
    // Built once: rows are gathered by group, sorted by their order number, then reduced to their
    // items. The pointers are valid throughout because the table has static storage.
    static const QMap<ItemGroup, QList<DesktopItem>> groups = [] {
        QMap<ItemGroup, QList<const DesktopItemRow *>> rows;
        for (const DesktopItemRow &r : itemRows)
            rows[r.group].append(&r);
        QMap<ItemGroup, QList<DesktopItem>> out;
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            std::sort(it->begin(), it->end(),
                      [](const DesktopItemRow *a, const DesktopItemRow *b) { return a->order < b->order; });
            for (const DesktopItemRow *r : *it)
                out[it.key()].append(r->item);
        }
        return out;
    }();
    // Static because the function returns a reference, which must outlive the call for a group
    // without items too.
    static const QList<DesktopItem> none;
    const auto it = groups.constFind(group);
    return it != groups.cend() ? *it : none;
}

const QList<DesktopItem> &numberItems()
{
    // The main numbers come before the extra ones, each part in its group order.
    static const QList<DesktopItem> list = groupItems(ItemGroup::mainNumber) + groupItems(ItemGroup::extraNumber);
    return list;
}

const QList<DesktopItem> &graphItems() { return groupItems(ItemGroup::graph); }

const QList<DesktopPreset> &allPresets()
{
    static const QList<DesktopPreset> list = valuesOf(presetRows, &DesktopPresetRow::preset);
    return list;
}

const DesktopPresetRow *presetRow(DesktopPreset preset) { return tableRow(presetRows, &DesktopPresetRow::preset, preset); }
QString rawValue(DesktopPreset preset) { return keyOf(presetRow(preset)); }
std::optional<DesktopPreset> presetFromRaw(const QString &raw) { return fromRaw(allPresets(), raw); }

QString presetTitle(DesktopPreset preset)
{
    const DesktopPresetRow *r = presetRow(preset);
    return r ? *r->title : QString();
}

QString presetResetTitle(DesktopPreset preset)
{
    const DesktopPresetRow *r = presetRow(preset);
    return r ? *r->resetTitle : QString();
}

// Each preset's items; a preset added to the enumeration does not build until it has its case
// here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const ItemSet &defaultItems(DesktopPreset preset)
{
    static const ItemSet minimal{I::power, I::heart, I::cadence, I::drive};
    // Builds on minimal, so an item added there reaches medium as well.
    static const ItemSet medium = minimal + ItemSet{I::elapsed, I::distance, I::speed, I::grade, I::interval,
                                                    I::powerGraph, I::heartGraph, I::coach};
    // Starts from every item and takes two out, so an item added to the enumeration joins this
    // preset unless it is removed here. The other two presets list theirs by name.
    static const ItemSet full = [] {
        ItemSet s(allItems().begin(), allItems().end());
        s.remove(I::terrain);
        s.remove(I::interval);
        return s;
    }();
    static const ItemSet none;
    switch (preset) {
    case DesktopPreset::minimal: return minimal;
    case DesktopPreset::medium: return medium;
    case DesktopPreset::full: return full;
    case DesktopPreset::None: break;
    }
    // Reached for None, and for a value outside the enumeration.
    return none;
}
#pragma GCC diagnostic pop

const QList<DesktopCorner> &allCorners()
{
    static const QList<DesktopCorner> list = valuesOf(cornerRows, &DesktopCornerRow::corner);
    return list;
}

const DesktopCornerRow *cornerRow(DesktopCorner corner) { return tableRow(cornerRows, &DesktopCornerRow::corner, corner); }
QString rawValue(DesktopCorner corner) { return keyOf(cornerRow(corner)); }
std::optional<DesktopCorner> cornerFromRaw(const QString &raw) { return fromRaw(allCorners(), raw); }

QString cornerTitle(DesktopCorner corner)
{
    const DesktopCornerRow *r = cornerRow(corner);
    return r ? *r->title : QString();
}

QString cornerSymbol(DesktopCorner corner)
{
    const DesktopCornerRow *r = cornerRow(corner);
    return r ? QString::fromLatin1(r->symbol) : QString();
}

ItemSet DesktopPreferences::activeItems() const
{
    // A stored entry wins even when its set is empty, so a rider who switched everything off does
    // not get the defaults back.
    const auto it = selections.constFind(rawValue(preset));
    return it != selections.cend() ? *it : defaultItems(preset);
}

void DesktopPreferences::toggle(DesktopItem item)
{
    // Works on a copy of the whole active set. The first toggle on a preset therefore stores its
    // defaults along with the change: switching speed on in Minimal stores five items, and later
    // edits to the defaults no longer reach that preset.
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
    // The key is left out when no display is set, which decode() reads back as none. A double
    // holds each 32-bit number exactly, so the ID survives the round trip.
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

// Accepts all or nothing: one missing field, wrong type or unknown key gives nullopt, never a
// partly filled result. Scale and opacity are only checked to be numbers, so their range is left
// to clamp().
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
    // The isString() tests are needed beside the lookups because toString() turns a value of
    // another type into an empty string instead of reporting it.
    if (!o.value("preset").isString() || !preset || !o.value("corner").isString() || !corner)
        return std::nullopt;
    if (!o.value("scale").isDouble() || !o.value("opacity").isDouble() || !o.value("selections").isObject())
        return std::nullopt;
    p.preset = *preset;
    p.corner = *corner;
    p.scale = o.value("scale").toDouble();
    p.opacity = o.value("opacity").toDouble();
    const QJsonValue id = o.value("displayID");
    // An absent key and an explicit null both mean that no display is set.
    if (!id.isUndefined() && !id.isNull()) {
        const double v = id.toDouble(-1);
        // Checks the range before the cast, since converting a double that does not fit in 32 bits
        // is undefined. The floor test refuses fractions: 7.5 fails and 7 passes.
        if (!id.isDouble() || v < 0 || v > 4294967295.0 || v != std::floor(v))
            return std::nullopt;
        p.displayID = std::uint32_t(v);
    }
    const QJsonObject sel = o.value("selections").toObject();
    for (auto it = sel.constBegin(); it != sel.constEnd(); ++it) {
        // An unknown preset name rejects the whole document, as does an unknown item below.
        if (!presetFromRaw(it.key()) || !it->isArray())
            return std::nullopt;
        ItemSet set;
        for (const QJsonValue &v : it->toArray()) {
            const auto item = itemFromRaw(v.toString());
            if (!v.isString() || !item)
                return std::nullopt;
            // Repeated items collapse into one, and an empty array is stored as an empty set,
            // which activeItems() then respects.
            set.insert(*item);
        }
        p.selections.insert(it.key(), set);
    }
    return p;
}

void DesktopPreferences::clamp()
{
    // NaN ends at the maximum here, as clampTo() defines.
    scale = clampTo(scale, minScale, maxScale);
    opacity = clampTo(opacity, minOpacity, maxOpacity);
}

// A 32-bit FNV-1a hash over the UTF-8 bytes, so the same name and serial number give the same ID
// on every run. Two displays can in principle share one. Changing any step changes the IDs, and
// those already stored would no longer match.
std::uint32_t displayID(const QString &name, const QString &serialNumber)
{
    std::uint32_t h = 2166136261u;
    // The line break keeps the two parts apart: "AB" with "C" and "A" with "BC" would otherwise
    // hash the same bytes.
    for (char c : (name + QLatin1Char('\n') + serialNumber).toUtf8()) {
        // The cast stops a negative char from being sign-extended and flipping the upper bits,
        // which would make the result for non-ASCII names depend on the platform.
        h ^= std::uint8_t(c);
        // Unsigned overflow wraps modulo 2^32, which the hash relies on.
        h *= 16777619u;
    }
    return h;
}

} // namespace pm::desktop
