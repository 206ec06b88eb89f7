/*
 * Works out what a design row shows for a catalogue field and a kit, and turns row edits into new
 * kits. The functions keep no state: display helpers start from currentValue() or currentColor(),
 * while setValue() and applyJerseyStyle() build a small design and pass it to the catalogue. A
 * refusal comes back as an absent kit, so the caller's draft stays untouched.
 */
#include "garage/DesignRows.h"

#include "garage/GarageTexts.h"
#include "kit/DesignFieldCatalogue.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pm::designrow {

QString currentValue(const DesignField &field, const RiderKit &kit)
{
    // A field with a reader takes its value from the kit itself, even when the kit also has a
    // design entry under the same key.
    if (field.read)
        return field.read(kit);
    if (kit.design)
        return kit.design->value(field.key);
    return {};
}

bool customised(const DesignField &field, const RiderKit &kit) { return !currentValue(field, kit).isEmpty(); }

std::uint32_t currentColor(const DesignField &field, const RiderKit &kit)
{
    // A custom colour wins over what the kit derives. Only without one do the key comparisons
    // below run, and a key that matches none of them falls back to the field's sample colour.
    if (const auto custom = RiderKit::customColor(field.key, kit.design))
        return *custom;
    const QString &key = field.key;
    if (key == QLatin1String("frameColor"))
        return kit.frameColorRGB();
    if (key == QLatin1String("jerseyColor") || key == QLatin1String("sleeveColor"))
        return kit.jerseyColorRGB();
    if (key == QLatin1String("helmetColor"))
        return RiderKit::finishRGB(kit.helmet);
    if (key == QLatin1String("socksColor"))
        return RiderKit::finishRGB(kit.socks);
    if (key == QLatin1String("shortsColor"))
        return RiderKit::finishRGB(kit.shorts);
    if (key == QLatin1String("skinColor")) {
        // Indexed by the kit's skin value, so the order must follow that enumeration. The same six
        // tones, in the same order, are the skin swatches in swatches().
        static constexpr std::uint32_t tones[] = {0xFFD5BA, 0xEEB687, 0xD88755, 0xAC643D, 0x7D432F, 0x542E26};
        return tones[int(kit.skin)];
    }
    return field.sample;
}

QString hexText(std::uint32_t rgb)
{
    // The mask drops bits above the 24 colour bits, which would otherwise lengthen the text. Zero
    // padding keeps six digits: 0x00002A becomes "#00002A".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QList<std::uint32_t> swatches(const QString &key)
{
    if (key == QLatin1String("skinColor"))
        return {0xFFD5BA, 0xEEB687, 0xD88755, 0xAC643D, 0x7D432F, 0x542E26};
    if (key == QLatin1String("hairColor") || key == QLatin1String("beardColor"))
        return {0x171421, 0x3E231D, 0x7D442C, 0xBD6126, 0xF8C969, 0xB7B5BD};
    return {0x152039, 0xFFFCF1, 0xFF5B28, 0xFF3F84, 0x9170FF, 0x22E2C6};
}

QString hexToApply(const QString &typed)
{
    return typed.startsWith(u'#') ? typed : QStringLiteral("#") + typed;
}

bool canApplyHex(const DesignField &field, const QString &typed)
{
    // The text is checked with its "#" added, so "ff5b28" and "#ff5b28" get the same answer. A
    // QString in the result means the catalogue accepted the value.
    return std::holds_alternative<QString>(DesignFieldCatalogue::validate(field, hexToApply(typed)));
}

QString pickedColor(double red, double green, double blue)
{
    auto byte = [](double c) {
        // A NaN would pass through std::clamp, and converting it to int is undefined, so
        // non-finite components become 0 first. For example, 0.5 gives 127.5, rounds to 128 and is
        // written "80"; 1.2 gives 306 and is clamped to 255, "FF".
        const double v = std::isfinite(c) ? std::round(c * 255.0) : 0.0;
        return int(std::clamp(v, 0.0, 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(byte(red), 2, 16, QLatin1Char('0'))
        .arg(byte(green), 2, 16, QLatin1Char('0'))
        .arg(byte(blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString optionTitle(const DesignField &field, const QString &value)
{
    if (value.isEmpty())
        return garagetext::defaultTitle;
    // A "bike" value that names no livery falls through to the general rules below.
    if (field.key == QLatin1String("bike")) {
        if (const auto livery = kitOptionFromKey<RiderKit::Frame>(value))
            return RiderKit::liveryName(*livery);
    }
    if (!field.read)
        return value;
    // Word by word: first letter upper case, the others lower case.
    QString out = value;
    // Only white space starts a new word: "dark BLUE" becomes "Dark Blue", but "semi-GLOSS"
    // becomes "Semi-gloss".
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

// An option without an entry in the level table needs level 1.
int requiredLevel(const DesignField &field, const QString &option) { return field.levels.value(option, 1); }

bool isLocked(const DesignField &field, const QString &option, int level) { return level < requiredLevel(field, option); }

QList<MenuItem> menuItems(const DesignField &field, const RiderKit &kit, int level)
{
    const QString current = currentValue(field, kit);
    QList<MenuItem> items;
    for (const QString &option : field.options) {
        MenuItem item;
        item.value = option;
        item.text = optionTitle(field, option);
        const bool locked = isLocked(field, option, level);
        if (locked)
            item.text += QStringLiteral("  \u00b7  Level ") + QString::number(requiredLevel(field, option));
        // The check mark takes precedence over the lock, so a current option above the rider's
        // level shows as checked while its text still names the level.
        item.mark = option == current ? MenuItem::Mark::check : locked ? MenuItem::Mark::lock : MenuItem::Mark::none;
        items << item;
    }
    return items;
}

std::optional<std::uint32_t> faceSwatch(const DesignField &field, const RiderKit &kit)
{
    if (!field.read)
        return std::nullopt;
    const auto finish = kitOptionFromKey<RiderKit::Finish>(currentValue(field, kit));
    if (!finish)
        return std::nullopt;
    return RiderKit::finishRGB(*finish);
}

QString firstCharacters(const QString &text, int count)
{
    // Counts grapheme clusters rather than UTF-16 units, so a cut cannot split a surrogate pair or
    // part a letter from its combining accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the last boundary: the text has fewer than `count` characters
        // and is returned whole.
        if (next < 0)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

QString logoText(const QString &value)
{
    if (value.isEmpty())
        return garagetext::addLogo;
    if (value.startsWith(QLatin1String("mask:")))
        return garagetext::myArtwork;
    return value;
}

QString resetHelp(const QString &label) { return QStringLiteral("Reset ") + label.toLower(); }
QString resetAccessibleName(const QString &label) { return QStringLiteral("Reset ") + label; }

std::optional<RiderKit> setValue(const DesignField &field, const RiderKit &kit, const QString &value)
{
    const auto result = DesignFieldCatalogue::applyDesign(RiderKit::Design{{field.key, value}}, kit);
    if (const auto *applied = std::get_if<RiderKit>(&result))
        return *applied;
    return std::nullopt;
}

std::optional<RiderKit> applyJerseyStyle(const QString &presetName, const RiderKit &kit)
{
    // An unknown name gives an empty preset, and so an empty design for applyDesign.
    const RiderKit::Design preset = DesignFieldCatalogue::presets().value(presetName);
    RiderKit::Design jersey;
    // Only keys among the first section's part fields are taken over; the preset's entries for
    // other sections are dropped, so those parts of the kit are not asked to change.
    for (const DesignField &f : DesignFieldCatalogue::partFields()[0]) {
        const auto it = preset.constFind(f.key);
        if (it != preset.cend())
            jersey.insert(it.key(), it.value());
    }
    const auto result = DesignFieldCatalogue::applyDesign(jersey, kit);
    if (const auto *applied = std::get_if<RiderKit>(&result))
        return *applied;
    return std::nullopt;
}

std::uint32_t stripeColor(const RiderKit::Design &preset, const QString &key)
{
    const QString entry = preset.value(key);
    const QString rest = entry.mid(1);
    if (rest.isEmpty())
        return 0;
    std::uint32_t v = 0;
    for (const QChar c : rest) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0 || !c.isLetterOrNumber() || c.unicode() > 127)
            return 0;
        // Tested before the multiplication: above 0x0FFFFFFF one more hexadecimal digit would no
        // longer fit in 32 bits. Leading zeros do not count towards this limit. Of an eight-digit
        // entry, the final mask keeps the last six digits.
        if (v > 0x0FFFFFFFu)
            return 0; // beyond 32 bits
        v = v * 16 + std::uint32_t(digit);
    }
    return v & 0xFFFFFFu;
}

} // namespace pm::designrow
