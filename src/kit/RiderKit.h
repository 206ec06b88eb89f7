#pragma once

#include "kit/ClubBike.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <iterator>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pm {

// The rider's look and the bike: jersey, helmet, shorts, socks, skin, build, frame paint and
// livery, wheels, the club frame and a dictionary of finer design choices. A plain value.
struct RiderKit {
    // Option enumerations. Each is keyed by its case name; the declaration order is the order of
    // every list that shows the cases.
    enum class Finish : std::uint8_t { ember, mint, cobalt, ink, pearl, lime, raspberry, violet, crimson, glacier, lemon, gold };
    enum class Pattern : std::uint8_t { ascent, solid, sash, signal, checkers, summit };
    enum class Shell : std::uint8_t { vented, mono, stripe, split, aero };
    enum class Frame : std::uint8_t { road, classic, aero, blade, chrono };
    enum class Wheels : std::uint8_t { light, deep, tri, disc };
    enum class Skin : std::uint8_t { fair, sand, tan, bronze, umber, deep };
    enum class Build : std::uint8_t { lean, regular, broad };

    // Design dictionary: design field keys to string values.
    using Design = QMap<QString, QString>;

    // The default kit.
    Finish jersey = Finish::ember;
    Pattern pattern = Pattern::ascent;
    Finish helmet = Finish::ember;
    Shell shell = Shell::vented;
    Finish frame = Finish::mint;
    Frame bike = Frame::road;
    Wheels wheels = Wheels::light;
    Skin skin = Skin::tan;
    Build build = Build::regular;
    Finish shorts = Finish::ink;
    Finish socks = Finish::pearl;
    std::optional<Design> design;
    std::optional<ClubBike> clubBike = ClubBike::terraRace; // absent reads as terraRace
    std::optional<bool> factoryPaint = true;                // absent reads as false
    std::optional<bool> factoryWheels = true;               // absent reads as false

    // All fifteen fields equal; absent differs from empty and from false.
    friend bool operator==(const RiderKit &, const RiderKit &) = default;

    // The club frame the scene, the bike model and the catalogue use (absent = terraRace).
    ClubBike clubBikeOrDefault() const { return clubBike.value_or(ClubBike::terraRace); }

    // JSON form: the field names as keys. Decoding refuses a missing option key, an option
    // value that is not exactly one of its keys, a `clubBike` naming no frame and any field of
    // the wrong JSON type; `design`, `clubBike`, `factoryPaint`, `factoryWheels` may be missing
    // or null (absent). Unknown keys are ignored.
    QJsonObject toJson() const;
    static std::optional<RiderKit> fromJson(const QJsonValue &value);
    static std::optional<RiderKit> fromJson(const QJsonObject &object);

    // Choosing a club frame: drops every bike part key from the design (an emptied design
    // becomes absent), sets the frame, paint mint, livery road, wheels light and both factory
    // flags.
    void chooseClubBike(ClubBike frame);

    // Colours 0xRRGGBB.
    std::uint32_t frameColorRGB(std::optional<Finish> overrideFinish = std::nullopt) const;
    std::uint32_t jerseyColorRGB() const;

    struct DisplayColor {
        double red = 0, green = 0, blue = 0, opacity = 1;
        friend bool operator==(const DisplayColor &, const DisplayColor &) = default;
    };
    DisplayColor jerseyDisplayColor() const;
    static DisplayColor displayColor(std::uint32_t rgb);

    // The custom colour rule: the entry under `key` must be exactly 7 UTF-8 bytes, "#" then a
    // base-16 number of 32 bits (an optional sign, then hex digits of either case).
    static std::optional<std::uint32_t> customColor(QStringView key, const std::optional<Design> &design);
    static std::optional<std::uint32_t> customColor(QStringView key, const Design &design);
    static std::optional<std::uint32_t> parseCustomColor(const QString &value);

    static std::uint32_t finishRGB(Finish finish);

    // The livery's display name ("Stock", "Bands", "Dip", "Blade", "Race").
    static QString liveryName(Frame livery);

    // Level gates. The unlock level of one option case, the level a whole kit needs (the
    // highest of its eleven options) and the display items a level unlocks.
    static int unlockLevel(Finish v);
    static int unlockLevel(Pattern v);
    static int unlockLevel(Shell v);
    static int unlockLevel(Frame v);
    static int unlockLevel(Wheels v);
    static int unlockLevel(Skin v);
    static int unlockLevel(Build v);
    int requiredLevel() const;
    static QStringList unlocks(int atLevel);

    // The design keys of the bike section's part fields (54 keys, `frameColor` … `guards`);
    // the keys that choosing a club frame removes.
    static const QStringList &bikePartKeys();
};

// Keys and case lists of the option enumerations (the marker interface `KitOption`).
template <class E> struct KitOption;

#define PM_KIT_OPTION(E, ...)                                                                     \
    template <> struct KitOption<E> {                                                             \
        static constexpr std::string_view keys[] = {__VA_ARGS__};                                \
        static constexpr int count = int(std::size(keys));                                       \
    };

PM_KIT_OPTION(RiderKit::Finish, "ember", "mint", "cobalt", "ink", "pearl", "lime", "raspberry", "violet", "crimson", "glacier", "lemon", "gold")
PM_KIT_OPTION(RiderKit::Pattern, "ascent", "solid", "sash", "signal", "checkers", "summit")
PM_KIT_OPTION(RiderKit::Shell, "vented", "mono", "stripe", "split", "aero")
PM_KIT_OPTION(RiderKit::Frame, "road", "classic", "aero", "blade", "chrono")
PM_KIT_OPTION(RiderKit::Wheels, "light", "deep", "tri", "disc")
PM_KIT_OPTION(RiderKit::Skin, "fair", "sand", "tan", "bronze", "umber", "deep")
PM_KIT_OPTION(RiderKit::Build, "lean", "regular", "broad")
#undef PM_KIT_OPTION

// The key of an option case ("ember").
template <class E> QString kitOptionKey(E value)
{
    const std::string_view k = KitOption<E>::keys[int(value)];
    return QString::fromLatin1(k.data(), qsizetype(k.size()));
}

// The case of a key, or absent when the text is not exactly one of the keys (case-sensitive).
template <class E> std::optional<E> kitOptionFromKey(QStringView key)
{
    for (int i = 0; i < KitOption<E>::count; ++i) {
        const std::string_view k = KitOption<E>::keys[i];
        if (key == QLatin1StringView(k.data(), qsizetype(k.size())))
            return E(i);
    }
    return std::nullopt;
}

// Every case in declaration order.
template <class E> const std::array<E, KitOption<E>::count> &kitOptionCases()
{
    static const std::array<E, KitOption<E>::count> cases = [] {
        std::array<E, KitOption<E>::count> a{};
        for (int i = 0; i < KitOption<E>::count; ++i)
            a[i] = E(i);
        return a;
    }();
    return cases;
}

} // namespace pm
