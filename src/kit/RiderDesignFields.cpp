/*
 * Builds two fixed tables that describe the editable design entries of a rider, one for the jersey
 * and one for the body, head and remaining clothing. Each row goes through field, or through
 * colour for a plain colour, and the logo rows take their options from logoGlyphs. The tables hold
 * descriptions only; a rider's chosen values live elsewhere, in a map such as RiderKit's design,
 * under the same keys. Row order is kept, and the rows of one group stand next to each other.
 */
#include "kit/RiderDesignFields.h"

namespace pm {

namespace {

using Kind = DesignField::Kind;

// Texts are read as Latin-1, so a literal with characters beyond that set would come out garbled.
// Rows that are neither a choice nor a logo leave options empty, and rows that are not colours
// leave sample at 0.
DesignField field(const char *key, const char *label, const char *group, Kind kind, QStringList options = {},
                  std::uint32_t sample = 0)
{
    DesignField f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromLatin1(label);
    f.group = QString::fromLatin1(group);
    f.kind = kind;
    f.options = std::move(options);
    f.sample = sample;
    return f;
}

// Passes an explicit empty option list so that the sample lands in the last parameter of field.
DesignField colour(const char *key, const char *label, const char *group, std::uint32_t sample)
{
    return field(key, label, group, Kind::color, {}, sample);
}

} // namespace

// The spelling has to match the names KitDecal::glyphCell compares with, capitals included: for a
// name it does not know, KitDecal::fromText gives a decal without ink. The order is that of
// KitDecal::presetNames, but the two lists are separate literals and must be changed together.
const QStringList &RiderDesignFields::logoGlyphs()
{
    static const QStringList glyphs{u"Bolt"_qs, u"Peak"_qs,    u"Sun"_qs,     u"Wings"_qs,
                                    u"Chain"_qs, u"Chevron"_qs, u"Diamond"_qs, u"Cross"_qs};
    return glyphs;
}

// Labels are not unique here: "Graphic", "Sleeves", "Cuffs" and "Collar" each name both a colour
// and a cut, so a row is identified by its key. The key jerseyColor is also looked up by
// RiderKit::jerseyColorRGB, so renaming it here alone would disconnect the two.
const std::vector<DesignField> &RiderDesignFields::kitDesignFields()
{
    // The samples are literals of their own: 0xFF5322 equals the ember entry of the finish table
    // in RiderKit.cpp, but changing one does not change the other.
    static const std::vector<DesignField> fields{
        colour("jerseyColor", "Base fabric", "Colors", 0xFF5322),
        colour("graphicColor", "Graphic", "Colors", 0xFFF8EA),
        colour("accentColor", "Accent", "Colors", 0x4EEDCF),
        colour("sleeveColor", "Sleeves", "Colors", 0xFF5322),
        colour("cuffColor", "Cuffs", "Colors", 0xFFF8EA),
        colour("collarColor", "Collar", "Colors", 0xFFF8EA),
        field("jerseyPattern", "Graphic", "Cut", Kind::choice,
              {u"Divide"_qs, u"Prism"_qs, u"Pulse"_qs, u"Raceway"_qs, u"Sunrise"_qs, u"Dots"_qs, u"Plain"_qs}),
        field("sleeveLength", "Sleeves", "Cut", Kind::choice, {u"Cap"_qs, u"Race"_qs, u"Elbow"_qs, u"Long"_qs}),
        field("cuffStyle", "Cuffs", "Cut", Kind::choice, {u"Plain"_qs, u"Twin"_qs, u"Tricolor"_qs}),
        field("collarStyle", "Collar", "Cut", Kind::choice, {u"Crew"_qs, u"High"_qs, u"V-neck"_qs}),
        field("sideStyle", "Side seams", "Cut", Kind::choice, {u"Piping"_qs, u"Panels"_qs, u"Ribs"_qs}),
        field("jerseyName", "Name", "Print", Kind::text),
        field("jerseyNumber", "Race number", "Print", Kind::text),
        field("chestName", "Chest name", "Print", Kind::text),
        field("jerseyLogo", "Team logo", "Print", Kind::logo, logoGlyphs()),
        colour("printColor", "Ink", "Print", 0xFFFCF1),
        field("printPanel", "Backing", "Print", Kind::choice, {u"Light"_qs, u"Dark"_qs, u"None"_qs}),
        field("printPlacement", "Placement", "Print", Kind::choice, {u"Back"_qs, u"Chest"_qs, u"Both"_qs}),
        field("pocketStyle", "Pockets", "Details", Kind::choice, {u"Twin"_qs, u"Single"_qs, u"None"_qs}),
        colour("pocketColor", "Pocket fabric", "Details", 0x152039),
        field("zipStyle", "Zipper", "Details", Kind::choice, {u"Half"_qs, u"Quarter"_qs, u"Hidden"_qs}),
        colour("zipColor", "Zip tape", "Details", 0x101729),
        colour("hemColor", "Hem", "Details", 0x101729),
        field("sleeveLogo", "Sleeve logo", "Details", Kind::logo, logoGlyphs()),
    };
    return fields;
}

// No key here occurs in kitDesignFields, so both tables can share one design map. None occurs in
// RiderKit::bikePartKeys either, which is why these entries survive RiderKit::chooseClubBike.
// Option texts do repeat between rows, such as "Long" for hair and beard, and mean something only
// together with their key.
const std::vector<DesignField> &RiderDesignFields::riderDesignFields()
{
    static const std::vector<DesignField> fields{
        field("physique", "Build", "Body", Kind::choice, {u"Slim"_qs, u"Athletic"_qs, u"Stocky"_qs, u"Strong"_qs}),
        colour("skinColor", "Skin tone", "Face", 0xD88755),
        field("faceShape", "Face", "Face", Kind::choice, {u"Round"_qs, u"Angular"_qs, u"Oval"_qs}),
        field("nose", "Nose", "Face", Kind::choice, {u"Petite"_qs, u"Broad"_qs, u"Aquiline"_qs}),
        field("expression", "Expression", "Face", Kind::choice, {u"Smile"_qs, u"Focused"_qs, u"Grin"_qs}),
        colour("lipColor", "Lips", "Face", 0x73382D),
        field("freckles", "Freckles", "Face", Kind::choice, {u"Light"_qs, u"Dense"_qs}),
        field("hair", "Hair style", "Hair", Kind::choice,
              {u"Shaved"_qs, u"Crop"_qs, u"Curls"_qs, u"Ponytail"_qs, u"Braid"_qs, u"Long"_qs, u"Bun"_qs}),
        colour("hairColor", "Hair", "Hair", 0x352331),
        field("beard", "Facial hair", "Hair", Kind::choice,
              {u"Stubble"_qs, u"Moustache"_qs, u"Goatee"_qs, u"Full"_qs, u"Long"_qs}),
        colour("beardColor", "Facial hair color", "Hair", 0x352331),
        field("browStyle", "Brows", "Hair", Kind::choice, {u"Slim"_qs, u"Thick"_qs, u"Arched"_qs}),
        colour("helmetColor", "Helmet", "Hair", 0xFF5322),
        field("helmetLogo", "Helmet logo", "Hair", Kind::logo, logoGlyphs()),
        colour("helmetTrim", "Helmet markings", "Hair", 0xFFF8EA),
        field("glasses", "Glasses", "Eyewear", Kind::choice, {u"None"_qs, u"Shield"_qs, u"Round"_qs, u"Sport"_qs}),
        colour("lensColor", "Lenses", "Eyewear", 0x1465A5),
        colour("eyewearColor", "Eyeglass frames", "Eyewear", 0x101729),
        colour("eyeColor", "Eyes", "Eyewear", 0x47716A),
        field("eyeStyle", "Eye shape", "Eyewear", Kind::choice, {u"Open"_qs, u"Narrow"_qs, u"Upturned"_qs}),
        colour("strapColor", "Helmet strap", "Eyewear", 0x101729),
        colour("shortsColor", "Shorts", "Kit", 0x152039),
        colour("socksColor", "Socks", "Kit", 0xFFF8EA),
        field("sockHeight", "Sock height", "Kit", Kind::choice, {u"Ankle"_qs, u"Mid"_qs, u"Tall"_qs}),
        field("gloveStyle", "Gloves", "Kit", Kind::choice, {u"Bare"_qs, u"Half"_qs, u"Full"_qs}),
        colour("gloveColor", "Glove color", "Kit", 0x101729),
        colour("shoeColor", "Shoes", "Kit", 0xFFFCF1),
        field("shoeStyle", "Closure", "Kit", Kind::choice, {u"Straps"_qs, u"Laces"_qs}),
    };
    return fields;
}

} // namespace pm
