/*
 * Puts lettering and decals on the sides of rims and tyres as thin quads lying just off the
 * surface. Words are first turned into bitmaps of cells, scaled to fit the space given and then
 * bent round the wheel; the built-in decals are drawn straight from strokes and slanted bars.
 * Everything is placed by radius and angle and repeated evenly round the wheel on both faces, with
 * the direction along the rim reversed on one of them so that text is not mirrored. The surfaces
 * below must already have been sized, since radii and half-widths come from the caller.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"
#include "kit/RiderKit.h"

#include <algorithm>
#include <cmath>

namespace pm::BikeRunningGear {

namespace {

// The point at radius r and angle th (from +y towards +z) at lateral offset x.

// A bitmap bent round the wheel on one face: row 0 outermost, cell size c, centred on radius
// centre and angle phi; the slant shifts each row along the rim in proportion to its height.
void bendText(WorldMesh &mesh, const BikeDecal &bitmap, std::uint32_t rgb, float c, float centre, float slant,
              float lateral, float phi, float side)
{
    const int cols = bitmap.width;
    const int rows = bitmap.rows();
    if (cols < 1 || rows < 1 || !(c > 0) || !(centre > 0))
        return;
    const float half = float(cols) / 2.0f;
    // A distance along the rim divided by the centre radius gives the angle. All rows divide by
    // the same radius, so cells grow slightly wider towards the tyre and columns stay aligned. The
    // factor side reverses the reading direction for the other face.
    auto angle = [&](float y, int col) { return phi - side * (slant * y + c * (float(col) - half)) / centre; };
    for (int j = 0; j < rows; ++j) {
        // Rows are centred on the radius: 7 rows of 4 mm start 14 mm outside it and end 14 mm
        // inside.
        const float yOut = c * (float(rows) / 2.0f - float(j));
        const float yIn = yOut - c;
        const float rOut = centre + yOut, rIn = centre + yIn;
        const std::size_t row = std::size_t(j) * std::size_t(cols);
        int a = 0;
        while (a < cols) {
            if (!bitmap.cells[row + std::size_t(a)]) {
                ++a;
                continue;
            }
            // Neighbouring filled cells share one quad, but at most five, because a quad is
            // straight and a long one would cut across the curve. A run of 12 becomes 5, 5 and 2.
            int b = a + 1;
            while (b < cols && b - a < 5 && bitmap.cells[row + std::size_t(b)])
                ++b;
            mesh.addQuad(rgb, at(side * lateral, rOut, angle(yOut, a)), at(side * lateral, rOut, angle(yOut, b)),
                         at(side * lateral, rIn, angle(yIn, b)), at(side * lateral, rIn, angle(yIn, a)), X * side);
            a = b;
        }
    }
}

bool wellFormed(const BikeDecal &bitmap)
{
    // The width is tested first so that the remainder cannot divide by zero. Callers check this
    // before they divide by the bitmap's width and rows to find the cell size.
    return bitmap.width >= 1 && !bitmap.cells.empty() && bitmap.cells.size() % std::size_t(bitmap.width) == 0;
}

// The wheel logo: the brand word VURAZ as 19 strokes on a grid 4.36 long and 1 high, in the
// letter slots and stroke shapes of the wheel font.
struct Stroke
{
    float x0, y0, x1, y1;
};
constexpr Stroke logoStrokes[] = {
    // V
    {0, 1, 0.33f, 0}, {0.33f, 0, 0.66f, 1},
    // U
    {0.84f, 1, 0.84f, 0.24f}, {0.84f, 0.24f, 0.99f, 0.09f}, {0.99f, 0.09f, 1.32f, 0.09f},
    {1.32f, 0.09f, 1.47f, 0.24f}, {1.47f, 0.24f, 1.47f, 1},
    // R
    {1.83f, 0, 1.83f, 1}, {1.83f, 0.91f, 2.34f, 0.91f}, {2.34f, 1, 2.47f, 0.78f}, {2.47f, 0.78f, 2.38f, 0.52f},
    {2.38f, 0.52f, 1.83f, 0.52f}, {2.13f, 0.52f, 2.47f, 0.04f},
    // A
    {2.79f, 0, 3.12f, 1}, {3.12f, 1, 3.45f, 0}, {2.93f, 0.37f, 3.3f, 0.37f},
    // Z
    {3.64f, 0.91f, 4.36f, 0.91f}, {4.31f, 0.91f, 3.67f, 0.09f}, {3.63f, 0.09f, 4.36f, 0.09f},
};
static_assert(std::size(logoStrokes) == 19);

} // namespace

// Blank ends everything at once, rings included. Otherwise the words and the twin rings are
// independent, so a rim with 0 marks can still get its rings.
void addRimGraphics(WorldMesh &mesh, const RiderKit &kit, const std::optional<BikeRim> &rim, std::uint32_t m,
                    float depth, float outerRadius, float halfWidth)
{
    const std::optional<QString> style = BikeMesh::designValue(kit, QStringLiteral("rimGraphics"));
    if (style && *style == u"Blank")
        return;
    const bool twin = style && *style == u"Twin rings";
    const bool stealth = style && *style == u"Stealth";
    // Twin rings leave less room: a word 0.45 of the depth high, centred at 0.47, spans 0.245 to
    // 0.695, between rings that begin at 0.19 and 0.76.
    const float h = twin ? 0.45f : 0.64f;
    const auto custom = RiderKit::customColor(u"rimDecalColor", kit.design);
    std::uint32_t rgb = custom ? *custom : BikeMesh::ink(m);
    if (stealth)
        rgb = BikeMesh::mixColor(m, rgb, 0.27f);

    // An over-long or missing name falls back to the rim's own word.
    const std::optional<QString> name = BikeMesh::designText(kit, QStringLiteral("rimName"));
    QString word = QStringLiteral("VURAZ");
    float slant = 0.14f;
    if (name) {
        word = *name;
        slant = rim ? rim->slant : 0.14f;
    } else if (rim) {
        word = rim->word;
        slant = rim->slant;
    }
    const int marks = rim ? rim->marks : 3;
    if (marks > 0) {
        const BikeDecal bitmap = BikeMesh::fallbackDecals().printedText(word);
        const float D = outerRadius - 0.47f * depth;
        if (wellFormed(bitmap) && D > 0) {
            // The smaller of two limits wins: 77% of each mark's share of the circumference, and h
            // of the rim's depth. With 3 marks, D 0.28, depth 0.044 and a bitmap of 30 by 7 cells,
            // length allows 15 mm per cell but height only 4 mm, so height decides.
            const float c = std::min(0.77f * (twoPi * D / float(marks)) / float(bitmap.width),
                                     h * depth / float(bitmap.rows()));
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < marks; ++i)
                    bendText(mesh, bitmap, rgb, c, D, slant, halfWidth + 0.0009f, twoPi * float(i) / float(marks),
                             side);
        }
    }

    if (twin) {
        for (float side : {-1.0f, 1.0f})
            for (float r : {outerRadius - 0.19f * depth, outerRadius - 0.76f * depth}) {
                // Slightly closer to the rim than the words, which lie at 0.0009, so a word that
                // touches a ring stays on top.
                const float x = side * (halfWidth + 0.0007f);
                for (int j = 0; j < 72; ++j) {
                    const float t0 = twoPi * float(j) / 72.0f, t1 = twoPi * float(j + 1) / 72.0f;
                    mesh.addQuad(rgb, at(x, r, t0), at(x, r, t1), at(x, r - 0.0025f, t1), at(x, r - 0.0025f, t0),
                                 X * side);
                }
            }
    }
}

void addStockRimDecals(WorldMesh &mesh, const RiderKit &kit, bool polished, float depth, float outerRadius,
                       float halfWidth)
{
    const ClubBike f = kit.clubBikeOrDefault();
    // The swoosh is the fallback. Factory wheels are looked at first, so for them the frame alone
    // decides and the kit's wheel kind has no effect.
    enum class Kind { logo, grey, swoosh } kind = Kind::swoosh;
    if (kit.factoryWheels.value_or(false)) {
        if (f == ClubBike::brff)
            kind = Kind::logo;
        else if (f == ClubBike::ajcpt3 || f == ClubBike::falkner)
            kind = Kind::grey;
    } else if (kit.wheels == RiderKit::Wheels::deep) {
        kind = Kind::logo;
    }
    // C is the letter height and the unit of all decal lengths; its cap of 42 mm takes hold only
    // on rims deeper than about 78 mm.
    const float C = std::min(0.54f * depth, 0.042f);
    const float B = outerRadius - 0.48f * depth;
    // P divides by B, so a wheel too small for its rim depth gets no decals.
    if (!(B > 0) || !(C > 0))
        return;
    const float lateral = halfWidth + 0.0007f;
    const std::uint32_t swoosh = polished ? 0x202838u : (kit.frameColorRGB() & 0xFFFFFFu);

    for (float side : {-1.0f, 1.0f}) {
        const float x = side * lateral;
        for (int i = 0; i < 3; ++i) {
            const float phi = twoPi * float(i) / 3.0f + 0.18f;
            // A point g letter units along the rim at radius r.
            auto P = [&](float r, float g) { return at(x, r, phi - side * g * C / B); };
            // A quad with its lower edge at radius lo from a0 to a1 and its upper edge at hi from b0 to b1.
            auto slanted = [&](std::uint32_t rgb, float lo, float a0, float a1, float hi, float b0, float b1) {
                mesh.addQuad(rgb, P(lo, a0), P(lo, a1), P(hi, b1), P(hi, b0), X * side);
            };
            switch (kind) {
            case Kind::logo: {
                // Grid point (gx, gy): radius from its height, offset with a slant of 0.2.
                auto grid = [&](float gx, float gy) { return P(B + C * (gy - 0.5f), gx + 0.2f * gy); };
                for (const Stroke &s : logoStrokes) {
                    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
                    const float len = std::sqrt(dx * dx + dy * dy);
                    // A normal to the stroke, 0.098 units long, is added on one side and taken off
                    // on the other, making every stroke 0.196 units thick. Dividing by len
                    // requires that no stroke in the table has equal ends.
                    const float nx = (s.y0 - s.y1) / len * 0.098f, ny = (s.x1 - s.x0) / len * 0.098f;
                    mesh.addQuad(0xFFF9E9, grid(s.x0 + nx, s.y0 + ny), grid(s.x1 + nx, s.y1 + ny),
                                 grid(s.x1 - nx, s.y1 - ny), grid(s.x0 - nx, s.y0 - ny), X * side);
                }
                break;
            }
            case Kind::grey:
                // The first bar narrows outwards from 0.8 to 0.5 units while the second widens
                // from 0.3 to 1.1.
                slanted(0x637185, B - 0.5f * C, 0, 0.8f, B + 0.16f * C, 2.032f, 2.532f);
                slanted(0x515E71, B - 0.22f * C, 0.956f, 1.256f, B + 0.5f * C, 3.4f, 4.5f);
                break;
            case Kind::swoosh:
                // Both bars shift by 0.346 units from lower to upper edge, so they stay parallel
                // with a gap of 0.3 between them.
                slanted(swoosh, B - 0.4f * C, 0.02f, 2.12f, B + 0.33f * C, 0.366f, 2.466f);
                slanted(0xFFF9E9, B - 0.4f * C, 2.42f, 2.77f, B + 0.33f * C, 2.766f, 3.116f);
                break;
            }
        }
    }
}

void addTyreLettering(WorldMesh &mesh, const QString &text, int repeats, std::uint32_t rgb, float slant,
                      float centreRadius, float lateral, float maxHeight, float maxLength, float startAngle)
{
    if (repeats < 1)
        return;
    const BikeDecal bitmap = BikeMesh::fallbackDecals().printedText(text);
    if (!wellFormed(bitmap))
        return;
    // The cell size keeps the text within both limits: 7 rows in 8.4 mm allow 1.2 mm, 40 columns
    // in 156 mm allow 3.9 mm, so the text is 1.2 mm per cell.
    const float c = std::min(maxHeight / float(bitmap.rows()), maxLength / float(bitmap.width));
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < repeats; ++i)
            bendText(mesh, bitmap, rgb, c, centreRadius, slant, lateral,
                     startAngle + twoPi * float(i) / float(repeats), side);
}

} // namespace pm::BikeRunningGear
