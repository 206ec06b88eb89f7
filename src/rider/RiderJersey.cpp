// The jersey's graphics: layers of triangles a few millimetres above the torso surface that
// follow the torso's ring table — body pattern, side seams, pockets, V-neck trim, zip and the
// printed name, number and logo.
#include "rider/RiderMesh.h"

#include "bike/BikeMesh.h"
#include "kit/KitDecal.h"
#include "rider/RiderMath.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// Cell count of a span: at least one, and bounded for spans that are not finite.
int cellsOf(float span, float cell)
{
    // The cell size is an upper limit: a span of 82 with cells of 28 gives 2.93, so 3 cells.
    const float n = std::ceil(span / cell);
    // The negated test sends NaN, zero and negative spans to one cell. The cap below catches
    // infinity before the cast to int, which could not represent it.
    if (!(n >= 1))
        return 1;
    return n > 10000 ? 10000 : int(n);
}

// Lays a grid of quads over angles t0 to t1 and heights h0 to h1, adding shift(angle) to the
// heights along each column edge. The paint methods further down differ only in that function.
// Heights, shift and offset are millimetres; angles are radians, with 0 at the middle of the back
// and pi at the middle of the chest.
template <typename Shift>
void paintShaped(const RiderMesh &m, std::uint32_t colour, WorldMesh &mesh, std::span<const RiderMesh::Ring> rings,
                 float t0, float t1, float h0, float h1, float offset, Shift shift)
{
    const int rows = cellsOf(h1 - h0, 28);
    // Narrow columns let a band follow the torso's curve: a sash from -1.7 to 1.7 gets 33 of them.
    const int columns = cellsOf(t1 - t0, 0.106f);
    for (int i = 0; i < columns; ++i) {
        const float a = t0 + (t1 - t0) * float(i) / float(columns);
        // Computed from the index like a, so one column's right edge equals the next one's left
        // edge and no cracks open between them.
        const float b = t0 + (t1 - t0) * float(i + 1) / float(columns);
        const float ya = shift(a), yb = shift(b);
        const Float3 facing{std::sin(a), 0, std::cos(a)};
        for (int j = 0; j < rows; ++j) {
            const float u = h0 + (h1 - h0) * float(j) / float(rows);
            const float v = h0 + (h1 - h0) * float(j + 1) / float(rows);
            const Float3 p1 = m.pointOnRings(rings, a, u + ya, offset);
            const Float3 p2 = m.pointOnRings(rings, b, u + yb, offset);
            const Float3 p3 = m.pointOnRings(rings, b, v + yb, offset);
            const Float3 p4 = m.pointOnRings(rings, a, v + ya, offset);
            mesh.addTriangle(colour, p1, p2, p3, facing);
            mesh.addTriangle(colour, p1, p3, p4, facing);
        }
    }
}

// Quads of a decal's runs on the torso; `shift` in metres across, `offset` mm off the surface.
void decalQuads(const RiderMesh &m, const KitDecal &decal, WorldMesh &mesh, std::uint32_t colour,
                std::span<const RiderMesh::Ring> rings, float shift, float centreHeight, float maxWidth,
                float maxHeight, Float3 facing, float centreAngle, float offset)
{
    const int width = decal.width, rows = decal.rows();
    if (width < 1 || rows < 1)
        return;
    // Cells stay square, so the tighter limit sets the size: 40 columns by 8 rows in 0.272 by
    // 0.055 m give min(6.875, 6.8) = 6.8 mm.
    const float cell = std::min(maxHeight / float(rows), maxWidth / float(width));
    auto alpha = [&](int column) {
        // Turns the left edge of a column into an angle, taking 0.172 m as the torso's radius.
        // With shift 0 the decal's middle lands on centreAngle. Angles rise from left to right for
        // someone facing that side of the rider.
        return (cell * (float(column) - float(width) / 2) + shift) / 0.172f + centreAngle;
    };
    for (const KitDecal::Run &run : decal.runs()) {
        // cell is in metres and ring heights are in millimetres, hence the 1000. Row 0 is the top
        // row, and the decal is centred on centreHeight.
        const float top = centreHeight + 1000 * cell * (float(rows) / 2 - float(run.row));
        const float bottom = top - 1000 * cell;
        const float aj = alpha(run.begin), ak = alpha(run.end);
        const Float3 p1 = m.pointOnRings(rings, aj, top, offset);
        const Float3 p2 = m.pointOnRings(rings, ak, top, offset);
        const Float3 p3 = m.pointOnRings(rings, ak, bottom, offset);
        const Float3 p4 = m.pointOnRings(rings, aj, bottom, offset);
        mesh.addTriangle(colour, p1, p2, p3, facing);
        mesh.addTriangle(colour, p1, p3, p4, facing);
    }
}

// The decal grown by one cell left, right, up and down.
KitDecal grown(const KitDecal &d)
{
    // Pixels are tested in d and set in out; testing the copy would let new pixels spread again in
    // the same pass. The grid keeps its size, so growth stops at its borders and the cells still
    // line up with the original's.
    KitDecal out = d;
    const int w = d.width, rows = d.rows();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < w; ++c) {
            if (!d.pixels[std::size_t(r * w + c)])
                continue;
            if (c > 0)
                out.pixels[std::size_t(r * w + c - 1)] = true;
            if (c + 1 < w)
                out.pixels[std::size_t(r * w + c + 1)] = true;
            if (r > 0)
                out.pixels[std::size_t((r - 1) * w + c)] = true;
            if (r + 1 < rows)
                out.pixels[std::size_t((r + 1) * w + c)] = true;
        }
    return out;
}

} // namespace

// Interpolates linearly between the two rings around height h; the rings must be sorted by rising
// y. Below the first ring the result stays on that ring, while above the last it is extrapolated
// from the top two. With rings at 400 and 450, h = 420 gives t = 0.4. The height is scaled by
// size.torso at the end, so callers work in unscaled ring heights.
Float3 RiderMesh::pointOnRings(std::span<const Ring> rings, float theta, float h, float offset) const
{
    if (rings.empty())
        return {};
    std::size_t i = 0;
    while (i < rings.size() && !(h <= rings[i].y))
        ++i;
    if (i == rings.size())
        i = rings.size() - 1;
    const std::size_t i0 = i > 0 ? i - 1 : 0;
    // c holds the sine and s the cosine, because angle 0 points along +z, the back. The offset
    // pushes straight out from the axis in the horizontal plane, not along the surface normal.
    const float c = std::sin(theta), s = std::cos(theta);
    const Float3 p0 = rings[i0].point(c, s), p1 = rings[i].point(c, s);
    // The floor of 1 avoids a division by zero when both indices name the same ring or two rings
    // have equal heights.
    const float t = (h - rings[i0].y) / std::max(rings[i].y - rings[i0].y, 1.0f);
    return {(1 - t) * p0.x + t * p1.x + c * offset / 1000, size.torso * ((1 - t) * p0.y + t * p1.y),
            (1 - t) * p0.z + t * p1.z + s * offset / 1000};
}

std::vector<float> RiderMesh::ringHeights(std::span<const Ring> rings)
{
    std::vector<float> out;
    out.reserve(rings.size());
    for (const Ring &r : rings)
        out.push_back(r.y);
    return out;
}

void RiderMesh::paintBand(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                          float h0, float h1, float offset) const
{
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset, [](float) { return 0.0f; });
}

// The band peaks at centre and falls 95 mm per radian to both sides, like a roof.
void RiderMesh::paintPrismBand(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0,
                               float t1, float h0, float h1, float offset, float centre) const
{
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset,
                [centre](float t) { return -95 * std::abs(t - centre); });
}

void RiderMesh::paintPrismCap(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0,
                              float t1, float h0, float h1, float offset, float centre) const
{
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset,
                [centre](float t) { return -93 * std::abs(t - centre); });
}

void RiderMesh::paintWave(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                          float h0, float h1, float offset, int index, float centre) const
{
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset, [index, centre](float t) {
        // index advances the phase, so stacked stripes are staggered instead of running parallel.
        // The two terms together move a stripe by at most 62 mm.
        const float phi = 0.43f * float(index) + 3.2f * (t - centre);
        return 46 * std::sin(phi) + 16 * std::cos(2 * phi);
    });
}

void RiderMesh::paintChevron(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0,
                             float t1, float h0, float h1, float offset) const
{
    // Peaks at the middle of the back; at 0.63 radians the band is about 54 mm lower.
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset, [](float t) { return -85 * std::abs(t); });
}

void RiderMesh::paintSash(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                          float h0, float h1, float offset) const
{
    // The constant slope makes a diagonal: from -1.7 to 1.7 radians the band climbs about 269 mm.
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset, [](float t) { return 79 * t; });
}

void RiderMesh::paintPeak(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                          float h0, float h1, float offset, float centre) const
{
    // A much steeper roof than the chevron's: 0.48 radians from centre it is about 94 mm down.
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset,
                [centre](float t) { return -195 * std::abs(t - centre); });
}

void RiderMesh::paintVNeck(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                           float h0, float h1, float offset) const
{
    // The sign is opposite to the chevron's, so the band is lowest at the front centre and rises
    // to both sides as a V.
    paintShaped(*this, colour, mesh, rings, t0, t1, h0, h1, offset, [](float t) { return 100 * std::abs(t - rmath::pi7); });
}

void RiderMesh::stampDecal(const KitDecal &decal, WorldMesh &mesh, std::uint32_t colour, std::span<const Ring> rings,
                           float shift, float centreHeight, float maxWidth, float maxHeight, Float3 facing,
                           float centreAngle) const
{
    // At 11 mm the print clears both the backing panel at 8 and its accent strip at 9.
    decalQuads(*this, decal, mesh, colour, rings, shift, centreHeight, maxWidth, maxHeight, facing, centreAngle, 11);
}

void RiderMesh::appendRiderQuads(const KitDecal &decal, WorldMesh &mesh, std::uint32_t colour,
                                 std::span<const Ring> rings, float maxWidth, float maxHeight, Float3 facing,
                                 float centreAngle, float centreHeight) const
{
    // 8.5 mm lies below stampDecal's 11, so an outline drawn here stays under the print it
    // surrounds.
    decalQuads(*this, decal, mesh, colour, rings, 0, centreHeight, maxWidth, maxHeight, facing, centreAngle, 8.5f);
}

// Paints from the fabric outwards. Overlapping pieces are separated only by their offsets, so
// these must differ: patterns use 2 to 3.8 mm, side seams 4 to 5, neck trim 5, pockets 6 to 8 and
// prints 8 to 11. A new layer has to fit into this order, or it will flicker against another one
// or vanish beneath it.
void RiderMesh::paintJersey(WorldMesh &mesh, std::span<const Ring> rings) const
{
    // 1. Colours.
    const std::optional<std::uint32_t> customAccent = custom(u"accentColor");
    const std::uint32_t accent = customAccent.value_or(0x4EEDCF);
    const std::uint32_t graphic = graphicColor();
    const std::uint32_t jersey = jerseyColor();
    const std::uint32_t shorts = shortsColor();
    // Presence of the key alone decides: an unlisted pattern name draws nothing and still
    // suppresses kit.pattern.
    const bool hasPattern = kit.design && kit.design->contains(QStringLiteral("jerseyPattern"));

    // 2. Pattern.
    if (hasPattern) {
        const QString pattern = designValue(u"jerseyPattern");
        // One pass around the back and one around the chest. Each range stops about 0.04 radians
        // short of the side lines.
        for (const float d : {0.0f, rmath::pi7}) {
            const float lo = d - 1.53f, hi = d + 1.53f;
            if (pattern == u"Divide") {
                paintBand(graphic, mesh, rings, d, d + 1.53f, 112, 565, 2);
                paintBand(accent, mesh, rings, d - 0.09f, d + 0.07f, 112, 573, 3.5f);
            } else if (pattern == u"Prism") {
                for (const auto &[a, h] : {std::pair{-0.49f, 445.0f}, std::pair{0.54f, 367.0f}}) {
                    // The two prisms overlap, so the second lies 1.5 mm further out. Within a
                    // prism the two bands share the edge h + 32 and the same slope, so they can
                    // share an offset.
                    const float offset = a < 0 ? 2 : 3.5f;
                    paintPrismBand(graphic, mesh, rings, lo, hi, h - 56, h + 32, offset, d + a);
                    paintPrismBand(accent, mesh, rings, lo, hi, h + 32, h + 53, offset, d + a);
                }
                paintPrismCap(accent, mesh, rings, lo, hi, 511, 543, 3.8f, d);
            } else if (pattern == u"Pulse") {
                static constexpr float bottoms[5] = {206, 268, 330, 392, 454};
                for (int k = 0; k < 5; ++k)
                    paintWave(k == 2 ? accent : graphic, mesh, rings, lo, hi, bottoms[k], bottoms[k] + 29, 2, k, d);
            } else if (pattern == u"Raceway") {
                for (const float e : {d - 0.99f, d + 0.99f}) {
                    paintBand(graphic, mesh, rings, e - 0.15f, e + 0.15f, 112, 564, 2);
                    paintBand(accent, mesh, rings, e - 0.035f, e + 0.035f, 112, 564, 3.6f);
                }
            } else if (pattern == u"Sunrise") {
                for (int k = -5; k <= 5; ++k) {
                    // Dividing by 5.5 keeps q within 0.91 of zero, so the root stays above zero
                    // and the end bars keep some width: half is 1.02 at k = 0 and about 0.42 at k
                    // = 5. Bars 20 mm high at 27 mm steps form a striped disc whose colour runs
                    // from graphic at the bottom to accent at the top.
                    const float q = float(k) / 5.5f;
                    const std::uint32_t colour = mixColor(graphic, accent, (q + 1) / 2);
                    const float half = std::sqrt(1 - q * q) * 1.02f;
                    paintBand(colour, mesh, rings, d - half, d + half, 384 + 27 * float(k), 404 + 27 * float(k), 2);
                }
                paintBand(accent, mesh, rings, lo, hi, 214, 224, 2);
                paintBand(graphic, mesh, rings, lo, hi, 183, 202, 2);
            } else if (pattern == u"Dots") {
                for (int r = 0; r < 6; ++r)
                    for (int m = 0; m < 6; ++m) {
                        // Odd rows shift by about half the 0.47 spacing, so the dots interlock.
                        const float angle = d + 0.47f * float(m) - 1.28f + (r % 2 == 1 ? 0.23f : 0.0f);
                        const float height = 72 * float(r) + 157;
                        const std::uint32_t colour = (m + r) % 4 == 0 ? accent : graphic;
                        const Float3 centre = pointOnRings(rings, angle, height, 2.6f);
                        const Float3 facing{std::sin(angle), 0, std::cos(angle)};
                        Float3 previous{};
                        // Step 0 only records the first rim point and step 12 returns to it,
                        // giving a closed fan of 12 triangles. The rim points are taken on the
                        // torso, so the dot bends with it.
                        for (int l = 0; l <= 12; ++l) {
                            const float w = float(l) * rmath::pi7 / 6;
                            const Float3 rim =
                                pointOnRings(rings, angle + 0.14f * std::cos(w), height + 22 * std::sin(w), 2.6f);
                            if (l > 0)
                                mesh.addTriangle(colour, centre, previous, rim, facing);
                            previous = rim;
                        }
                    }
            }
        }
    } else {
        switch (kit.pattern) {
        case RiderKit::Pattern::ascent:
            paintChevron(graphic, mesh, rings, -0.63f, 0.63f, 383, 427, 3.2f);
            paintChevron(graphic, mesh, rings, -0.63f, 0.63f, 455, 499, 3.2f);
            break;
        case RiderKit::Pattern::solid:
            break;
        case RiderKit::Pattern::sash:
            paintSash(graphic, mesh, rings, -1.7f, 1.7f, 342, 424, 2);
            paintSash(graphic, mesh, rings, -1.7f, 1.7f, 438, 448, 2);
            break;
        case RiderKit::Pattern::signal:
            paintBand(graphic, mesh, rings, -1.6f, 1.6f, 321, 334, 2);
            paintBand(graphic, mesh, rings, -1.6f, 1.6f, 376, 402, 2);
            paintBand(graphic, mesh, rings, -1.6f, 1.6f, 431, 470, 2);
            break;
        case RiderKit::Pattern::checkers:
            // Even columns fill heights 300 to 347 and 394 to 441; the loop after this one fills
            // the rows between with odd columns, which completes the checkerboard.
            for (int m = -4; m <= 4; m += 2) {
                paintBand(graphic, mesh, rings, 0.28f * float(m), 0.28f * float(m) + 0.28f, 300, 347, 2);
                paintBand(graphic, mesh, rings, 0.28f * float(m), 0.28f * float(m) + 0.28f, 394, 441, 2);
            }
            for (int m = -5; m <= 3; m += 2) {
                paintBand(graphic, mesh, rings, 0.28f * float(m), 0.28f * float(m) + 0.28f, 347, 394, 2);
                paintBand(graphic, mesh, rings, 0.28f * float(m), 0.28f * float(m) + 0.28f, 441, 488, 2);
            }
            break;
        case RiderKit::Pattern::summit:
            for (const float c : {-0.73f, 0.0f, 0.73f}) {
                // Exact comparison works here because c is the literal 0.0f itself. The middle
                // peak stands 55 mm above its neighbours.
                const bool middle = c == 0.0f;
                paintPeak(graphic, mesh, rings, c - 0.48f, c + 0.48f, middle ? 476 : 421, middle ? 522 : 467, 2, c);
            }
            break;
        }
    }

    // 3. Side seams.
    const QString side = designValue(u"sideStyle");
    // The side lines lie a quarter turn from the back's centre. The styles cover the gap left
    // between the front and back patterns; an unlisted style leaves it bare.
    for (const float s : {-rmath::pi7 / 2, rmath::pi7 / 2}) {
        if (side == u"Piping") {
            paintBand(accent, mesh, rings, s - 0.04f, s + 0.04f, 99, 548, 4);
        } else if (side == u"Panels") {
            paintBand(shorts, mesh, rings, s - 0.29f, s + 0.29f, 99, 544, 4);
            paintBand(accent, mesh, rings, s - 0.036f, s + 0.036f, 99, 544, 5);
        } else if (side == u"Ribs") {
            static constexpr float ribs[5] = {-0.25f, -0.125f, 0, 0.125f, 0.25f};
            for (int i = 0; i < 5; ++i)
                paintBand(i == 2 ? accent : graphic, mesh, rings, s + ribs[i] - 0.038f, s + ribs[i] + 0.038f, 105, 528,
                          4);
        }
    }

    // 4. Back pockets.
    const QString pocketStyle = designValue(u"pocketStyle");
    // An unlisted style gives three pockets.
    const int pockets = pocketStyle == u"Twin" ? 2 : pocketStyle == u"Single" ? 1 : pocketStyle == u"None" ? 0 : 3;
    if (pockets > 0) {
        const std::uint32_t pocket = custom(u"pocketColor").value_or(jersey);
        // The pockets share 1.98 radians of the back: three are 0.66 wide and start at -0.99,
        // -0.33 and 0.33. The insets below leave a gap between neighbours, partly covered by a
        // strip in the shorts colour.
        const float w = 1.98f / float(pockets);
        for (int j = 0; j < pockets; ++j) {
            const float a = -0.99f + float(j) * w;
            paintBand(pocket, mesh, rings, a + 0.02f, a + w - 0.02f, 116, 242, 6);
            paintBand(graphic, mesh, rings, a + 0.02f, a + w - 0.02f, 238, 245, 8);
            paintBand(shorts, mesh, rings, a + 0.01f, a + 0.03f, 119, 237, 7);
        }
        // Without a custom accent this tab follows the graphic colour, not the default accent used
        // elsewhere.
        paintBand(customAccent.value_or(graphic), mesh, rings, -0.19f, 0.19f, 139, 152, 8);
    }

    // 5. V-neck trim.
    const bool vNeck = designValue(u"collarStyle") == u"V-neck";
    // The angles reach 0.55 radians to either side of the front centre. The trim's lower edge dips
    // to 552 there, which is also where the zip ends for this collar.
    if (vNeck)
        paintVNeck(custom(u"collarColor").value_or(graphic), mesh, rings, 2.5916f, 3.6916f, 552, 568, 5);

    // 6. Front zip.
    const QString zipStyle = designValue(u"zipStyle");
    if (zipStyle != u"Hidden") {
        const float bottom = zipStyle == u"Quarter" ? 478 : zipStyle == u"Half" ? 335 : 107;
        const float top = vNeck ? 552 : 603;
        // A design pattern reaches 3.8 mm on the chest, so the zip must rise above that. The kit's
        // own patterns stop at 1.7 radians from the back's centre and never reach the zip, so 1.4
        // mm is enough.
        const float o = hasPattern ? 4.8f : 1.4f;
        const std::uint32_t zip = custom(u"zipColor").value_or(ink);
        std::vector<float> heights{bottom};
        const std::vector<float> all = ringHeights(rings);
        // Breaking the strip at the ring heights lets it bend where the torso does; between rings
        // the surface is linear in height, so no further steps are needed. The heights must arrive
        // in rising order, as the segments are built from neighbours.
        for (float h : heightsBetween(all, bottom, top))
            heights.push_back(h);
        heights.push_back(top);
        // A strip 0.04 radians wide around the front centre. The smaller angle has the larger x,
        // hence +x for its side wall and -x for the other.
        constexpr float left = 3.1216f, right = 3.1616f;
        for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
            const float h0 = heights[i], h1 = heights[i + 1];
            mesh.addQuad(zip, pointOnRings(rings, left, h0, o), pointOnRings(rings, right, h0, o),
                         pointOnRings(rings, right, h1, o), pointOnRings(rings, left, h1, o), {0, 0, -1});
            mesh.addQuad(zip, pointOnRings(rings, left, h0, 0), pointOnRings(rings, left, h0, o),
                         pointOnRings(rings, left, h1, o), pointOnRings(rings, left, h1, 0), {1, 0, 0});
            mesh.addQuad(zip, pointOnRings(rings, right, h0, 0), pointOnRings(rings, right, h0, o),
                         pointOnRings(rings, right, h1, o), pointOnRings(rings, right, h1, 0), {-1, 0, 0});
        }
        mesh.addLathe(pearl, {{0, 0, 0}, {0, 0.004f, 0.004f}, {1, 0.004f, 0.004f}, {1, 0, 0}}, 6,
                      pointOnRings(rings, rmath::pi7, top - 8, 6), pointOnRings(rings, rmath::pi7, top - 29, 9), MeshAxes::x);
    }

    // 7. Prints. Free texts longer than the design catalogue allows count as absent.
    const QString placement = designValue(u"printPlacement");
    const std::optional<QString> name = BikeMesh::designText(kit, QStringLiteral("jerseyName"));
    const std::optional<QString> chestName = BikeMesh::designText(kit, QStringLiteral("chestName"));
    const std::optional<QString> numberText = BikeMesh::designText(kit, QStringLiteral("jerseyNumber"));
    const bool hasLogo = kit.design && kit.design->contains(QStringLiteral("jerseyLogo"));
    const std::optional<KitDecal> number =
        numberText ? std::optional<KitDecal>(KitDecal::printedText(*numberText)) : std::nullopt;
    const std::optional<KitDecal> logo =
        hasLogo ? std::optional<KitDecal>(KitDecal::fromText(designValue(u"jerseyLogo"))) : std::nullopt;
    const bool plain = !number && !logo;
    // Without a number or logo the name sits at 447 and may be 73 mm high; otherwise it moves up
    // to 506 and is limited to 55 mm to leave room beneath.
    const float hn = plain ? 447 : 506;
    const bool panelKey = kit.design && kit.design->contains(QStringLiteral("printPanel"));
    const QString panelStyle = designValue(u"printPanel");

    struct Side
    {
        bool chest;
        float centre;
        Float3 facing;
    };
    // Back first, then chest. Placement Chest or Back drops the other side; other values print on
    // both.
    for (const Side &at : {Side{false, 0, {0, 0, 1}}, Side{true, rmath::pi7, {0, 0, -1}}}) {
        if (!at.chest && placement == u"Chest")
            continue;
        if (at.chest && placement == u"Back")
            continue;
        // chestName replaces the jersey name on the chest only; without it both sides show the
        // same name.
        const std::optional<QString> text = at.chest && chestName ? chestName : name;
        if (!text && !number && !logo)
            continue;
        const std::uint32_t print = custom(u"printColor").value_or(panelStyle == u"Light" ? ink : pearl);
        const std::uint32_t contrast = contrastInk(print);
        std::optional<std::uint32_t> backing;
        // With the key present its value rules: None gives no panel and an unlisted style gives
        // the contrast colour. Without the key, a name or number gets a contrast panel, while a
        // logo alone gets the outline further down instead.
        if (panelKey) {
            if (panelStyle == u"Dark")
                backing = ink;
            else if (panelStyle == u"Light")
                backing = pearl;
            else if (panelStyle != u"None")
                backing = contrast;
        } else if (text || number) {
            backing = contrast;
        }
        if (backing) {
            const float lo = plain ? 398 : 278;
            // The panel ends 46 mm above the name's centre: at 552 with a number or logo below, at
            // 493 for a name alone.
            const float hi = text ? hn + 46 : 510;
            paintBand(*backing, mesh, rings, at.centre - 0.9f, at.centre + 0.9f, lo, hi, 8);
            paintBand(accent, mesh, rings, at.centre - 0.9f, at.centre + 0.9f, lo, lo + 10, 9);
        }
        if (text)
            stampDecal(KitDecal::printedText(*text), mesh, print, rings, 0, hn, 0.272f, plain ? 0.073f : 0.055f,
                       at.facing, at.centre);
        // Under a name the number and logo move down to 376. A number 144 mm high then spans 304
        // to 448, clear of the name, whose lower edge is no lower than 478.5.
        const float hc = text ? 376 : 400;
        // The grown copy uses the same size limits, height and grid as the logo stamped below, so
        // its cells align and a one-cell outline shows around the print. Changing one call means
        // changing the other.
        if (logo && !panelKey && !text && !number)
            appendRiderQuads(grown(*logo), mesh, contrast, rings, 0.172f, 0.152f, at.facing, at.centre, 400);
        if (number && logo) {
            // Side by side, the logo spans at most -0.135 to -0.041 m and the number -0.0265 to
            // 0.1345 m, so a gap of at least 14.5 mm remains between them.
            stampDecal(*logo, mesh, print, rings, -0.088f, hc, 0.094f, 0.152f, at.facing, at.centre);
            stampDecal(*number, mesh, print, rings, 0.054f, hc, 0.161f, 0.144f, at.facing, at.centre);
        } else if (number) {
            stampDecal(*number, mesh, print, rings, 0, hc, 0.247f, 0.144f, at.facing, at.centre);
        } else if (logo) {
            stampDecal(*logo, mesh, print, rings, 0, hc, 0.172f, 0.152f, at.facing, at.centre);
        }
    }
}

} // namespace pm
