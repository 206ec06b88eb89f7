/*
 * Adds the crankset and one pedal to a WorldMesh as quads, cylinders, boxes and lathed shapes.
 * Crank coordinates are local, with the axle along x through the origin and the chain rings and
 * spider on the +x side. Both builders first resolve the frame and the design values, letting a
 * custom colour win over the defaults, and then emit geometry; nothing is kept between calls.
 * Parts lying on one another are separated by small steps in x, so moving one means checking its
 * neighbours.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"

#include <algorithm>
#include <cmath>

namespace pm::BikeRunningGear {

namespace {

// A flat annulus round the x axis, centred at x = cx and `thick` thick, in n segments; the radii
// of each segment's outer corners come from outer(k) (k = 0 ... n).
template <class Outer>
void ring(WorldMesh &mesh, int n, float inner, Outer outer, float cx, float thick, std::uint32_t face,
          std::uint32_t innerEdge, std::uint32_t outerEdge)
{
    const float x0 = cx - thick / 2, x1 = cx + thick / 2;
    for (int k = 0; k < n; ++k) {
        const float a0 = twoPi * float(k) / float(n), a1 = twoPi * float(k + 1) / float(n);
        // A segment takes its far radius from outer(k + 1), which the next segment reuses as its
        // near radius, so the outline has no steps. It closes only if outer(n) equals outer(0).
        const float r0 = outer(k), r1 = outer(k + 1);
        // X * (x - cx) points away from the middle plane, which gives the two flat faces opposite
        // reference directions.
        for (float x : {x0, x1})
            mesh.addQuad(face, at(x, inner, a0), at(x, r0, a0), at(x, r1, a1), at(x, inner, a1), X * (x - cx));
        // The edge quads are flat, so the direction at the middle angle serves the whole segment,
        // negated for the inner edge.
        const float am = 0.5f * (a0 + a1);
        const Float3 radial{0, std::cos(am), std::sin(am)};
        mesh.addQuad(innerEdge, at(x0, inner, a0), at(x0, inner, a1), at(x1, inner, a1), at(x1, inner, a0), -radial);
        mesh.addQuad(outerEdge, at(x0, r0, a0), at(x0, r1, a1), at(x1, r1, a1), at(x1, r0, a0), radial);
    }
}

} // namespace

// Builds the parts from the inside out: colours, then the ring and spider for the frame type, then
// the spindle and both arms. c is the nominal radius of the big ring, whose outline swings between
// c - 0.003 and c + 0.003.
void addCranks(WorldMesh &mesh, const RiderKit &kit, int teeth, float c)
{
    using BikeMesh::mixColor;
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry geo = f.frameGeometry();
    const bool polished = f == ClubBike::retro || f == ClubBike::stahlmaschine || f == ClubBike::intec;
    const std::optional<BikeGroupset> g = BikeGroupset::forDesign(QStringLiteral("crankset"), kit.design);
    std::uint32_t M;
    // The order is custom crank colour, groupset colour, frame default. With a groupset the custom
    // colour leaves the spider alone, because spider below is then taken from the groupset.
    if (const auto cc = RiderKit::customColor(u"crankColor", kit.design))
        M = *cc;
    else if (g)
        M = g->color;
    else
        M = polished ? 0x10C3CED0u : 0x202838u;
    const std::uint32_t spider = g ? g->spider : M;
    const bool wide = g ? g->wide : (f == ClubBike::vanyon || f == ClubBike::huso);
    const bool eightArm = g && g->arms == 8;
    // The toothed ring gets 2 * teeth segments of four quads, so the clamp keeps n from reaching
    // zero and caps the ring at 400 segments, or 1600 quads.
    teeth = std::clamp(teeth, 3, 200);

    if (f == ClubBike::ardixRide) {
        // This frame gets a closed disc instead of a toothed ring. The thin ring spans x 0.059 to
        // 0.061 and so starts exactly at the disc's outer face. A kubikes frame takes neither
        // branch and has only spindle and arms.
        cyl(mesh, 0x151A25, 40, {0.021f, 0, 0}, {0.059f, 0, 0}, 1.18f * c);
        ring(mesh, 40, 0.87f * c, [&](int) { return 0.92f * c; }, 0.06f, 0.002f, 0x384353, 0x384353, 0x384353);
    } else if (f != ClubBike::kubikes) {
        const std::uint32_t e = g ? g->spider : polished ? 0x10C3CED0u : 0x384353u;
        // Radial depth of the big ring. c has to be larger than this, or the inner radius turns
        // negative.
        const float d = wide ? 0.027f : polished ? 0.013f : 0.019f;
        const float inner = c - d;
        // Big ring with its teeth: 2 x teeth outline points alternating root and tip.
        ring(mesh, 2 * teeth, inner, [&](int i) { return (i % 2) ? c - 0.003f : c + 0.003f; }, 0.049f, 0.004f, e,
             0x384353, e == 0x10C3CED0u ? 0x108496A6u : 0x384353u);
        // Face band.
        const std::uint32_t band = polished ? 0x384353u : 0x108496A6u;
        // The big ring's outer face is at x = 0.051. The pockets at 0.0512 and this band at 0.0514
        // stay clear of it and of each other, so no two surfaces coincide.
        for (int k = 0; k < 48; ++k) {
            const float a0 = twoPi * float(k) / 48.0f, a1 = twoPi * float(k + 1) / 48.0f;
            mesh.addQuad(band, at(0.0514f, c - 0.005f, a0), at(0.0514f, c - 0.003f, a0), at(0.0514f, c - 0.003f, a1),
                         at(0.0514f, c - 0.005f, a1), X);
        }
        // Pocket pattern.
        if (!polished) {
            // One step in q is left solid: 12 gives 4 solid steps and 44 pocket quads, 6 gives 8
            // solid steps and 40 quads.
            const int q = eightArm ? 6 : 12;
            const std::uint32_t pocket = mixColor(e, 0x151A25, eightArm ? 0.7f : 0.45f);
            for (int k = 0; k < 48; ++k) {
                if (k % q == 0)
                    continue;
                // The step after a solid one is shorter at both ends, which rounds off the pocket.
                // For a ring 0.019 deep, the usual pocket is 0.009 high and this one 0.004. A ring
                // 0.013 deep would make it negative, which the test for polished prevents. k is at
                // least 1 here, as 0 was skipped.
                const bool afterGap = (k - 1) % q == 0;
                const float r0 = inner + (afterGap ? 0.006f : 0.003f);
                const float r1 = c - (afterGap ? 0.009f : 0.007f);
                const float a0 = twoPi * float(k) / 48.0f, a1 = twoPi * float(k + 1) / 48.0f;
                mesh.addQuad(pocket, at(0.0512f, r0, a0), at(0.0512f, r1, a0), at(0.0512f, r1, a1), at(0.0512f, r0, a1), X);
            }
        }
        // Small ring on a double crankset.
        const bool dbl = !f.isSpecialCrankFrame() && (g ? !g->single : !isSingleRingFrame(f));
        // The small ring spans x 0.040 to 0.044, behind the big ring, which begins at 0.047.
        if (dbl)
            ring(mesh, 40, 0.59f * c, [&](int) { return 0.72f * c; }, 0.042f, 0.004f, 0x108496A6, 0x384353, 0x384353);
        // Spider arms and bolts.
        const int n = g ? g->arms : (polished ? 5 : f.isSpecialCrankFrame() ? 5 : 4);
        const float W = eightArm ? 0.0065f : wide ? 0.017f : 0.009f;
        const float sweep = wide ? 0.57f : 0.24f;
        const std::uint32_t light = mixColor(spider, 0xFFF9E9, 0.25f);
        for (int j = 0; j < n; ++j) {
            // Arms sit at the middle of equal sectors. Four arms start at 45, 135, 225 and 315
            // degrees and are then shifted by 0.16 rad in turn, to about 54, 126, 234 and 306,
            // giving alternating gaps of about 72 and 108 degrees.
            float th = (float(j) + 0.5f) * twoPi / float(n);
            if (n == 4)
                th += j % 2 == 0 ? 0.16f : -0.16f;
            // The bolt circle lies 0.005 outside the ring's inner edge, so the arm ends and bolts
            // land on ring material.
            const float rho = inner + 0.005f;
            // The root is turned back by sweep from the bolt's angle, so the arm leans instead of
            // running radially. Root and bolt share one x, which keeps the cross product with X
            // below from vanishing.
            const Float3 root = at(0.0533f, 0.013f, th - sweep);
            const Float3 bolt = at(0.0533f, rho, th);
            mesh.addLathe(spider, {{0, 0.007f, 0.018f}, {0.53f, 0.006f, W}, {1, 0.004f, W + 0.003f}}, 6, root, bolt, X);
            const Float3 along = normalize(bolt - root);
            const Float3 side = normalize(cross(X, along));
            const Float3 r0{0.0563f, root.y, root.z}, b0{0.0533f, bolt.y, bolt.z};
            mesh.addQuad(light, r0, r0 + side * (0.65f * W), b0 + side * (0.73f * W), b0 + side * (0.43f * W), X);
            // The bolt passes through the ring, and the dark six-sided piece starts where it ends,
            // at x = 0.055.
            cyl(mesh, (eightArm || polished) ? 0x384353u : 0x10C3CED0u, 8, at(0.049f, rho, th), at(0.055f, rho, th), 0.0051f);
            cyl(mesh, 0x151A25, 6, at(0.055f, rho, th), at(0.0555f, rho, th), 0.0027f);
        }
    }

    // Spindle.
    cyl(mesh, M, 16, {-0.066f, 0, 0}, {0.066f, 0, 0}, 0.023f);

    // Crank arms.
    const float L = geo.crankLength;
    const BikeDecalSource &src = BikeMesh::fallbackDecals();
    // Rendered once and used on both arms. Without a groupset the decal stays empty and the plain
    // stripe is drawn instead.
    const BikeDecal word = g ? src.printedText(g->word) : BikeDecal{};
    // s selects the side in x and also the arm's direction in y, which puts the two arms half a
    // turn apart.
    for (float s : {-1.0f, 1.0f}) {
        const Float3 P0{0.06f * s, 0, 0}, P1{0.07f * s, L * s, 0};
        const float A = wide ? 0.024f : 0.018f;
        mesh.addLathe(M, {{0, 0.009f, 0.023f}, {0.21f, 0.01f, A}, {0.9f, 0.008f, 0.013f}, {1, 0.007f, 0.013f}}, 8, P0, P1, X);
        cyl(mesh, polished ? 0x108496A6u : 0x384353u, 12, P0, P0 + X * (0.011f * s), 0.013f);
        cyl(mesh, 0x151A25, 6, P0, P0 + X * (0.012f * s), 0.007f);
        cyl(mesh, M, 10, P1 - X * (0.008f * s), P1 + X * (0.008f * s), 0.014f);
        // The axle starts 0.007 out from P1, inside the boss that reaches 0.008, so no gap shows
        // between them.
        cyl(mesh, 0x108496A6, 8, P1 + X * (0.007f * s), {(geo.pedalOffset + 0.021f) * s, L * s, 0}, 0.0065f);
        // Edge highlight along the +z edge of the outer face.
        const Float3 Z{0, 0, 1};
        const Float3 h0 = P0 + (P1 - P0) * 0.1f, h1 = P1 - (P1 - P0) * 0.11f;
        const std::uint32_t hl = mixColor(M, 0xFFF9E9, polished ? 0.33f : 0.2f);
        mesh.addQuad(hl, h0 + X * (0.007f * s) + Z * 0.013f, h0 + X * (0.007f * s) + Z * 0.018f,
                     h1 + X * (0.006f * s) + Z * 0.011f, h1 + X * (0.006f * s) + Z * 0.009f, X * s);
        if (!g) {
            const Float3 l0 = P0 + (P1 - P0) * 0.23f + X * (0.01f * s), l1 = P0 + (P1 - P0) * 0.71f + X * (0.01f * s);
            mesh.addQuad(polished ? 0xB5BABEu : 0x526074u, l0 + Z * -0.004f, l0 + Z * 0.003f, l1 + Z * 0.002f,
                         l1 + Z * -0.002f, X * s);
        } else if (word.width >= 1 && !word.cells.empty()) {
            const int cols = word.width, rows = word.rows();
            // Cells are square, so the tighter limit decides. With 7 rows the height gives 0.0024
            // and governs up to 44 columns; from 45 on the length limit shrinks the word.
            const float cell = std::min(0.017f / float(rows), 0.108f / float(cols));
            const Float3 B0 = P0 + (P1 - P0) * 0.52f + X * (0.0106f * s);
            // Multiplying by s makes t point towards +y on both arms, while n flips with the side.
            // The word therefore reads correctly from outside on both sides instead of being
            // mirrored on one.
            const Float3 t = normalize(P1 - P0) * s;
            const Float3 n = cross(X, t) * s;
            const std::uint32_t inkc = BikeMesh::ink(M);
            // Adds 0.17 of the height to the position along the arm, which slants the letters.
            auto Q = [&](float u, float w) { return B0 + t * (u + 0.17f * w) + n * w; };
            for (int r = 0; r < rows; ++r) {
                const float w1 = cell * (float(rows) / 2.0f - float(r)), w2 = w1 - cell;
                int k = 0;
                while (k < cols) {
                    if (!word.cells[std::size_t(r * cols + k)]) {
                        ++k;
                        continue;
                    }
                    // Cell k is known to be set, so e2 moves at least one step and the loop
                    // advances. Eight set cells in a row become quads of five and three.
                    int e2 = k;
                    while (e2 < cols && e2 - k < 5 && word.cells[std::size_t(r * cols + e2)])
                        ++e2;
                    const float u0 = cell * (float(k) - float(cols) / 2.0f), u1 = cell * (float(e2) - float(cols) / 2.0f);
                    mesh.addQuad(inkc, Q(u0, w1), Q(u1, w1), Q(u1, w2), Q(u0, w2), X * s);
                    k = e2;
                }
            }
        }
    }
}

// Builds the pedal around its own origin with the axle along x. The design's model name picks the
// shape by exact match; a name that matches no branch gets the last shape, even on frames whose
// default is the cage pedal. side matters only for the axle stub of that last shape, and zero
// counts as the +x side.
void addPedals(WorldMesh &mesh, const RiderKit &kit, int side)
{
    const float s = side < 0 ? -1.0f : 1.0f;
    const ClubBike f = kit.clubBikeOrDefault();
    cyl(mesh, 0x384353, 8, {-0.024f, 0, 0}, {0.024f, 0, 0}, 0.009f);
    const auto custom = RiderKit::customColor(u"pedalColor", kit.design);
    const std::uint32_t B = custom ? *custom : 0x384353u;
    const std::optional<QString> model = BikeMesh::designValue(kit, QStringLiteral("pedals"));
    const Float3 fwd{0, 0, 1};
    if (model && *model == u"Wahoo Speedplay") {
        BikeMesh::addCappedCylinder(mesh, custom ? *custom : 0xE9DE28u, 14, {0, -0.009f, 0}, {0, 0.008f, 0}, 0.025f, fwd);
        BikeMesh::addCappedCylinder(mesh, 0x10C3CED0, 12, {0, 0.008f, 0}, {0, 0.01f, 0}, 0.021f, fwd);
    } else if (model && *model == u"Shimano SPD") {
        for (float z : {-0.019f, 0.019f}) {
            mesh.addBox(B, {0, 0, z}, {0.044f, 0.018f, 0.023f}, X);
            cyl(mesh, 0x10C3CED0, 8, {-0.019f, 0, z}, {0.019f, 0, z}, 0.011f);
        }
    } else if (model && *model == u"Race Face Chester") {
        const std::uint32_t K = custom ? *custom : 0xE6482Bu;
        for (float h : {-1.0f, 1.0f}) {
            mesh.addBox(K, {0.041f * h, 0, 0}, {0.012f, 0.014f, 0.098f}, X);
            mesh.addBox(K, {0, 0, 0.044f * h}, {0.081f, 0.014f, 0.013f}, X);
            // The two passes run this bar along opposite diagonals, forming a cross inside the
            // cage.
            mesh.addLathe(K, {{0, 0.006f, 0.006f}, {1, 0.006f, 0.006f}}, 6, {0.041f * h, 0, -0.046f}, {-0.041f * h, 0, 0.036f}, X);
            // Five pins on either side, at z = -0.042, -0.021, 0, 0.021 and 0.042.
            for (int k = -2; k <= 2; ++k)
                mesh.addLathe(0x10C3CED0, {{0, 0.002f, 0.002f}, {1, 0.002f, 0.002f}}, 4, {0.041f * h, -0.011f, 0.021f * float(k)},
                              {0.041f * h, 0.011f, 0.021f * float(k)}, X);
        }
    } else if (!model && (f == ClubBike::retro || f == ClubBike::stahlmaschine || f == ClubBike::muellrad
                          || f == ClubBike::kubikes || f == ClubBike::intec)) {
        // Reached only when the design has no pedal value, so naming a model replaces the frame's
        // default shape.
        for (float h : {-1.0f, 1.0f}) {
            mesh.addBox(custom ? *custom : 0x202838u, {0.034f * h, 0, 0}, {0.009f, 0.013f, 0.082f}, X);
            mesh.addBox(B, {0, 0, 0.037f * h}, {0.064f, 0.013f, 0.009f}, X);
            mesh.addBox(0xFAAA25, {0, 0, 0.042f * h}, {0.044f, 0.006f, 0.002f}, X);
        }
    } else {
        const bool sl = model && *model == u"Shimano SPD-SL";
        const float E = sl ? 0.036f : 0.029f;
        const std::uint32_t body = custom ? *custom : (model && *model == u"Look Keo") ? 0xDF2937u : 0x151A25u;
        mesh.addLathe(body, {{0, 0.019f, 0.024f}, {0.5f, E, 0.037f}, {1, E - 0.002f, 0.033f}}, 8, {0, -0.009f, 0},
                      {0, 0.007f, 0}, X);
        mesh.addBox(0x108496A6, {0, 0, 0.024f}, {0.035f, 0.014f, 0.009f}, X);
        // s puts the stub on the outer end of the pedal, x 0.022 to 0.028 or its mirror image.
        cyl(mesh, 0x10C3CED0, 6, {0.022f * s, 0, 0}, {0.028f * s, 0, 0}, 0.005f);
    }
}

} // namespace pm::BikeRunningGear
