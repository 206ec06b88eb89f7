#pragma once

// The rules of the look shelf: the preset looks and the rider's saved looks as listed, the name
// field's save label and state, and what loading and saving do to the draft and the looks.

#include "kit/RiderKit.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm::lookshelf {

inline constexpr int maxNameLength = 30;

using Looks = QMap<QString, RiderKit>;

struct PresetRow {
    QString name;
    QString frontWheel; // the preset's "frontWheel" entry, or ""
};
// The catalogue's presets in ascending order of name.
QList<PresetRow> presetRows();

struct SavedRow {
    QString name;
    std::uint32_t jersey = 0; // the look's jersey colour 0xRRGGBB
    QString frameTitle;       // the club frame's title (terraRace's without one)
};
// The saved looks ordered by the Unicode scalar values of their names.
QList<SavedRow> savedRows(const std::optional<Looks> &looks);
// The scrolling list's height: 35 per look, at most 146; 0 without looks.
int listHeight(qsizetype count);

QString trimmedName(const QString &name);
// "Replace" when the trimmed name is a saved look's exact name, else "Keep draft".
QString saveLabel(const QString &name, const std::optional<Looks> &looks);
// 1 to 30 characters after trimming.
bool canSave(const QString &name);

// The preset applied to the draft through the catalogue; absent when refused.
std::optional<RiderKit> loadPreset(const QString &name, const RiderKit &draft);
// The looks with the draft stored under the trimmed name.
Looks withLook(const std::optional<Looks> &looks, const QString &name, const RiderKit &draft);

} // namespace pm::lookshelf
