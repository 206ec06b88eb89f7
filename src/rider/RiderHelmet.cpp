/*
 * Builds the helmet from a parametric dome: helmetPoint maps a lateral angle a and a fore-aft
 * angle b to a position, and ribNormal gives the matching outward direction. addHelmet samples the
 * dome one half at a time, joins each row of ribs to the previous one, then adds brim, logo and
 * rear parts. The logo and brim use the same mapping, so they follow the shell. Vents come from
 * shifting and sinking ribs, not from cutting holes, which keeps 20 ribs in each row and lets rows
 * be joined index by index.
 */
#include "kit/KitDecal.h"
#include "rider/RiderMesh.h"
#include "rider/RiderMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The cycling helmet: a dome sampled on a grid of ribs (17 fore-aft columns of 20 lateral ribs
// per half) with vents by shell style, rims, an optional forehead logo and the rear retention
// parts. Head space in metres; the caller's joint is kept.

namespace pm {

namespace {

using rmath::pi;
// Set on shell and band colours but not on vent colours. It also keeps a painted colour from
// matching plain ink in the flat-shading test, provided ink lacks this bit.
constexpr std::uint32_t paint = 0x80000000;

void appendVertex(WorldMesh &mesh, const RiderMesh::Rib &rib, std::uint32_t colour)
{
    WorldVertex v;
    v.x = rib.p.x;
    v.y = rib.p.y;
    v.z = rib.p.z;
    v.rgb = colour;
    v.normal[0] = packNormal(rib.n.x);
    v.normal[1] = packNormal(rib.n.y);
    v.normal[2] = packNormal(rib.n.z);
    v.joint = mesh.joint;
    mesh.vertices.push_back(v);
}

// Unit direction with b = -pi/2 at the front and 0 at the crown. It treats the dome as a sphere,
// so it only approximates the surface normal.
Float3 ribNormal(float a, float b)
{
    return {std::sin(a), std::cos(a) * std::cos(b), std::cos(a) * std::sin(b)};
}

} // namespace

// o moves the point outwards along ribNormal, in metres. The back half is longer than the front
// and drops lower: with o = 0, y on the centre line is 0.139 at the crown, 0.048 at the front edge
// and -0.025 at the rear. At a = pi/2 the angle b drops out, so a whole side edge collapses into
// one point.
Float3 RiderMesh::helmetPoint(bool aero, float a, float b, float o)
{
    const float d = std::sin(b);
    const float e = d < 0 ? 0.126f : aero ? 0.177f : 0.149f;
    const float f = d > 0 ? d * d : 0.0f;
    const float ca = std::cos(a), cb = std::cos(b);
    return {(0.101f + o) * std::sin(a),
            0.032f + ca * (cb * (0.091f + 0.016f * f) + 0.016f - 0.073f * f) + o * ca * cb,
            (e + o) * ca * d};
}

std::uint32_t RiderMesh::helmetShellColor() const
{
    return custom(u"helmetColor").value_or(RiderKit::finishRGB(kit.helmet));
}

// An explicit trim wins; otherwise the trim contrasts with the shell colour in use, custom before
// kit finish.
std::uint32_t RiderMesh::helmetTrimColor() const
{
    if (const auto trim = custom(u"helmetTrim"))
        return *trim;
    if (const auto shell = custom(u"helmetColor"))
        return contrastInk(*shell);
    return finishContrast(kit.helmet);
}

void RiderMesh::addHelmet(WorldMesh &mesh) const
{
    const RiderKit::Shell style = kit.shell;
    const bool aero = style == RiderKit::Shell::aero;
    const std::uint32_t shell = helmetShellColor();
    const std::uint32_t trim = helmetTrimColor();
    const std::uint32_t band = trim | paint;
    const float ventScale = style == RiderKit::Shell::vented ? 0.085f : 0.104f;
    // Vented opens all three columns, aero only the outermost one behind row 8, and the other
    // styles the middle one.
    auto isVentRow = [&](int k, int m) {
        switch (style) {
        case RiderKit::Shell::vented: return true;
        case RiderKit::Shell::aero: return k == 2 && m > 8;
        default: return k == 1;
        }
    };
    auto h = [aero](float a, float b, float o = 0) { return helmetPoint(aero, a, b, o); };

    for (const int J : {-1, 1}) {
        const std::uint32_t half =
            ((style == RiderKit::Shell::split && J > 0) ? trim : shell) | paint;
        const std::uint32_t top = style == RiderKit::Shell::stripe ? band : half;

        std::array<Rib, 20> prev{}, cur{};
        for (int m = 0; m <= 16; ++m) {
            const float b = (float(m) / 16 - 0.5f) * pi;
            int count = 0;
            // Appends the next rib of the row. The calls below add exactly 20 (2, then 3 x 4 plus
            // 2 between the columns, then 4), which is the capacity of cur, so another rib needs
            // larger arrays and loop bounds.
            auto rib = [&](float magnitude, float offset, std::uint32_t colour, bool wall) {
                const float a = float(J) * magnitude;
                cur[count++] = Rib{helmetPoint(aero, a, b, offset), colour, ribNormal(a, b), wall};
            };
            rib(0, 0, top, false);
            rib(0.145f, 0, top, false);
            for (int k = 0; k < 3; ++k) {
                const float O = 0.29f + 0.332f * float(k) + 0.029f * std::sin(4.7f * float(m) / 16);
                float v = 0;
                if (isVentRow(k, m)) {
                    // A column can hold a front and a rear vent, with rows 8 and 9 solid between
                    // them. For k = 0, row 2 gives min(6, 1) = 1 and v = 0.72; row 3 gives 2,
                    // clamped to a full 1.
                    const float near = float(std::min(8 - m - k, m - 1 - k));
                    const float far = float(std::min(16 - k / 2 - m, m - 9));
                    v = std::clamp(0.72f * std::max(near, far), 0.0f, 1.0f);
                }
                // The 0.024 keeps the four ribs apart and in rising order where there is no vent.
                const float R = ventScale * v + 0.024f;
                const bool vent = v > 0;
                rib(O - R, 0, half, false);
                rib(O - 0.62f * R, -0.011f * v, vent ? graphite : half, vent);
                rib(O + 0.62f * R, -0.011f * v, vent ? ink : half, false);
                rib(O + R, 0, vent ? ink : half, vent);
                if (k < 2)
                    rib(O + 0.169f, 0.001f, half, false);
            }
            rib(1.16f, 0, half, false);
            const float t = std::sin(float(m - 2) * pi / 10);
            const bool banded = !aero && m >= 3 && m <= 11;
            // The trim band is widest at row 7, from 1.16 to 1.232, and tapers both ways. 1.16216
            // is the sine branch's value at its 0.03 limit, which keeps this rib apart from the
            // one before.
            rib(t >= 0.03f ? 1.16f + 0.072f * t : 1.16216f, 0, banded ? band : half, false);
            rib(1.39f, 0, half, false);
            rib(pi / 2, 0, half, false);

            if (m > 0) {
                const auto &A = prev;
                const auto &B = cur;
                for (int l = 1; l < 20; ++l) {
                    // Cells touching a vent are flat shaded in one colour, with a wall's colour
                    // preferred over ink; the others use the rib normals.
                    const bool flat = B[l].wall || A[l].wall || A[l].color == ink || B[l].color == ink;
                    if (flat) {
                        const std::uint32_t colour = B[l].wall ? B[l].color : A[l].wall ? A[l].color : ink;
                        const Float3 ref = A[l - 1].n + A[l].n + B[l].n + B[l - 1].n;
                        mesh.addTriangle(colour, A[l - 1].p, A[l].p, B[l].p, ref);
                        mesh.addTriangle(colour, A[l - 1].p, B[l].p, B[l - 1].p, ref);
                    } else {
                        const std::uint32_t colour = B[l].color;
                        // At the last rib both rows share the side point, so this triangle would
                        // have no area.
                        if (l < 19) {
                            appendVertex(mesh, A[l - 1], colour);
                            appendVertex(mesh, A[l], colour);
                            appendVertex(mesh, B[l], colour);
                        }
                        appendVertex(mesh, A[l - 1], colour);
                        appendVertex(mesh, B[l], colour);
                        appendVertex(mesh, B[l - 1], colour);
                    }
                }
            }
            prev = cur;
        }

        for (const float b : {-pi / 2, pi / 2}) {
            for (int j = 0; j <= 12; ++j) {
                // j + 1 reaches 13, which is pi/2, so the brim runs from the centre line to the
                // side point.
                const float a0 = float(J * j) * pi / 26, a1 = float(J * (j + 1)) * pi / 26;
                const Float3 N0 = h(a0, b), N1 = h(a1, b);
                const Float3 lift{0, 0.005f, 0}, drop{0, 0.012f, 0};
                const Float3 P0 = h(a0, b, -0.003f) - lift, P1 = h(a1, b, -0.003f) - lift;
                const Float3 S0 = h(a0, b, -0.008f) - drop, S1 = h(a1, b, -0.008f) - drop;
                const Float3 r{std::sin(a0), std::cos(b) * std::cos(a0), std::sin(b) * std::cos(a0)};
                mesh.addQuad(half, N0, N1, P1, P0, r);
                mesh.addQuad(ink, P0, P1, S1, S0, r);
                mesh.addQuad(graphite, S0, S1, 0.66f * S1, 0.66f * S0, -MeshAxes::y);
            }
        }
    }

    if (kit.design && kit.design->contains(QStringLiteral("helmetLogo"))) {
        const Float3 forward{0, 0, -1};
        // These styles bring trim colour to the forehead, and the logo is drawn in trim. A
        // contrasting patch 1 mm above the shell keeps it visible; the logo lies over it at 2 mm.
        if (style == RiderKit::Shell::split || style == RiderKit::Shell::stripe) {
            const std::uint32_t backing = contrastInk(trim);
            for (int j = -3; j <= 2; ++j) {
                for (int k = -2; k <= 1; ++k) {
                    const float a0 = 0.076f * float(j), a1 = 0.076f * float(j + 1);
                    const float b0 = -1.31f + 0.115f * float(k), b1 = b0 + 0.115f;
                    mesh.addQuad(backing, h(a0, b0, 0.001f), h(a1, b0, 0.001f), h(a1, b1, 0.001f),
                                 h(a0, b1, 0.001f), forward);
                }
            }
        }
        const KitDecal decal = KitDecal::fromText(designValue(u"helmetLogo"));
        const int w = decal.width;
        const int rows = decal.rows();
        if (w > 0 && rows > 0) {
            // Fits the logo into a 38 mm square with square cells: 16 columns by 8 rows give 2.375
            // mm cells and a 38 by 19 mm print.
            const float c = std::min(0.038f / float(rows), 0.038f / float(w));
            const float halfRows = float(rows) / 2, halfWidth = float(w) / 2;
            for (const KitDecal::Run &run : decal.runs()) {
                const float bTop = (halfRows - float(run.row)) * c / 0.098f - 1.31f;
                const float bBottom = (halfRows - float(run.row) - 1) * c / 0.098f - 1.31f;
                // Dividing by the dome's half width turns metres into an angle. The minus sign
                // runs columns towards -x, so the logo reads left to right from in front.
                const float aj = (float(run.begin) - halfWidth) * c / -0.101f;
                const float aN = (float(run.end) - halfWidth) * c / -0.101f;
                mesh.addQuad(trim, h(aj, bTop, 0.002f), h(aN, bTop, 0.002f), h(aN, bBottom, 0.002f),
                             h(aj, bBottom, 0.002f), forward);
            }
        }
    }

    for (const float L : {-1.0f, 1.0f}) {
        mesh.addLathe(graphite, {{0, 0.009f, 0.006f}, {1, 0.012f, 0.004f}}, 5, {0, -0.035f, 0.121f},
                      {0.058f * L, -0.029f, 0.094f}, MeshAxes::y);
        const Float3 X = h(0.105f * L, 1.52f, 0.001f), Y = h(0.35f * L, 1.47f, 0.001f);
        const Float3 up{0, 0.005f, 0};
        mesh.addQuad(pearl, X, Y, Y + up, X + up, MeshAxes::z);
    }
    mesh.addLathe(ink, {{0, 0, 0}, {0, 0.013f, 0.013f}, {1, 0.013f, 0.013f}, {1, 0, 0}}, 12,
                  {0, -0.035f, 0.119f}, {0, -0.035f, 0.134f}, MeshAxes::x);
    mesh.addLathe(trim, {{0, 0, 0}, {0, 0.008f, 0.008f}, {1, 0.008f, 0.008f}, {1, 0, 0}}, 10,
                  {0, -0.035f, 0.134f}, {0, -0.035f, 0.135f}, MeshAxes::x);
}

} // namespace pm
