#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// The floating HUD's layout preferences: the items it can show, the three presets, the corner
// of the main numbers, size, background opacity and display, and their stored JSON form.
namespace pm::desktop {

namespace layout {
Q_NAMESPACE
// What the HUD can show. Each item has one row in the item table (DesktopPreferences.cpp): the
// name the settings file keeps, its title, its group and its place there. The controls pass the
// value itself (`settings.toggle(row.item)`), never its title. None, in each of the three, is no
// value and has no row: what a misspelt name in QML arrives as, which the settings refuse.
enum class DesktopItem {
    None, power, heart, cadence, drive, elapsed, distance, speed, grade,
    zone, ratio, average, peak, climb, work, lap, remaining,
    powerGraph, heartGraph, cadenceGraph, interval, workout, terrain, mission, coach
};
Q_ENUM_NS(DesktopItem)
// The three layouts, each with its own item set; one row each in the preset table.
enum class DesktopPreset { None, minimal, medium, full };
Q_ENUM_NS(DesktopPreset)
// Where the main numbers sit; one row each in the corner table.
enum class DesktopCorner { None, topLeft, topRight, bottomLeft, bottomRight };
Q_ENUM_NS(DesktopCorner)
} // namespace layout
using layout::DesktopCorner;
using layout::DesktopItem;
using layout::DesktopPreset;

using ItemSet = QSet<DesktopItem>;

// Where an item shows: a tile on the main card or in the extras column (both listed on the
// controls' Numbers page, the main ones first), or a block of its own (Graphs & extras).
enum class ItemGroup { mainNumber, extraNumber, graph };

// One row of the item table: every item has exactly one.
struct DesktopItemRow
{
    DesktopItem item;
    const char *key;      // the name the settings file keeps; a written name never changes
    const QString *title; // the controls' checklist entry, from the folder's text list
    ItemGroup group;
    int order;            // its place in its group: the checklist lists and the HUD draws it there
};

// Every item, in the order of the enumeration (the order the settings file lists them in).
const QList<DesktopItem> &allItems();
// The item's row; none for None and a value outside the enumeration.
const DesktopItemRow *itemRow(DesktopItem item);
// The stored name: "Power", "Gear or target", "Route profile / map", ...
QString rawValue(DesktopItem item);
std::optional<DesktopItem> itemFromRaw(const QString &raw);
QString itemTitle(DesktopItem item);
// The items of a group, in their order.
const QList<DesktopItem> &groupItems(ItemGroup group);
// The controls' two checklists: the main numbers, then the extra ones; the graphs and extras.
const QList<DesktopItem> &numberItems();
const QList<DesktopItem> &graphItems();

struct DesktopPresetRow
{
    DesktopPreset preset;
    const char *key;           // the stored name, also the key of the preset's own item set
    const QString *title;      // its card in the controls
    const QString *resetTitle; // the button that gives the preset its default items again
};
const QList<DesktopPreset> &allPresets();
const DesktopPresetRow *presetRow(DesktopPreset preset);
QString rawValue(DesktopPreset preset);
std::optional<DesktopPreset> presetFromRaw(const QString &raw);
QString presetTitle(DesktopPreset preset);
QString presetResetTitle(DesktopPreset preset);
const ItemSet &defaultItems(DesktopPreset preset);

struct DesktopCornerRow
{
    DesktopCorner corner;
    const char *key;      // the stored name
    const QString *title; // its card in the controls
    const char *symbol;   // the arrow on its card (a key of the icon map)
};
const QList<DesktopCorner> &allCorners();
const DesktopCornerRow *cornerRow(DesktopCorner corner);
QString rawValue(DesktopCorner corner);
std::optional<DesktopCorner> cornerFromRaw(const QString &raw);
QString cornerTitle(DesktopCorner corner);
QString cornerSymbol(DesktopCorner corner);
inline bool isTop(DesktopCorner c) { return c == DesktopCorner::topLeft || c == DesktopCorner::topRight; }
inline bool isLeft(DesktopCorner c) { return c == DesktopCorner::topLeft || c == DesktopCorner::bottomLeft; }

struct DesktopPreferences
{
    static constexpr double minScale = 0.7, maxScale = 1.6, defaultScale = 1.0;
    static constexpr double minOpacity = 0.25, maxOpacity = 1.0, defaultOpacity = 0.83;

    DesktopPreset preset = DesktopPreset::medium;
    DesktopCorner corner = DesktopCorner::topLeft;
    double scale = defaultScale;
    double opacity = defaultOpacity;
    std::optional<std::uint32_t> displayID;
    QMap<QString, ItemSet> selections; // keyed by the preset's raw value

    bool operator==(const DesktopPreferences &) const = default;

    // The effective item set of the current preset: its stored set, else its default set.
    ItemSet activeItems() const;
    // Flips one item in the current preset's set, built from the effective set.
    void toggle(DesktopItem item);

    // Compact UTF-8 JSON.
    QByteArray encode() const;
    // All or nothing: any missing required key, wrong type or unknown raw value gives none.
    // Not clamped.
    static std::optional<DesktopPreferences> decode(const QByteArray &json);
    // Scale into 0.7 … 1.6 and opacity into 0.25 … 1.0; a value that is not a number takes
    // the upper bound.
    void clamp();
};

// A stable 32-bit id of a display, made from its name and serial number (FNV-1a over UTF-8).
std::uint32_t displayID(const QString &name, const QString &serialNumber);

} // namespace pm::desktop
