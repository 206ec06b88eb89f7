#pragma once

// The rules of the design rows, the jersey style strip and the palette chips: what a row shows
// for a catalogue field and the draft kit, and how its edits reach the draft (always through
// the catalogue's applyDesign, so a refused value leaves the draft as it was).

#include "kit/DesignField.h"
#include "kit/RiderKit.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm::designrow {

inline constexpr int textLength = 18; // characters a text entry keeps

// The field's value in the kit: `read` for enumeration fields, else the design entry, else "".
QString currentValue(const DesignField &field, const RiderKit &kit);
bool customised(const DesignField &field, const RiderKit &kit);
// A colour row's colour 0xRRGGBB: the custom colour, else the colour the kit derives for the key.
std::uint32_t currentColor(const DesignField &field, const RiderKit &kit);
// "#%06X".
QString hexText(std::uint32_t rgb);
// The six swatches of a colour row.
QList<std::uint32_t> swatches(const QString &key);
// The text the hex entry applies: as typed when it begins with "#", else "#" in front.
QString hexToApply(const QString &typed);
bool canApplyHex(const DesignField &field, const QString &typed);
// A picked colour (sRGB components 0…1) as "#RRGGBB", components rounded and clamped.
QString pickedColor(double red, double green, double blue);

// "Default" for "", the livery names for the "bike" field, capitalised words for enumeration
// fields, else the value as stored.
QString optionTitle(const DesignField &field, const QString &value);
int requiredLevel(const DesignField &field, const QString &option);
bool isLocked(const DesignField &field, const QString &option, int level);
// One item of a choice menu after "Default" and the divider.
struct MenuItem {
    enum class Mark { none, check, lock };
    QString value;
    QString text; // the title, with "  ·  Level N" when locked
    Mark mark = Mark::none;
    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};
QList<MenuItem> menuItems(const DesignField &field, const RiderKit &kit, int level);
// The finish swatch of a choice face: only for enumeration fields whose value is a finish.
std::optional<std::uint32_t> faceSwatch(const DesignField &field, const RiderKit &kit);

// The first `count` user-perceived characters.
QString firstCharacters(const QString &text, int count);
// The logo button's text: "Add logo", "My artwork" for a drawn mask, else the glyph name.
QString logoText(const QString &value);
// "Reset jersey color" (help tag) / "Reset Jersey color" (accessibility).
QString resetHelp(const QString &label);
QString resetAccessibleName(const QString &label);

// Sets one field through the catalogue; absent when refused.
std::optional<RiderKit> setValue(const DesignField &field, const RiderKit &kit, const QString &value);
// The jersey part of a preset look applied to the kit; absent when refused.
std::optional<RiderKit> applyJerseyStyle(const QString &presetName, const RiderKit &kit);
// A palette chip stripe: the entry without its first character read as hexadecimal, else black.
std::uint32_t stripeColor(const RiderKit::Design &preset, const QString &key);

} // namespace pm::designrow
