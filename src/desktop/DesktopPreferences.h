#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// The floating HUD's layout preferences: the items it can show, the three presets, the corner
// of the main numbers, size, background opacity and display, and their stored JSON form.
namespace pm::desktop {

enum class DesktopItem {
    power, heart, cadence, drive, elapsed, distance, speed, grade,
    zone, ratio, average, peak, climb, work, lap, remaining,
    powerGraph, heartGraph, cadenceGraph, interval, workout, terrain, mission, coach
};
enum class DesktopPreset { minimal, medium, full };
enum class DesktopCorner { topLeft, topRight, bottomLeft, bottomRight };

using ItemSet = QSet<DesktopItem>;

const QList<DesktopItem> &allItems();
QString rawValue(DesktopItem item);
std::optional<DesktopItem> itemFromRaw(const QString &raw);
// The three trace items.
const ItemSet &traceItems();
// The sixteen numbers, then the graphs and extras in the order the controls list them
// (the workout graph before the interval timer).
const QList<DesktopItem> &numberItems();
const QList<DesktopItem> &graphItems();

const QList<DesktopPreset> &allPresets();
QString rawValue(DesktopPreset preset);
std::optional<DesktopPreset> presetFromRaw(const QString &raw);
const ItemSet &defaultItems(DesktopPreset preset);

const QList<DesktopCorner> &allCorners();
QString rawValue(DesktopCorner corner);
std::optional<DesktopCorner> cornerFromRaw(const QString &raw);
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
