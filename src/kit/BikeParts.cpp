/*
 * Lists what can be chosen on a bike and turns the strings stored in a design back into catalogue
 * rows. makeFields() fills the wheel, tyre and groupset options from the catalogues' own names,
 * and the forDesign() functions compare stored text with those same names. A row's name is
 * therefore also its stored key: renaming a row leaves designs saved with the old name without a
 * match. The tables are built on first use and shared read-only from then on.
 */
#include "kit/BikeParts.h"

namespace pm {

namespace {

using K = DesignField::Kind;

// The key and group are read as Latin-1 and the label as UTF-8, so only the label may hold
// characters outside Latin-1.
DesignField color(const char *key, const char *group, const char *label, std::uint32_t sample)
{
    DesignField f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromUtf8(label);
    f.group = QString::fromLatin1(group);
    f.kind = K::color;
    f.sample = sample;
    return f;
}

// Also builds the text and logo fields, through `kind`; a text field passes an empty option list.
// The options come in by value and are moved into the field, so a list the caller still needs,
// such as the shared groupset names, stays intact.
DesignField choice(const char *key, const char *group, const char *label, QStringList options, K kind = K::choice)
{
    DesignField f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromUtf8(label);
    f.group = QString::fromLatin1(group);
    f.kind = kind;
    f.options = std::move(options);
    return f;
}

// Names come in catalogue order. Of the 26 rows two are discs, so the result has 24 names without
// them and 26 with them.
QStringList rimNames(bool includeDiscs)
{
    QStringList names;
    for (const BikeRim &rim : BikeRim::catalogue()) {
        if (includeDiscs || !rim.disc)
            names.append(rim.name);
    }
    return names;
}

QStringList tyreNames()
{
    QStringList names;
    for (const BikeTyre &tyre : BikeTyre::catalogue())
        names.append(tyre.name);
    return names;
}

// These names are the stored values as well as the visible options, so they are passed on
// unaltered for BikeGroupset::forDesign() to find again.
QStringList groupsetNames()
{
    QStringList names;
    for (const BikeGroupset &g : BikeGroupset::catalogue())
        names.append(g.name);
    return names;
}

// The list order is the order in which bikeDesignFields() hands the fields out. Fields of one
// group stand together, so a new field belongs beside its group, and its key must be unique
// because the design dictionary holds one value per key.
QList<DesignField> makeFields()
{
    // Gathered once for three fields. The crankset and derailleur offer the same names as the
    // groupset because BikeGroupset::forDesign() searches one catalogue for whichever key it is
    // given.
    const QStringList groupsets = groupsetNames();
    // The front wheel's options leave out the discs, while the rear wheel's include them. This
    // limits only what is offered: BikeRim::forDesign() would still resolve a disc stored under
    // "frontWheel". The number given with a colour field is its sample, not a value written to the
    // design.
    return {
        color("frameColor", "Frame", "Frame paint", 0x8246BF),
        choice("framePattern", "Frame", "Livery", {"Solid", "Split", "Fade", "Stripes", "Dash", "Rings"}),
        color("frameAccent", "Frame", "Accent", 0xFF6441),
        choice("fork", "Frame", "Fork", {"Aero blade", "Tapered", "Curved steel", "Suspension"}),
        color("forkColor", "Frame", "Fork paint", 0x252C39),
        choice("seatpost", "Frame", "Seatpost", {"Round", "Aero", "Dropper", "Suspension"}),
        color("postColor", "Frame", "Post finish", 0x252C39),
        choice("frameName", "Decals", "Down tube", {}, K::text),
        choice("decalStyle", "Decals", "Type style", {"Bold", "Italic", "Compact", "Blank"}),
        color("decalColor", "Decals", "Lettering", 0xFFF9E9),
        choice("frameLogo", "Decals", "Head badge",
               {"Bolt", "Peak", "Sun", "Wings", "Chain", "Chevron", "Diamond", "Cross"}, K::logo),
        color("logoColor", "Decals", "Badge", 0xFFC234),
        choice("topTubeName", "Decals", "Top tube", {}, K::text),
        color("topTubeColor", "Decals", "Top text", 0xFFF9E9),
        choice("frontWheel", "Wheels", "Front wheel", rimNames(false)),
        choice("rearWheel", "Wheels", "Rear wheel", rimNames(true)),
        choice("rimName", "Wheels", "Rim wordmark", {}, K::text),
        color("rimColor", "Wheels", "Rims", 0x202838),
        color("rimDecalColor", "Wheels", "Wheel logos", 0xFFF9E9),
        choice("rimGraphics", "Wheels", "Graphics", {"Bold", "Stealth", "Twin rings", "Blank"}),
        choice("tyres", "Wheels", "Tyres", tyreNames()),
        color("sidewallColor", "Wheels", "Sidewalls", 0xD8AD6B),
        choice("spokes", "Hubs", "Spokes", {"Classic 32", "Aero", "Radial 18", "Paired 24", "Carbon 16"}),
        color("spokeColor", "Hubs", "Spoke finish", 0x65727C),
        choice("hubs", "Hubs", "Hubs", {"Chris King", "DT Swiss 240", "Hope Pro 5", "Onyx Vesper", "Phil Wood"}),
        color("hubColor", "Hubs", "Hub shells", 0xDE4638),
        color("valveColor", "Hubs", "Valves", 0xFFC234),
        choice("groupset", "Drive", "Groupset", groupsets),
        choice("crankset", "Drive", "Crankset", groupsets),
        choice("derailleur", "Drive", "Rear derailleur", groupsets),
        choice("cassette", "Drive", "Cassette",
               {QStringLiteral("11s · 11–30"), QStringLiteral("12s · 11–34"), QStringLiteral("12s · 10–44"),
                QStringLiteral("13s · 10–46")}),
        color("cassetteColor", "Drive", "Sprockets", 0x8496A6),
        color("crankColor", "Drive", "Cranks", 0x202838),
        color("chainColor", "Drive", "Chain", 0xCFAF54),
        choice("brakes", "Drive", "Brakes", {"Disc 140", "Disc 160", "Disc 180", "Rim caliper", "V-brake"}),
        color("brakeColor", "Drive", "Calipers", 0xD03229),
        choice("pedals", "Drive", "Pedals",
               {"Look Keo", "Shimano SPD-SL", "Shimano SPD", "Wahoo Speedplay", "Race Face Chester"}),
        color("pedalColor", "Drive", "Pedal bodies", 0xFF6532),
        choice("bars", "Cockpit", "Handlebar", {"Compact", "Aero", "Gravel flare", "Track", "Bullhorn", "Flat"}),
        choice("stem", "Cockpit", "Stem", {"Integrated", "Classic quill", "Forged", "Adjustable"}),
        color("stemColor", "Cockpit", "Bar and stem", 0x252C39),
        choice("tape", "Cockpit", "Wrap", {"Smooth", "Chevron", "Spiral", "Two tone"}),
        color("hoodColor", "Cockpit", "Hoods", 0x12161F),
        color("leverColor", "Cockpit", "Levers", 0x252C39),
        color("tapeColor", "Cockpit", "Bar tape", 0x12161F),
        choice("saddle", "Cockpit", "Saddle",
               {"Fizik Argo", "Selle Italia SLR", "Specialized Power", "Brooks B17", "Prologo Dimension"}),
        color("saddleColor", "Cockpit", "Saddle cover", 0x181B24),
        choice("computer", "Gear", "Computer", {"Garmin Edge", "Wahoo ELEMNT", "Hammerhead Karoo", "None"}),
        choice("bottles", "Gear", "Bottle cages", {"Single", "Double", "Empty", "None"}),
        color("bottleColor", "Gear", "Bottles", 0x4EEDCF),
        choice("bag", "Gear", "Luggage", {"Saddle roll", "Frame bag", "Bar bag", "Panniers", "None"}),
        color("bagColor", "Gear", "Bag fabric", 0x374555),
        choice("lights", "Gear", "Lights", {"Front", "Rear", "Front and rear", "None"}),
        choice("guards", "Gear", "Mudguards", {"Full", "Clip-on", "None"}),
    };
}

// No design, an empty design and a missing key all give nullopt. A key that is present with an
// empty string gives that string, which the callers then treat as a name to search for.
std::optional<QString> lookup(const std::optional<DesignDictionary> &design, const QString &key)
{
    if (!design || design->isEmpty())
        return std::nullopt;
    // constFind() tells a missing key from one with an empty value, which value() would merge into
    // the same empty string. BikeGroupset::forDesign() depends on that difference for its
    // fallback.
    const auto it = design->constFind(key);
    if (it == design->constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

const QList<DesignField> &bikeDesignFields()
{
    // Built by the first caller, and C++ guarantees that this happens once even when several
    // threads arrive together. The catalogues it reads are function statics too, so they are ready
    // when needed, whatever order the source files are initialised in. The reference stays valid
    // until static objects are destroyed at exit.
    static const QList<DesignField> fields = makeFields();
    return fields;
}

const QList<BikeRim> &BikeRim::catalogue()
{
    // The values fill the members in the order they are declared: name, word, front, rear, width,
    // scallop, blades, disc, marks, slant, tint. Moving a member can shift the columns and still
    // compile, since several neighbours share a type. Depths and widths are in metres, so a row
    // with 0.060f and 0.090f is 60 mm deep in front and 90 mm at the rear. Names must be unique,
    // as the search stops at the first match.
    static const QList<BikeRim> rows = {
        {"Zipp 303", "ZIPP", 0.040f, 0.040f, 0.015f, 0, 0, false, 3, 0.18f, 0x202735},
        {"Zipp 404", "ZIPP", 0.058f, 0.058f, 0.0145f, 0, 0, false, 3, 0.18f, 0x202735},
        {"Zipp 858", "ZIPP", 0.082f, 0.085f, 0.0155f, 0.008f, 0, false, 3, 0.18f, 0x202735},
        {"Zipp Super-9", "ZIPP", 0.074f, 0.074f, 0.014f, 0, 0, true, 3, 0.18f, 0x202735},
        {"ENVE SES 3.4", "ENVE", 0.039f, 0.043f, 0.016f, 0, 0, false, 4, 0, 0x202735},
        {"ENVE SES 4.5", "ENVE", 0.050f, 0.056f, 0.016f, 0, 0, false, 3, 0, 0x202735},
        {"ENVE SES 6.7", "ENVE", 0.060f, 0.067f, 0.015f, 0, 0, false, 3, 0, 0x202735},
        {"Roval Rapide CLX II", "ROVAL", 0.051f, 0.060f, 0.016f, 0, 0, false, 3, 0.23f, 0x202735},
        {"Roval Alpinist", "ROVAL", 0.034f, 0.035f, 0.0135f, 0, 0, false, 4, 0.23f, 0x202735},
        {"DT Swiss ARC 1100", "DT SWISS", 0.062f, 0.080f, 0.0135f, 0, 0, false, 2, 0.16f, 0x202735},
        {"DT Swiss ERC 1400", "DT SWISS", 0.045f, 0.045f, 0.0145f, 0, 0, false, 2, 0.16f, 0x202735},
        {"Campagnolo Bora Ultra", "CAMPAGNOLO", 0.055f, 0.055f, 0.014f, 0, 0, false, 2, 0.22f, 0x202735},
        {"Campagnolo Shamal", "SHAMAL", 0.035f, 0.040f, 0.015f, 0, 0, false, 3, 0.18f, 0x202735},
        {"HED Jet", "HED", 0.060f, 0.090f, 0.0135f, 0, 0, false, 3, 0.16f, 0x202735},
        {"HED H3", "HED", 0.055f, 0.055f, 0.0135f, 0, 3, false, 3, 0.16f, 0x202735},
        {"HED Jet Disc", "HED", 0.077f, 0.077f, 0.014f, 0, 0, true, 3, 0.16f, 0x202735},
        {"Shimano Dura-Ace C50", "DURA-ACE", 0.050f, 0.050f, 0.014f, 0, 0, false, 2, 0.18f, 0x202735},
        {"Vision Metron 60", "VISION", 0.060f, 0.060f, 0.0155f, 0, 0, false, 3, 0.24f, 0x202735},
        {"Mavic Cosmic", "MAVIC", 0.045f, 0.045f, 0.013f, 0, 0, false, 3, 0.12f, 0x202735},
        {"Mavic Ellipse", "MAVIC", 0.030f, 0.030f, 0.012f, 0, 0, false, 4, 0, 0x9CA5AF},
        {"Lightweight Meilenstein", "LIGHTWEIGHT", 0.048f, 0.048f, 0.0125f, 0, 0, false, 2, 0.23f, 0x202735},
        {"Cadex Aero", "CADEX", 0.065f, 0.065f, 0.014f, 0, 0, false, 3, 0.23f, 0x202735},
        {"FFWD Five", "FFWD", 0.060f, 0.060f, 0.0145f, 0, 5, false, 5, 0.19f, 0x202735},
        {"Princeton Wake", "PRINCETON", 0.058f, 0.064f, 0.015f, 0.011f, 0, false, 2, 0.15f, 0x202735},
        {"Reserve 52/63", "RESERVE", 0.052f, 0.063f, 0.0165f, 0, 0, false, 2, 0, 0x202735},
        {"Hunt 48", "HUNT", 0.048f, 0.048f, 0.015f, 0, 0, false, 4, 0.13f, 0x202735},
    };
    return rows;
}

const QList<BikeTyre> &BikeTyre::catalogue()
{
    // The columns are name, word, width, wall, logo and knobby, so 0.028f is a 28 mm tyre. Two
    // rows share the same word, so only the name identifies a row. The knobby flag is set by hand
    // and not derived from the width, although in these rows it goes with 38 mm and above.
    static const QList<BikeTyre> rows = {
        {"Continental GP 5000", "CONTINENTAL", 0.028f, 0x262933, 0xFFBB39, false},
        {"Vittoria Corsa", "VITTORIA", 0.030f, 0xE3BD81, 0x181C25, false},
        {"Pirelli P Zero", "PIRELLI", 0.026f, 0x191D24, 0xFFDA28, false},
        {"Schwalbe Pro One", "SCHWALBE", 0.032f, 0xC08958, 0x191D24, false},
        {"Michelin Power", "MICHELIN", 0.028f, 0x243546, 0xFFF6D9, false},
        {"Specialized Turbo", "TURBO", 0.030f, 0x232433, 0xF3513A, false},
        {"Panaracer GravelKing", "GRAVELKING", 0.038f, 0xCE8551, 0x171719, true},
        {"Schwalbe G-One", "SCHWALBE", 0.042f, 0x37302E, 0xFFDD94, true},
        {"WTB Riddler", "WTB", 0.045f, 0xC58A63, 0x1E1B23, true},
        {"Maxxis Rambler", "MAXXIS", 0.047f, 0x26212C, 0xFF9A28, true},
    };
    return rows;
}

const QList<BikeGroupset> &BikeGroupset::catalogue()
{
    // The columns are name, word, arms, cogs, color, spider, wide and single. The two colours sit
    // side by side with the same type, as do the two counts and the two flags, so a swapped pair
    // compiles without complaint. The first row reads as 4 arms, 12 cogs, wide and not single; no
    // row sets both flags.
    static const QList<BikeGroupset> rows = {
        {"Shimano Dura-Ace Di2", "DURA-ACE", 4, 12, 0x151B26, 0x233145, true, false},
        {"Shimano Ultegra Di2", "ULTEGRA", 4, 12, 0x405169, 0x637084, true, false},
        {"Shimano 105", "105", 4, 11, 0x202631, 0x434D5B, false, false},
        {"Shimano GRX", "GRX", 4, 12, 0x2D353B, 0x141D2A, false, true},
        {"SRAM RED AXS", "RED", 8, 12, 0x303B4F, 0xBBC5C6, true, false},
        {"SRAM Force AXS", "FORCE", 8, 12, 0x342D4C, 0x7D84A7, false, false},
        {"SRAM Rival AXS", "RIVAL", 8, 12, 0x202635, 0x323D48, false, false},
        {"SRAM XPLR", "XPLR", 8, 13, 0x2E333F, 0xB7C0C6, false, true},
        {"Campagnolo Super Record", "SUPER RECORD", 4, 13, 0x141D2D, 0x68585E, false, false},
        {"Campagnolo Record", "RECORD", 5, 12, 0x1C2530, 0x696B7C, false, false},
        {"Campagnolo Ekar", "EKAR", 4, 13, 0x36404E, 0x202934, false, true},
        {"FSA K-Force", "K-FORCE", 5, 11, 0x292C3B, 0xBB3846, true, false},
        {"Sugino 75", "SUGINO", 5, 10, 0xC1CCCF, 0xDAE2E1, false, true},
    };
    return rows;
}

// An unset tyre and a name not in the catalogue both give nullopt, so a caller cannot tell them
// apart and needs one default for both.
std::optional<BikeTyre> BikeTyre::forDesign(const std::optional<DesignDictionary> &design)
{
    const auto name = lookup(design, QStringLiteral("tyres"));
    if (!name)
        return std::nullopt;
    for (const BikeTyre &t : catalogue()) {
        // The comparison is exact, case and spaces included. The row is returned as a copy, so
        // changing it leaves the shared catalogue as it was.
        if (t.name == *name)
            return t;
    }
    return std::nullopt;
}

// `rear` selects only the key to read. The row returned carries both depths, so the caller still
// has to pick `front` or `rear` from it to suit the wheel it is building.
std::optional<BikeRim> BikeRim::forDesign(bool rear, const std::optional<DesignDictionary> &design)
{
    const auto name = lookup(design, rear ? QStringLiteral("rearWheel") : QStringLiteral("frontWheel"));
    if (!name)
        return std::nullopt;
    for (const BikeRim &r : catalogue()) {
        if (r.name == *name)
            return r;
    }
    return std::nullopt;
}

std::optional<BikeGroupset> BikeGroupset::forDesign(const QString &key, const std::optional<DesignDictionary> &design)
{
    auto name = lookup(design, key);
    // The fallback depends on the key being absent, not on the search failing. With "crankset"
    // unset, the crankset takes the row named under "groupset"; with "crankset" holding a name
    // that no row has, the result is nullopt even if "groupset" would match.
    if (!name)
        name = lookup(design, QStringLiteral("groupset"));
    if (!name)
        return std::nullopt;
    for (const BikeGroupset &g : catalogue()) {
        if (g.name == *name)
            return g;
    }
    return std::nullopt;
}

} // namespace pm
