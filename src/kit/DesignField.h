#pragma once

#include "kit/RiderKit.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace pm {

// One editable look field: a design dictionary key with its label, group, kind and allowed
// values. Enumeration fields carry read and write access to a kit; part fields live only in
// the kit's design dictionary under `key` and have neither.
struct DesignField {
    enum class Kind : std::uint8_t { color, choice, text, logo };

    QString key;
    QString label;
    QString group;
    Kind kind = Kind::choice;
    QStringList options;             // choice values, or the preset glyph names of a logo field
    std::uint32_t sample = 0;        // default swatch 0xRRGGBB of a colour field
    QMap<QString, int> levels;       // career level per option; empty when nothing is gated
    std::function<QString(const RiderKit &)> read;          // absent for part fields
    std::function<void(RiderKit &, const QString &)> write; // absent for part fields

    static QString kindKey(Kind kind);                    // "color", "choice", "text", "logo"
    static std::optional<Kind> kindFromKey(QStringView key);
};

} // namespace pm
