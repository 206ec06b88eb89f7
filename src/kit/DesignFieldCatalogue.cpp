/*
 * Builds the tables of editable look fields and uses them to check design dictionaries, apply them
 * to a copy of a kit, read a kit back as a dictionary and describe the fields as JSON. Fields with
 * read and write functions reach members of the kit; the others are stored in its optional design
 * dictionary. The tables build on one another at first use: the section lists feed all(), which
 * feeds the index that applyDesign looks keys up in. applyDesign passes each value through
 * validate before storing it, so write functions get an accepted or an empty string from it.
 */
#include "kit/DesignFieldCatalogue.h"

#include "base/TextRules.h"
#include "kit/BikeParts.h"
#include "kit/KitDecal.h"
#include "kit/RiderDesignFields.h"

#include <QChar>
#include <QJsonObject>

namespace pm {

namespace {

constexpr qsizetype colorBytes = 7;
// Equals 18 code points at four bytes each, the longest UTF-8 form.
constexpr qsizetype maxTextBytes = 72;
constexpr int maxTextCharacters = 18;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isValidColor(const QString &value)
{
    // Counting bytes leaves no room for non-ASCII characters, whose UTF-8 bytes also fail
    // isHexDigit. The size test comes first so that bytes[0] exists; "#FFF" fails it with four
    // bytes.
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() != colorBytes || bytes[0] != '#')
        return false;
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (!isHexDigit(bytes[i]))
            return false;
    }
    return true;
}

// The control characters here already fail isValidText by category. U+2028 and U+2029 are
// separators in Unicode, not controls, and are refused only through this test.
bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isValidText(const QString &value)
{
    if (value.toUtf8().size() > maxTextBytes || textrules::characterCount(value) > maxTextCharacters)
        return false;
    // Walks whole code points, so a surrogate pair is judged as one character. Refusing the format
    // category also refuses the zero-width joiner, and with it emoji built from joined parts.
    for (char32_t c : value.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format || isLineBreak(c))
            return false;
    }
    return true;
}

template <class Fields> QList<DesignField> listOf(const Fields &fields)
{
    return QList<DesignField>(fields.begin(), fields.end());
}

QJsonObject describe(const DesignField &field, const QString &section, int level)
{
    QJsonObject record{
        {"key", field.key},
        {"label", field.label},
        {"group", field.group},
        {"section", section},
        {"kind", DesignField::kindKey(field.kind)},
    };
    if (!field.options.isEmpty())
        record.insert("options", QJsonArray::fromStringList(field.options));
    switch (field.kind) {
    case DesignField::Kind::text: record.insert("maxLength", maxTextCharacters); break;
    case DesignField::Kind::color: record.insert("format", "#RRGGBB"); break;
    case DesignField::Kind::logo:
        record.insert("custom", QStringLiteral("mask: + base64 of 32 × 32 bits, top row first, MSB first"));
        break;
    case DesignField::Kind::choice: break;
    }
    // A field with levels gets this entry even when nothing is locked, then as an empty object; a
    // field without levels has no entry. The comparison is strict: at level 5 an option of level 5
    // is open and one of level 8 is listed with its 8.
    if (!field.levels.isEmpty()) {
        QJsonObject locked;
        for (auto it = field.levels.cbegin(); it != field.levels.cend(); ++it) {
            if (it.value() > level)
                locked.insert(it.key(), it.value());
        }
        record.insert("lockedUntilLevel", locked);
    }
    return record;
}

} // namespace

// The text is the same for an unknown key and for a refused value, since applyDesign reports both
// as invalid with the key.
QString DesignError::message() const
{
    return QStringLiteral("Check the field “") + key + QStringLiteral("” against designer_catalog.");
}

// The position of a name is the index into enumerationFields and partFields, so all three must
// keep the same section order.
const QStringList &DesignFieldCatalogue::sectionNames()
{
    static const QStringList names{QStringLiteral("jersey"), QStringLiteral("rider"), QStringLiteral("bike")};
    return names;
}

// The levels stay empty, so catalogDescription reports no locks for club frames.
const DesignField &DesignFieldCatalogue::clubBikeField()
{
    static const DesignField field = [] {
        DesignField f;
        f.key = QStringLiteral("clubBike");
        f.label = QStringLiteral("Club frame");
        f.group = QStringLiteral("Frames");
        f.kind = DesignField::Kind::choice;
        for (ClubBike frame : ClubBike::allCases())
            f.options.append(frame.key());
        f.read = [](const RiderKit &kit) { return kit.clubBikeOrDefault().key(); };
        // An empty value passes validate but matches no frame key, so writing it chooses
        // terraRace.
        f.write = [](RiderKit &kit, const QString &value) {
            kit.chooseClubBike(ClubBike::fromKey(value).value_or(ClubBike::terraRace));
        };
        return f;
    }();
    return field;
}

const DesignFieldCatalogue::Sections &DesignFieldCatalogue::enumerationFields()
{
    // enumerationChoice compares the keys "frame" and "wheels" by text to handle the factory
    // flags, so renaming either here alone would cut that link.
    static const Sections sections = [] {
        using K = RiderKit;
        return Sections{
            QList<DesignField>{
                enumerationChoice(QStringLiteral("jersey"), QStringLiteral("Jersey"), &K::jersey),
                enumerationChoice(QStringLiteral("pattern"), QStringLiteral("Pattern"), &K::pattern),
            },
            QList<DesignField>{
                enumerationChoice(QStringLiteral("skin"), QStringLiteral("Skin tone"), &K::skin),
                enumerationChoice(QStringLiteral("build"), QStringLiteral("Build"), &K::build),
                enumerationChoice(QStringLiteral("helmet"), QStringLiteral("Helmet"), &K::helmet),
                enumerationChoice(QStringLiteral("shell"), QStringLiteral("Shell"), &K::shell),
                enumerationChoice(QStringLiteral("shorts"), QStringLiteral("Shorts"), &K::shorts),
                enumerationChoice(QStringLiteral("socks"), QStringLiteral("Socks"), &K::socks),
            },
            QList<DesignField>{
                clubBikeField(),
                enumerationChoice(QStringLiteral("frame"), QStringLiteral("Frame paint"), &K::frame),
                enumerationChoice(QStringLiteral("bike"), QStringLiteral("Livery"), &K::bike),
                enumerationChoice(QStringLiteral("wheels"), QStringLiteral("Wheelset"), &K::wheels),
            },
        };
    }();
    return sections;
}

const DesignFieldCatalogue::Sections &DesignFieldCatalogue::partFields()
{
    static const Sections sections{
        listOf(RiderDesignFields::kitDesignFields()),
        listOf(RiderDesignFields::riderDesignFields()),
        listOf(bikeDesignFields()),
    };
    return sections;
}

const QList<DesignField> &DesignFieldCatalogue::all()
{
    static const QList<DesignField> fields = [] {
        QList<DesignField> list;
        for (int s = 0; s < sectionCount; ++s)
            list << enumerationFields()[s] << partFields()[s];
        return list;
    }();
    return fields;
}

const QHash<QString, DesignField> &DesignFieldCatalogue::index()
{
    static const QHash<QString, DesignField> byKey = [] {
        QHash<QString, DesignField> map;
        for (const DesignField &field : all()) {
            // QHash::insert replaces an existing entry, so a duplicate key would leave only the
            // later field reachable; the assertion stops that in builds where assertions are on.
            Q_ASSERT_X(!map.contains(field.key), "DesignFieldCatalogue", "duplicate design key");
            map.insert(field.key, field);
        }
        return map;
    }();
    return byKey;
}

// Keys such as "shell", "bike" and "clubBike" have no entry, and looking them up yields an empty
// list. The removal affects what the kit had stored: with "Prism" stored, a dictionary holding
// only "pattern" drops jerseyPattern, while one that also holds jerseyPattern "Pulse" ends with
// "Pulse", because part fields are written later.
const QMap<QString, QStringList> &DesignFieldCatalogue::clearedKeys()
{
    static const QMap<QString, QStringList> keys{
        {QStringLiteral("jersey"), {QStringLiteral("jerseyColor")}},
        {QStringLiteral("pattern"), {QStringLiteral("jerseyPattern")}},
        {QStringLiteral("helmet"), {QStringLiteral("helmetColor")}},
        {QStringLiteral("skin"), {QStringLiteral("skinColor")}},
        {QStringLiteral("build"), {QStringLiteral("physique")}},
        {QStringLiteral("socks"), {QStringLiteral("socksColor")}},
        {QStringLiteral("shorts"), {QStringLiteral("shortsColor")}},
        {QStringLiteral("frame"), {QStringLiteral("frameColor")}},
        {QStringLiteral("wheels"), {QStringLiteral("frontWheel"), QStringLiteral("rearWheel")}},
    };
    return keys;
}

const QMap<QString, RiderKit::Design> &DesignFieldCatalogue::presets()
{
    // One row per key: the values of Apex, Aurora and Sunset.
    struct Row {
        const char *key;
        const char *apex, *aurora, *sunset;
    };
    // Values are not checked here. When a look goes through applyDesign, one value that its field
    // does not accept refuses the whole look.
    static const Row rows[] = {
        {"jerseyColor", "#172436", "#4833A9", "#862644"},
        {"graphicColor", "#FF5B28", "#1FE1CC", "#FF7449"},
        {"accentColor", "#FFEFA8", "#B4FE42", "#FFCF67"},
        {"jerseyPattern", "Prism", "Pulse", "Sunrise"},
        {"sleeveColor", "#FF5B28", "#312366", "#862644"},
        {"cuffColor", "#152030", "#1FE1CC", "#FFCF67"},
        {"cuffStyle", "Twin", "Tricolor", "Plain"},
        {"jerseyLogo", "Peak", "Bolt", "Sun"},
        {"helmetColor", "#FF5B28", "#1FE1CC", "#FFCF67"},
        {"frameColor", "#151A26", "#5837AF", "#FFCF67"},
        {"frameAccent", "#FF5B28", "#22E2C6", "#D83455"},
        {"framePattern", "Dash", "Fade", "Split"},
        {"groupset", "SRAM RED AXS", "Shimano Dura-Ace Di2", "Campagnolo Super Record"},
        {"frontWheel", "Zipp 404", "ENVE SES 4.5", "Campagnolo Bora Ultra"},
        {"rearWheel", "Zipp 858", "ENVE SES 6.7", "Campagnolo Bora Ultra"},
        {"bars", "Aero", "Gravel flare", "Compact"},
        {"frameLogo", "Peak", "Bolt", "Sun"},
        {"logoColor", "#FF5B28", "#B4FE42", "#862644"},
        {"rimDecalColor", "#FFF4E6", "#76FFDE", "#FFE8C5"},
        {"hubColor", "#FF5B28", "#1FE1CC", "#B73349"},
    };
    static const QMap<QString, RiderKit::Design> looks = [] {
        QMap<QString, RiderKit::Design> map;
        for (const Row &row : rows) {
            const QString key = QString::fromLatin1(row.key);
            // operator[] creates the look on the first row and finds it again on later ones,
            // turning the table's columns into one dictionary per look.
            map[QStringLiteral("Apex")].insert(key, QString::fromLatin1(row.apex));
            map[QStringLiteral("Aurora")].insert(key, QString::fromLatin1(row.aurora));
            map[QStringLiteral("Sunset")].insert(key, QString::fromLatin1(row.sunset));
        }
        return map;
    }();
    return looks;
}

// An empty value is accepted for each kind because it means a reset: applyDesign removes a part
// field's entry for it, and an enumeration field falls back to its default.
std::variant<QString, DesignError> DesignFieldCatalogue::validate(const DesignField &field, const QString &value)
{
    if (value.isEmpty())
        return value;
    switch (field.kind) {
    case DesignField::Kind::color:
        // Either letter case is accepted but one is stored: "#ff5b28" becomes "#FF5B28", so equal
        // colours are equal strings.
        if (isValidColor(value))
            return value.toUpper();
        break;
    case DesignField::Kind::choice:
        if (field.options.contains(value))
            return value;
        break;
    case DesignField::Kind::text:
        if (isValidText(value))
            return value;
        break;
    case DesignField::Kind::logo:
        // A logo is either a custom mask that KitDecal can parse or one of the preset glyph names;
        // both are kept as written.
        if (KitDecal::parse(value) || field.options.contains(value))
            return value;
        break;
    }
    return DesignError{DesignError::Kind::invalid, field.key};
}

std::variant<RiderKit, DesignError> DesignFieldCatalogue::applyDesign(const RiderKit::Design &design, const RiderKit &kit)
{
    // All writes go to this copy, so an early return leaves the caller's kit as it was.
    RiderKit copy = kit;
    // Writes one field that has kit access; false (with `error` set) when the value is refused.
    auto writeField = [&copy, &design](const DesignField &field, std::optional<DesignError> &error) {
        // Callers test contains first: value() gives an empty string for a missing key, which
        // would pass validate and reset a field the dictionary never mentioned.
        const auto checked = validate(field, design.value(field.key));
        if (const auto *refused = std::get_if<DesignError>(&checked)) {
            error = *refused;
            return false;
        }
        field.write(copy, std::get<QString>(checked));
        return true;
    };
    std::optional<DesignError> error;

    // The club frame first: choosing it resets paint, wheels and bike parts, which the rest of
    // the dictionary may then set again.
    const DesignField &frame = clubBikeField();
    if (design.contains(frame.key) && !writeField(frame, error))
        return *error;

    for (const QList<DesignField> &section : enumerationFields()) {
        for (const DesignField &field : section) {
            // The club frame was written above; choosing it again here would undo nothing useful
            // and could reset what earlier steps had set.
            if (field.key == frame.key || !design.contains(field.key))
                continue;
            if (!writeField(field, error))
                return *error;
            // Only the kit's stored entries are removed, not those of the incoming dictionary,
            // which the last loop still applies.
            if (copy.design) {
                for (const QString &cleared : clearedKeys().value(field.key))
                    copy.design->remove(cleared);
            }
        }
    }

    // The remaining entries, in the dictionary's (sorted) key order: the first bad key wins.
    for (auto it = design.cbegin(); it != design.cend(); ++it) {
        // Enumeration values have been checked by now, so a bad "jersey" is reported ahead of an
        // unknown key that sorts before it.
        const auto found = index().constFind(it.key());
        if (found == index().cend())
            return DesignError{DesignError::Kind::invalid, it.key()};
        // Fields with a write function already live in the kit's members; storing them here as
        // well would keep a second copy that could go stale.
        if (found->write)
            continue;
        const auto checked = validate(*found, it.value());
        if (const auto *refused = std::get_if<DesignError>(&checked))
            return *refused;
        const QString &value = std::get<QString>(checked);
        if (!value.isEmpty()) {
            if (!copy.design)
                copy.design.emplace();
            copy.design->insert(it.key(), value);
        } else if (copy.design) {
            copy.design->remove(it.key());
        }
    }

    // A kit without part values has no dictionary rather than an empty one, so both forms do not
    // end up comparing as different designs.
    if (copy.design && copy.design->isEmpty())
        copy.design.reset();
    return copy;
}

RiderKit::Design DesignFieldCatalogue::designSnapshot(const RiderKit &kit)
{
    RiderKit::Design snapshot = kit.design.value_or(RiderKit::Design{});
    for (const QList<DesignField> &section : enumerationFields()) {
        for (const DesignField &field : section) {
            // The kit's member wins over an entry of the same key in the dictionary. Factory paint
            // or wheels read as an empty string, which sets the factory flag again when the
            // snapshot is applied.
            if (field.read)
                snapshot.insert(field.key, field.read(kit));
            else
                snapshot.remove(field.key);
        }
    }
    return snapshot;
}

QJsonArray DesignFieldCatalogue::catalogDescription(const std::optional<QString> &section, int level)
{
    QJsonArray records;
    for (int s = 0; s < sectionCount; ++s) {
        const QString &name = sectionNames()[s];
        // A name that matches no section skips all of them and gives an empty array, not an error.
        if (section && *section != name)
            continue;
        // Pointers avoid copying the lists, and stay valid because the tables are static.
        for (const QList<DesignField> *fields : {&enumerationFields()[s], &partFields()[s]}) {
            for (const DesignField &field : *fields)
                records.append(describe(field, name, level));
        }
    }
    return records;
}

} // namespace pm
