/*
 * Builds the rider's legs and arms as stacks of rings, each a cross-section at a height in
 * millimetres along the limb. addLeg and addArm drive the work: they choose a joint, take a ring
 * table for the upper and the lower segment, cut colour bands into it with applyBands where
 * needed, and pass it to loft, which adds the surface to the mesh. A colour stored in a ring's
 * fabric starts at that ring and holds until the next ring that has one, so stripes depend on ring
 * order. The two segments of a limb meet at a shared knee or elbow joint.
 */
#include "rider/RiderMesh.h"

#include "kit/KitDecal.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

using Ring = RiderMesh::Ring;

// Leaves back and fabric at their defaults, so a colour comes from a later assignment or from
// applyBands. The tables list y in ascending order, which the search in applyBands and the normals
// in loft rely on.
Ring limbRing(float y, float w, float d, float z, float tilt = 0, float x = 0, float front = 0)
{
    Ring r;
    r.y = y;
    r.w = w;
    r.d = d;
    r.z = z;
    r.tilt = tilt;
    r.x = x;
    r.front = front;
    return r;
}

// The weights add up to 1000, so the limit is 144 on a scale of 0 to 255. For 0x4EEDCF the sum is
// 23322 + 139119 + 23598 = 186039, which counts as light.
bool isLight(std::uint32_t c)
{
    const int R = (c >> 16) & 0xFF, G = (c >> 8) & 0xFF, B = c & 0xFF;
    return 299 * R + 587 * G + 114 * B > 144000;
}

// Stretches along the limb only. Tilt is an offset in y and has to grow with it, while width and
// depth stay, so a longer arm does not get thicker.
void scale(std::vector<Ring> &rings, float L)
{
    for (Ring &r : rings) {
        r.y *= L;
        r.tilt *= L;
    }
}

} // namespace

// The lengths follow from the bike frame and the stature, with terraRace used when the kit names
// no bike. The factor 1000 brings them to the units of the ring tables.
std::pair<float, float> RiderMesh::legLengthsMm() const
{
    const ClubBike frame = kit.clubBike.value_or(ClubBike::terraRace);
    const auto [thigh, shin] = Cyclist::legLengths(frame.frameGeometry(), body.stature);
    return {thigh * 1000, shin * 1000};
}

std::uint32_t RiderMesh::kitContrast(QStringView key, RiderKit::Finish finish) const
{
    if (const auto c = custom(key))
        return isLight(*c) ? ink : pearl;
    return finishContrast(finish);
}

// A finish not named here gets the light contrast. graphicColor has the opposite default, so a new
// finish has to be weighed in both.
std::uint32_t RiderMesh::finishContrast(RiderKit::Finish finish)
{
    switch (finish) {
    case RiderKit::Finish::mint:
    case RiderKit::Finish::pearl:
    case RiderKit::Finish::lime:
    case RiderKit::Finish::glacier:
    case RiderKit::Finish::lemon:
    case RiderKit::Finish::gold:
        return 0x152039;
    default:
        return 0xFFF8EA;
    }
}

std::uint32_t RiderMesh::socksColor() const
{
    return custom(u"socksColor").value_or(RiderKit::finishRGB(kit.socks));
}

std::uint32_t RiderMesh::sleeveColor() const
{
    if (const auto c = custom(u"sleeveColor"))
        return *c | jerseyMaterial;
    return jerseyColor();
}

std::vector<Ring> RiderMesh::thighTable(int side) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    const float T = legLengthsMm().first;
    // P and K are averages, so the girth passes from pelvis to thigh to joint in steps instead of
    // one jump.
    const float P = (shape.pelvis + shape.thigh) / 2, G = shape.thigh, K = (shape.thigh + shape.joint) / 2,
                J = shape.joint;
    const std::uint32_t shorts = shortsColor();
    // Fractions of T are mixed with fixed distances from the knee. The order stays ascending only
    // while T is above about 309, where 0.835 T meets T - 51.
    std::vector<Ring> t{
        limbRing(-47, 39 * P, 51 * P, 0),
        limbRing(-29, 66 * P, 81 * P, 0),
        limbRing(3, 81 * P, 98 * P, 1),
        limbRing(0.12f * T, 85 * G, 103 * G, 2, 0, 2 * E),
        limbRing(0.24f * T, 82 * G, 99 * G, 6, 0, 4 * E),
        limbRing(0.36f * T, 77 * G, 94 * G, 9, 0, 5 * E),
        limbRing(0.47f * T, 73 * G, 88 * G, 11, 0, 6 * E),
        limbRing(0.56f * T, 69 * G, 83 * G, 11, 0, 5 * E),
        limbRing(0.585f * T, 68 * G, 81 * G, 11, 0, 4 * E),
        limbRing(0.61f * T, 67 * G, 79 * G, 10, 0, 3 * E),
        limbRing(0.619f * T, 67 * G, 78 * G, 10, 0, 3 * E),
        limbRing(0.65f * T, 65 * G, 75 * G, 10, 0, 2 * E),
        limbRing(0.682f * T, 65 * G, 73 * G, 9),
        limbRing(0.74f * T, 62 * G, 69 * G, 7, 0, -3 * E),
        limbRing(0.791f * T, 57 * K, 63 * K, 5, 0, -5 * E),
        limbRing(0.835f * T, 52 * K, 57 * K, 4, 0, -5 * E),
        limbRing(T - 51, 47 * J, 51 * J, 3, 9, -2 * E),
        limbRing(T - 31, 46 * J, 49 * J, 3, 22),
        limbRing(T - 22, 46 * J, 47 * J, 4, 29),
        limbRing(T, 46 * J, 48 * J, 4),
    };
    // The indexes count rows of the table above, so a row added or removed before index 11 moves
    // the stripes. With T = 400 the jersey colour covers 224 to 234, shorts follow to 244, the
    // contrast line to 247.6, shorts again to 260, then skin.
    t[7].fabric = jerseyColor();
    t[8].fabric = shorts;
    t[9].fabric = kitContrast(u"shortsColor", kit.shorts);
    t[10].fabric = shorts;
    t[11].fabric = skinColor();
    return t;
}

std::vector<Ring> RiderMesh::shinTable(int side) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    const float S = legLengthsMm().second;
    // D feeds front, of which Ring::point shows at most a quarter: with a definition of 1, the
    // fullest rings swell by 3.5 mm.
    const float C = shape.calf, J = shape.joint, D = 14 * shape.definition;
    // The first ring has to keep the cross-section of the last one in thighTable, or the knee no
    // longer closes.
    return {
        limbRing(0, 46 * J, 48 * J, 4),
        limbRing(22, 46 * J, 46 * J, 3, -29),
        limbRing(35, 44 * J, 46 * J, 0, -21),
        limbRing(58, 43 * J, 47 * J, -4, -9),
        limbRing(0.185f * S, 46 * C, 52 * C, -9, 0, 2 * E, 0.65f * D),
        limbRing(0.25f * S, 51 * C, 58 * C, -14, 0, 2 * E, D),
        limbRing(0.328f * S, 53 * C, 61 * C, -18, 0, -E, D),
        limbRing(0.405f * S, 50 * C, 57 * C, -17, 0, -4 * E, 0.75f * D),
        limbRing(0.46f * S, 46 * C, 53 * C, -16, 0, -4 * E, 0.46f * D),
        limbRing(0.54f * S, 40 * C, 46 * C, -13, 0, -2 * E),
        limbRing(0.62f * S, 36 * C, 40 * C, -10),
        limbRing(0.72f * S, 31 * J, 35 * J, -7),
        limbRing(0.81f * S, 28 * J, 32 * J, -6),
        limbRing(S - 40, 26 * J, 30 * J, -4),
        limbRing(S - 14, 28 * J, 31 * J, -1),
        limbRing(S, 31 * J, 33 * J, 0),
        limbRing(S + 19, 30, 34, 0),
        limbRing(S + 38, 22, 25, 0),
    };
}

// The last band has no end, so the sock colour runs on over the foot. With S = 400 and Ankle, Y is
// 337: the contrast line covers 349 to 356 and the jersey stripe 364 to 376. An unknown or empty
// height keeps 0.53 S.
std::vector<std::pair<float, std::uint32_t>> RiderMesh::sockBands() const
{
    const float S = legLengthsMm().second;
    const QString h = designValue(u"sockHeight");
    float Y = 0.53f * S;
    if (h == QLatin1StringView("Ankle"))
        Y = S - 63;
    else if (h == QLatin1StringView("Mid"))
        Y = S - 149;
    else if (h == QLatin1StringView("Tall"))
        Y = 0.32f * S;
    const std::uint32_t socks = socksColor();
    return {{Y, socks},
            {Y + 12, kitContrast(u"socksColor", kit.socks)},
            {Y + 19, socks},
            {Y + 27, jerseyColor()},
            {Y + 39, socks}};
}

// Side 0 uses joints 9 and 10, side 1 uses 12 and 13, and the knee is 22 + side. Passing the knee
// as end joint of the thigh and start joint of the shin makes both rims coincide and leaves out
// the caps there.
void RiderMesh::addLeg(WorldMesh &mesh, int side) const
{
    mesh.joint = std::int8_t(9 + 3 * side);
    loft(mesh, shortsColor(), thighTable(side), 18, {}, std::int8_t(22 + side));
    mesh.joint = std::int8_t(mesh.joint + 1);
    const auto bands = sockBands();
    loft(mesh, skinColor(), applyBands(shinTable(side), bands), 18, std::int8_t(22 + side), {});
}

// The flag tells which table the height is measured on: the forearm when true, otherwise the upper
// arm. That is why Long has a smaller number than Elbow.
std::pair<float, bool> RiderMesh::sleeveEnd() const
{
    const QString v = designValue(u"sleeveLength");
    if (v == QLatin1StringView("Cap"))
        return {102, false};
    if (v == QLatin1StringView("Race"))
        return {211, false};
    if (v == QLatin1StringView("Elbow"))
        return {259, false};
    if (v == QLatin1StringView("Long"))
        return {253, true};
    return {186, false};
}

// Heights count back from the sleeve end M, where skin takes over. With the default length and
// style, M is 186: cuff colour from 153, sleeve from 163, an ink line from 177, skin from 186.
std::vector<std::pair<float, std::uint32_t>> RiderMesh::cuffBands() const
{
    const float M = sleeveEnd().first;
    const std::uint32_t cuff = custom(u"cuffColor").value_or(graphicColor());
    const std::uint32_t skin = skinColor(), sleeve = sleeveColor();
    const QString style = designValue(u"cuffStyle");
    if (style == QLatin1StringView("Plain"))
        return {{M - 17, cuff}, {M, skin}};
    if (style == QLatin1StringView("Twin"))
        return {{M - 31, cuff}, {M - 23, sleeve}, {M - 13, cuff}, {M, skin}};
    if (style == QLatin1StringView("Tricolor"))
        return {{M - 36, cuff},
                {M - 24, custom(u"accentColor").value_or(0x4EEDCF)},
                {M - 12, graphicColor()},
                {M, skin}};
    return {{M - 33, cuff}, {M - 23, sleeve}, {M - 9, ink}, {M, skin}};
}

// Heights are for an arm scale of 1. The ring at 248 uses 20 * (A + J), which is 40 times the mean
// of both factors, to ease from arm girth to joint girth.
std::vector<Ring> RiderMesh::upperArmTable(int side) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    const float U = (shape.chest + shape.arm) / 2, A = shape.arm, J = shape.joint;
    return {
        limbRing(-68, 9 * U, 12 * U, -9, 0, -39 * E),
        limbRing(-62, 32 * U, 37 * U, -8, 0, -28 * E),
        limbRing(-51, 50 * U, 52 * U, -6, 0, -17 * E),
        limbRing(-36, 60 * U, 63 * U, -4, 0, -10 * E),
        limbRing(-15, 64 * U, 69 * U, -2, 0, -4 * E),
        limbRing(7, 65 * U, 71 * U, 0),
        limbRing(33, 63 * A, 70 * A, 1, 0, 2 * E),
        limbRing(62, 59 * A, 64 * A, 0, 0, 3 * E),
        limbRing(92, 54 * A, 60 * A, -2, 0, 2 * E),
        limbRing(123, 51 * A, 58 * A, -2),
        limbRing(153, 50 * A, 58 * A, -1),
        limbRing(181, 49 * A, 57 * A, 1, 0, -E),
        limbRing(207, 47 * A, 54 * A, 2, 0, -2 * E),
        limbRing(227, 44 * A, 48 * A, 1, 0, -2 * E),
        limbRing(248, 20 * (A + J), 21 * (A + J), -1),
        limbRing(267, 37 * J, 38 * J, -3, -8),
        limbRing(283, 36 * J, 37 * J, -3, -14),
        limbRing(292, 37 * J, 36 * J, -2, -20),
        limbRing(307, 37 * J, 36 * J, -2),
    };
}

std::vector<Ring> RiderMesh::forearmTable(int side, std::uint32_t wristColour) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    const float F = shape.forearm, J = shape.joint;
    std::vector<Ring> t{
        limbRing(0, 37 * J, 36 * J, -2),
        limbRing(15, 37 * J, 35 * J, -1, 20),
        limbRing(26, 37 * J, 36 * J, 0, 13),
        limbRing(45, 40 * F, 41 * F, 3, 4, 2 * E),
        limbRing(70, 43 * F, 45 * F, 5, 0, 4 * E),
        limbRing(95, 42 * F, 44 * F, 6, 0, 4 * E),
        limbRing(123, 38 * F, 41 * F, 6, 0, 3 * E),
        limbRing(155, 34 * F, 37 * F, 6, 0, 2 * E),
        limbRing(186, 30 * F, 32 * F, 4, 0, E),
        limbRing(219, 27 * J, 27 * J, 2),
        limbRing(240, 26 * J, 24 * J, 0),
        limbRing(256, 27 * J, 23 * J, 0),
        limbRing(272, 29 * J, 24 * J, 0),
        limbRing(286, 26, 21, 0),
    };
    // Has to be set before applyBands, which can insert rings and shift the index. A long sleeve
    // ends at 253, so a narrow strip of skin shows before this ring at 256.
    t[11].fabric = wristColour;
    return t;
}

// Wraps a flat print position in metres onto the sleeve. v = 0 lies at height 40 and larger v goes
// towards the shoulder; u becomes an angle as if the arm had a radius of 68 mm. E on both cosine
// and sine keeps text from being mirrored on one arm.
Float3 RiderMesh::sleevePoint(std::span<const Ring> rings, float u, float v, float E) const
{
    if (rings.empty())
        return {};
    const float h = 40 - 1000 * v;
    std::size_t i = 0;
    while (i < rings.size() && !(h <= rings[i].y))
        ++i;
    if (i == rings.size())
        i = rings.size() - 1;
    // Before the first ring both indexes are 0, and a ring blended with itself keeps its
    // cross-section.
    const std::size_t i0 = i == 0 ? 0 : i - 1;
    Ring r = Ring::interpolate(rings[i0], rings[i], h, std::nullopt);
    // The table is unscaled, so the stretch has to follow the lookup, or the print would slide
    // along the sleeve.
    r.y *= size.arm;
    r.tilt *= size.arm;
    const float theta = u / 0.068f;
    return r.point(std::cos(theta) * E, std::sin(theta) * E) + Float3{0.002f * E, 0, 0};
}

void RiderMesh::addSleevePrint(WorldMesh &mesh, int side) const
{
    if (!kit.design || !kit.design->contains(QStringLiteral("sleeveLogo")))
        return;
    const float E = side == 0 ? 1.0f : -1.0f;
    const std::uint32_t sleeve = sleeveColor() & 0xFFFFFFu;
    const std::uint32_t print = custom(u"printColor").value_or(isLight(sleeve) ? ink : pearl);
    const KitDecal decal = KitDecal::fromText(designValue(u"sleeveLogo"));
    const int width = decal.width, rows = decal.rows();
    // Ends an empty decal before its width and row count become divisors.
    if (width < 1 || rows < 1)
        return;
    // Cells are square and the tighter limit wins. For 20 by 5 cells the limits are 0.00395 and
    // 0.0114, so the print is 79 mm wide and 19.75 mm high.
    const float c = std::min(0.079f / float(width), 0.057f / float(rows));
    const std::vector<Ring> table = upperArmTable(side);
    const Float3 facing{E, 0, 0};
    for (const KitDecal::Run &run : decal.runs()) {
        const float u0 = c * (float(run.begin) - float(width) / 2), u1 = c * (float(run.end) - float(width) / 2);
        const float vt = c * (float(rows) / 2 - float(run.row)), vb = vt - c;
        const Float3 p0 = sleevePoint(table, u0, vt, E), p1 = sleevePoint(table, u1, vt, E),
                     p2 = sleevePoint(table, u1, vb, E), p3 = sleevePoint(table, u0, vb, E);
        mesh.addTriangle(print, p0, p1, p2, facing);
        mesh.addTriangle(print, p0, p2, p3, facing);
    }
}

void RiderMesh::addArm(WorldMesh &mesh, int side) const
{
    const float L = size.arm;
    const bool longSleeve = sleeveEnd().second;
    const auto cuffs = cuffBands();

    mesh.joint = std::int8_t(16 + 3 * side);
    std::vector<Ring> upper = upperArmTable(side);
    // Cuff heights are in unscaled units, so the bands go in before scale and stretch with the
    // arm.
    if (!longSleeve)
        upper = applyBands(std::move(upper), cuffs);
    scale(upper, L);
    loft(mesh, sleeveColor(), upper, 16, {}, std::int8_t(24 + side));

    // Comes while mesh.joint still holds the upper arm's number.
    addSleevePrint(mesh, side);

    mesh.joint = std::int8_t(mesh.joint + 1);
    // Without a design the style is empty, which is not Bare, so the wrist defaults to ink.
    const std::uint32_t wrist = designValue(u"gloveStyle") == QLatin1StringView("Bare")
                                    ? skinColor()
                                    : custom(u"gloveColor").value_or(ink);
    std::vector<Ring> fore = forearmTable(side, wrist);
    if (longSleeve)
        fore = applyBands(std::move(fore), cuffs);
    scale(fore, L);
    loft(mesh, longSleeve ? sleeveColor() : skinColor(), fore, 16, std::int8_t(24 + side), {});
}

} // namespace pm
