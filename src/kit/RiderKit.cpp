/*
 * Reads and writes a rider's kit as JSON, resolves the colours to draw, and works out the level a
 * kit needs. A kit has fixed options, which are required in JSON, and an optional design map of
 * free texts whose valid colours take precedence over the fixed finishes. Reading checks the
 * structure and the option keys but not the design texts; those are parsed at each colour lookup,
 * where an unusable one counts as absent. Several tables are indexed by the numeric value of an
 * enumerator, so they have to change together with the enums.
 */
#include "kit/RiderKit.h"

#include <QJsonValue>

#include <algorithm>

namespace pm {

namespace {

// Indexed by the numeric value of a Finish in finishRGB, so the order has to follow the
// enumerators, and each enumerator needs an entry to keep the index inside the array.
constexpr std::uint32_t kFinishRGB[] = {
    0xFF5322, // ember
    0x4EEDCF, // mint
    0x3175FF, // cobalt
    0x152039, // ink
    0xFFF8EA, // pearl
    0xB5E737, // lime
    0xFF509E, // raspberry
    0x9D68FF, // violet
    0xE82048, // crimson
    0x77DFFF, // glacier
    0xFFEA46, // lemon
    0xFFAE28, // gold
};

// Strict reader for a required option: a missing key, a non-string or an unknown option key
// returns false and leaves out untouched.
template <class E> bool readOption(const QJsonObject &o, const char *name, E &out)
{
    const QJsonValue v = o.value(QLatin1StringView(name));
    if (!v.isString())
        return false;
    const std::optional<E> e = kitOptionFromKey<E>(v.toString());
    if (!e)
        return false;
    out = *e;
    return true;
}

// A missing or null optional boolean is absent; any other non-boolean refuses the kit.
bool readFlag(const QJsonObject &o, const char *name, std::optional<bool> &out)
{
    const QJsonValue v = o.value(QLatin1StringView(name));
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

QString capitalised(QString key)
{
    // Indexing the first character needs a non-empty string.
    if (!key.isEmpty())
        key[0] = key[0].toUpper();
    return key;
}

} // namespace

std::uint32_t RiderKit::finishRGB(Finish finish) { return kFinishRGB[int(finish)]; }

// These display names differ from what capitalising the option key would give, which is why
// unlocks calls this for liveries instead of capitalised.
QString RiderKit::liveryName(Frame livery)
{
    switch (livery) {
    case Frame::road: return QStringLiteral("Stock");
    case Frame::classic: return QStringLiteral("Bands");
    case Frame::aero: return QStringLiteral("Dip");
    case Frame::blade: return QStringLiteral("Blade");
    case Frame::chrono: return QStringLiteral("Race");
    }
    // Reached only for a value outside the enumerators handled above.
    return {};
}

// Counterpart of fromJson. The fixed options are always written, the optional members only when
// set, so an absent member reads back as absent.
QJsonObject RiderKit::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("jersey"), kitOptionKey(jersey));
    o.insert(QStringLiteral("pattern"), kitOptionKey(pattern));
    o.insert(QStringLiteral("helmet"), kitOptionKey(helmet));
    o.insert(QStringLiteral("shell"), kitOptionKey(shell));
    o.insert(QStringLiteral("frame"), kitOptionKey(frame));
    o.insert(QStringLiteral("bike"), kitOptionKey(bike));
    o.insert(QStringLiteral("wheels"), kitOptionKey(wheels));
    o.insert(QStringLiteral("skin"), kitOptionKey(skin));
    o.insert(QStringLiteral("build"), kitOptionKey(build));
    o.insert(QStringLiteral("shorts"), kitOptionKey(shorts));
    o.insert(QStringLiteral("socks"), kitOptionKey(socks));
    // A design that is set but empty is written as an empty object and reads back as set, not as
    // absent.
    if (design) {
        QJsonObject d;
        for (auto it = design->cbegin(); it != design->cend(); ++it)
            d.insert(it.key(), it.value());
        o.insert(QStringLiteral("design"), d);
    }
    if (clubBike)
        o.insert(QStringLiteral("clubBike"), clubBike->key());
    // Tests whether the flag is set, not its value: an explicit false is written too and stays
    // distinct from an absent flag.
    if (factoryPaint)
        o.insert(QStringLiteral("factoryPaint"), *factoryPaint);
    if (factoryWheels)
        o.insert(QStringLiteral("factoryWheels"), *factoryWheels);
    return o;
}

std::optional<RiderKit> RiderKit::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return fromJson(value.toObject());
}

// All or nothing: the kit is filled in a local, and the first unacceptable member makes the whole
// result absent, so a caller never sees a half-read kit.
std::optional<RiderKit> RiderKit::fromJson(const QJsonObject &o)
{
    RiderKit k;
    if (!readOption(o, "jersey", k.jersey) || !readOption(o, "pattern", k.pattern)
        || !readOption(o, "helmet", k.helmet) || !readOption(o, "shell", k.shell)
        || !readOption(o, "frame", k.frame) || !readOption(o, "bike", k.bike)
        || !readOption(o, "wheels", k.wheels) || !readOption(o, "skin", k.skin)
        || !readOption(o, "build", k.build) || !readOption(o, "shorts", k.shorts)
        || !readOption(o, "socks", k.socks))
        return std::nullopt;

    // Absent or null means no design; otherwise it must be an object holding only strings. Keys
    // are not compared with the known fields, so unfamiliar ones are kept and written out again by
    // toJson.
    const QJsonValue d = o.value(QLatin1StringView("design"));
    if (d.isUndefined() || d.isNull()) {
        k.design.reset();
    } else if (d.isObject()) {
        Design design;
        const QJsonObject obj = d.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            design.insert(it.key(), it.value().toString());
        }
        k.design = std::move(design);
    } else {
        return std::nullopt;
    }

    const QJsonValue c = o.value(QLatin1StringView("clubBike"));
    if (c.isUndefined() || c.isNull()) {
        k.clubBike.reset();
    } else {
        if (!c.isString())
            return std::nullopt;
        // An unknown bike key refuses the whole kit instead of quietly dropping the bike.
        k.clubBike = ClubBike::fromKey(c.toString());
        if (!k.clubBike)
            return std::nullopt;
    }

    if (!readFlag(o, "factoryPaint", k.factoryPaint) || !readFlag(o, "factoryWheels", k.factoryWheels))
        return std::nullopt;
    return k;
}

// Switches to a club bike in its factory look. The design loses its bike entries but keeps the
// rider's, such as jerseyColor.
void RiderKit::chooseClubBike(ClubBike newFrame)
{
    // Without this step an old frameColor entry would still win over the factory paint in
    // frameColorRGB. A design left with no entries becomes absent, so toJson omits it.
    if (design) {
        for (const QString &key : bikePartKeys())
            design->remove(key);
        if (design->isEmpty())
            design.reset();
    }
    clubBike = newFrame;
    // While factoryPaint is true, frameColorRGB does not reach this finish; it shows only once
    // that flag is cleared and no custom frame colour is set.
    frame = Finish::mint;
    bike = Frame::road;
    wheels = Wheels::light;
    factoryPaint = true;
    factoryWheels = true;
}

// Precedence runs from a valid custom frameColor to the factory paint, then overrideFinish, then
// the kit's own finish. The override therefore changes nothing while either of the first two
// applies: with frameColor "#112233" the result is 0x112233 whatever is passed. An unset
// factoryPaint counts as false.
std::uint32_t RiderKit::frameColorRGB(std::optional<Finish> overrideFinish) const
{
    if (const auto custom = customColor(u"frameColor", design))
        return *custom;
    if (factoryPaint.value_or(false))
        return ClubBike::stockPaint(clubBike);
    return finishRGB(overrideFinish.value_or(frame));
}

std::uint32_t RiderKit::jerseyColorRGB() const
{
    if (const auto custom = customColor(u"jerseyColor", design))
        return *custom;
    return finishRGB(jersey);
}

// Splits 0xRRGGBB into channels from 0 to 1 with full opacity; bits above the lower 24 are
// ignored. 0xFF5322 gives 1.0, 83/255 (about 0.325) and 34/255 (about 0.133).
RiderKit::DisplayColor RiderKit::displayColor(std::uint32_t rgb)
{
    return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0,
            double(rgb & 0xFF) / 255.0, 1.0};
}

RiderKit::DisplayColor RiderKit::jerseyDisplayColor() const { return displayColor(jerseyColorRGB()); }

std::optional<std::uint32_t> RiderKit::parseCustomColor(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    // The length is counted in UTF-8 bytes, and testing it first makes the fixed index valid.
    // Short forms such as "#FFF" are refused.
    if (bytes.size() != 7 || bytes[0] != '#')
        return std::nullopt;
    // A base-16 number of 32 bits: an optional sign, then at least one hex digit. A minus sign
    // is accepted only before a zero value.
    qsizetype i = 1;
    bool negative = false;
    // A sign takes one of the six places, leaving five digits: "#+1234F" gives 0x1234F, "#-00000"
    // gives 0.
    if (bytes[i] == '+' || bytes[i] == '-') {
        negative = bytes[i] == '-';
        ++i;
    }
    std::uint32_t v = 0;
    for (; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + std::uint32_t(digit); // at most six digits: cannot overflow
    }
    if (negative && v != 0)
        return std::nullopt;
    return v;
}

// A missing key and a malformed colour give the same absent result, so callers fall back to a
// finish in both cases.
std::optional<std::uint32_t> RiderKit::customColor(QStringView key, const Design &design)
{
    const auto it = design.constFind(key.toString());
    if (it == design.cend())
        return std::nullopt;
    return parseCustomColor(it.value());
}

std::optional<std::uint32_t> RiderKit::customColor(QStringView key, const std::optional<Design> &design)
{
    if (!design)
        return std::nullopt;
    return customColor(key, *design);
}

// Level gates ----------------------------------------------------------------------------

int RiderKit::unlockLevel(Finish v)
{
    const int i = int(v);
    // The first five finishes are open from level 1, then one follows every three levels: value 5
    // at level 2, value 6 at 5, value 11 at 20.
    return i < 5 ? 1 : 3 * (i - 5) + 2;
}

// The table is indexed by the enumerator's value, as in the overloads for Shell, Frame and Wheels
// below, so a new enumerator needs an entry at its own position.
int RiderKit::unlockLevel(Pattern v)
{
    static constexpr int levels[] = {1, 1, 3, 6, 12, 18};
    return levels[int(v)];
}

int RiderKit::unlockLevel(Shell v)
{
    static constexpr int levels[] = {1, 1, 4, 9, 15};
    return levels[int(v)];
}

int RiderKit::unlockLevel(Frame v)
{
    static constexpr int levels[] = {1, 1, 7, 13, 19};
    return levels[int(v)];
}

int RiderKit::unlockLevel(Wheels v)
{
    static constexpr int levels[] = {1, 1, 10, 16};
    return levels[int(v)];
}

// Skin and build are open from the start, so they never raise requiredLevel, and unlocks does not
// list them.
int RiderKit::unlockLevel(Skin) { return 1; }
int RiderKit::unlockLevel(Build) { return 1; }

// The most demanding fixed option decides: wheels of value 3 need level 16 even if everything else
// is open at level 1. The design map, the club bike and the factory flags do not count.
int RiderKit::requiredLevel() const
{
    return std::max({unlockLevel(pattern), unlockLevel(shell), unlockLevel(bike),
                     unlockLevel(wheels), unlockLevel(jersey), unlockLevel(helmet),
                     unlockLevel(frame), unlockLevel(shorts), unlockLevel(socks),
                     unlockLevel(skin), unlockLevel(build)});
}

// Lists what opens exactly at this level, not everything open by then. The finish formula and the
// level tables interleave: from 2 to 20 each level matches one entry, for example a finish at 8, a
// shell at 9 and wheels at 10. Level 1 lists the starting options of all five kinds.
QStringList RiderKit::unlocks(int level)
{
    QStringList out;
    for (Finish f : kitOptionCases<Finish>())
        if (unlockLevel(f) == level)
            out << capitalised(kitOptionKey(f)) + QStringLiteral(" color");
    for (Pattern p : kitOptionCases<Pattern>())
        if (unlockLevel(p) == level)
            out << capitalised(kitOptionKey(p)) + QStringLiteral(" jersey");
    for (Shell s : kitOptionCases<Shell>())
        if (unlockLevel(s) == level)
            out << capitalised(kitOptionKey(s)) + QStringLiteral(" helmet");
    for (Frame f : kitOptionCases<Frame>())
        if (unlockLevel(f) == level)
            out << liveryName(f) + QStringLiteral(" livery");
    for (Wheels w : kitOptionCases<Wheels>())
        if (unlockLevel(w) == level)
            out << capitalised(kitOptionKey(w)) + QStringLiteral(" wheels");
    return out;
}

// The design keys that belong to the bike and not to the rider; chooseClubBike removes exactly
// these. A bike key left out of this list would carry over from the old bike to the new one, and a
// rider key added to it would be lost at each change of bike.
const QStringList &RiderKit::bikePartKeys()
{
    static const QStringList keys = {
        QStringLiteral("frameColor"),    QStringLiteral("framePattern"),  QStringLiteral("frameAccent"),
        QStringLiteral("fork"),          QStringLiteral("forkColor"),     QStringLiteral("seatpost"),
        QStringLiteral("postColor"),     QStringLiteral("frameName"),     QStringLiteral("decalStyle"),
        QStringLiteral("decalColor"),    QStringLiteral("frameLogo"),     QStringLiteral("logoColor"),
        QStringLiteral("topTubeName"),   QStringLiteral("topTubeColor"),  QStringLiteral("frontWheel"),
        QStringLiteral("rearWheel"),     QStringLiteral("rimName"),       QStringLiteral("rimColor"),
        QStringLiteral("rimDecalColor"), QStringLiteral("rimGraphics"),   QStringLiteral("tyres"),
        QStringLiteral("sidewallColor"), QStringLiteral("spokes"),        QStringLiteral("spokeColor"),
        QStringLiteral("hubs"),          QStringLiteral("hubColor"),      QStringLiteral("valveColor"),
        QStringLiteral("groupset"),      QStringLiteral("crankset"),      QStringLiteral("derailleur"),
        QStringLiteral("cassette"),      QStringLiteral("cassetteColor"), QStringLiteral("crankColor"),
        QStringLiteral("chainColor"),    QStringLiteral("brakes"),        QStringLiteral("brakeColor"),
        QStringLiteral("pedals"),        QStringLiteral("pedalColor"),    QStringLiteral("bars"),
        QStringLiteral("stem"),          QStringLiteral("stemColor"),     QStringLiteral("tape"),
        QStringLiteral("hoodColor"),     QStringLiteral("leverColor"),    QStringLiteral("tapeColor"),
        QStringLiteral("saddle"),        QStringLiteral("saddleColor"),   QStringLiteral("computer"),
        QStringLiteral("bottles"),       QStringLiteral("bottleColor"),   QStringLiteral("bag"),
        QStringLiteral("bagColor"),      QStringLiteral("lights"),        QStringLiteral("guards"),
    };
    return keys;
}

} // namespace pm
