#pragma once

#include "kit/DesignField.h"
#include "kit/RiderKit.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace pm {

// A design dictionary entry the catalogue refuses; carries the key of the offending field.
struct DesignError {
    enum class Kind : std::uint8_t { invalid };
    Kind kind = Kind::invalid;
    QString key;

    // "Check the field “<key>” against designer_catalog."
    QString message() const;

    friend bool operator==(const DesignError &, const DesignError &) = default;
};

// The design field catalogue: every editable look field of the jersey, rider and bike sections
// (enumeration fields with access to the kit, then the part fields that live only in the kit's
// design dictionary), the three preset looks, and the operations on design dictionaries.
// Every collection is built once on first use and never changes afterwards. A value table
// beside the kit: the garage's editors, the coach's designer tools, the hub audition and the
// design sent to the game server all read it.
struct DesignFieldCatalogue {
    static constexpr int sectionCount = 3;
    using Sections = std::array<QList<DesignField>, sectionCount>;

    // "jersey", "rider", "bike": the order of every per-section list.
    static const QStringList &sectionNames();
    // Per section, the enumeration fields (the club frame first in the bike section).
    static const Sections &enumerationFields();
    // Per section, the part fields: jersey 24, rider 28, bike 54.
    static const Sections &partFields();
    // For each section its enumeration fields followed by its part fields (118 fields).
    static const QList<DesignField> &all();
    // Key to field over `all`.
    static const QHash<QString, DesignField> &index();
    // For an enumeration key, the design keys that writing it through a dictionary removes.
    static const QMap<QString, QStringList> &clearedKeys();
    // The three preset looks by name; each holds part fields only.
    static const QMap<QString, RiderKit::Design> &presets();
    // The club-frame field alone.
    static const DesignField &clubBikeField();

    // An enumeration field over one option property of the kit. `read` gives "" for `frame` and
    // `wheels` while the kit shows factory paint or wheels; `write` takes the case of that key,
    // else the default kit's value, and sets the factory flag of `frame`/`wheels` exactly when
    // the value is empty.
    template <class E>
    static DesignField enumerationChoice(const QString &key, const QString &label, E RiderKit::*property);

    // The normalised value (colours upper-cased), or `invalid` with the field's key.
    static std::variant<QString, DesignError> validate(const DesignField &field, const QString &value);
    // A new kit with the dictionary applied: the club frame first, then the enumeration fields in
    // catalogue order (each followed by its cleared keys), then the remaining entries in key
    // order (the dictionary's own order). The first refusal abandons the whole copy.
    static std::variant<RiderKit, DesignError> applyDesign(const RiderKit::Design &design, const RiderKit &kit);
    // The kit's design dictionary with every enumeration field's current value added.
    static RiderKit::Design designSnapshot(const RiderKit &kit);
    // One record per field of the named section (every section when none), for the design tools.
    static QJsonArray catalogDescription(const std::optional<QString> &section, int level);
};

template <class E>
DesignField DesignFieldCatalogue::enumerationChoice(const QString &key, const QString &label, E RiderKit::*property)
{
    DesignField field;
    field.key = key;
    field.label = label;
    field.group = QStringLiteral("Originals");
    field.kind = DesignField::Kind::choice;
    for (E value : kitOptionCases<E>()) {
        field.options.append(kitOptionKey(value));
        field.levels.insert(kitOptionKey(value), RiderKit::unlockLevel(value));
    }
    const bool isFrame = key == QLatin1StringView("frame");
    const bool isWheels = key == QLatin1StringView("wheels");
    field.read = [property, isFrame, isWheels](const RiderKit &kit) {
        if ((isFrame && kit.factoryPaint.value_or(false)) || (isWheels && kit.factoryWheels.value_or(false)))
            return QString();
        return kitOptionKey(kit.*property);
    };
    field.write = [property, isFrame, isWheels](RiderKit &kit, const QString &value) {
        kit.*property = kitOptionFromKey<E>(value).value_or(RiderKit{}.*property);
        if (isFrame)
            kit.factoryPaint = value.isEmpty();
        if (isWheels)
            kit.factoryWheels = value.isEmpty();
    };
    return field;
}

} // namespace pm
