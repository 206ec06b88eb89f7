/*
 * Computes what the look shelf lists, labels and allows, as functions without state of their own:
 * the looks and the draft come in as arguments and changed copies go out. The label, the length
 * test and the storing all trim the name the same way, so the name that is tested is the key that
 * gets stored.
 */
#include "garage/LookShelf.h"

#include "kit/DesignFieldCatalogue.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pm::lookshelf {

namespace {

// Counts grapheme clusters, not UTF-16 units: an e followed by a combining accent is one character
// here. toNextBoundary gives -1 at the end, so an empty text counts 0.
int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Rounds and clamps, so 0.5 becomes 128 and 1.2 becomes 255; a larger value would spill into the
// neighbouring channel when savedRows joins the bytes.
std::uint32_t byte(double c) { return std::uint32_t(std::clamp(std::round(c * 255.0), 0.0, 255.0)); }

} // namespace

QList<PresetRow> presetRows()
{
    QList<PresetRow> rows;
    const auto &presets = DesignFieldCatalogue::presets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        rows << PresetRow{it.key(), it->value(QStringLiteral("frontWheel"))};
    return rows;
}

QList<SavedRow> savedRows(const std::optional<Looks> &looks)
{
    QList<SavedRow> rows;
    if (!looks)
        return rows;
    for (auto it = looks->cbegin(); it != looks->cend(); ++it) {
        const RiderKit::DisplayColor c = it->jerseyDisplayColor();
        rows << SavedRow{it.key(), (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue), it->clubBikeOrDefault().title()};
    }
    // The map's own order compares UTF-16 units, where the surrogate 0xD83D sorts before 0xFF01;
    // comparing code points puts U+1F600 after U+FF01.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SavedRow &a, const SavedRow &b) { return a.name.toUcs4() < b.name.toUcs4(); });
    return rows;
}

// Four looks give 140; five would give 175 and are held at 146.
int listHeight(qsizetype count) { return int(std::min<qsizetype>(35 * count, 146)); }

QString trimmedName(const QString &name) { return name.trimmed(); }

QString saveLabel(const QString &name, const std::optional<Looks> &looks)
{
    return looks && looks->contains(trimmedName(name)) ? QStringLiteral("Replace") : QStringLiteral("Keep draft");
}

bool canSave(const QString &name)
{
    const int n = characterCount(trimmedName(name));
    return n >= 1 && n <= maxNameLength;
}

std::optional<RiderKit> loadPreset(const QString &name, const RiderKit &draft)
{
    const auto result = DesignFieldCatalogue::applyDesign(DesignFieldCatalogue::presets().value(name), draft);
    if (const auto *kit = std::get_if<RiderKit>(&result))
        return *kit;
    return std::nullopt;
}

Looks withLook(const std::optional<Looks> &looks, const QString &name, const RiderKit &draft)
{
    Looks out = looks.value_or(Looks{});
    out.insert(trimmedName(name), draft);
    return out;
}

} // namespace pm::lookshelf
