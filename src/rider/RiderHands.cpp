/*
 * Builds the rider's two hands as geometry appended to a WorldMesh. A hand is a lathed palm, some
 * extra glove pieces unless the style is Bare, and digits swept along lists of six points.
 * holdsFlatBars picks the pose: one set of points curls four fingers alike, the other wraps three
 * and gives the index finger its own path. Coordinates are metres, written for side 0 and mirrored
 * in x for the other side. The joint is set on the mesh before the first piece, since vertices
 * take it from there.
 */
#include "rider/RiderMesh.h"

#include "ride/BikePhysicsProfile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pm {

bool RiderMesh::holdsFlatBars() const
{
    // A kit without a club bike is judged as if it had terraRace.
    return hasFlatBars(kit.design, kit.clubBike.value_or(ClubBike::terraRace));
}

void RiderMesh::addTube(WorldMesh &mesh, std::uint32_t colour, Float3 a, Float3 b, float r, int sides)
{
    mesh.addLathe(colour, {{0, r, r}, {1, r, r}}, sides, a, b, MeshAxes::x);
}

// Sweeps an eight-sided ring along the points and joins neighbouring rings with two triangles per
// side. The axis must not run parallel to the digit, because the ring's plane comes from the cross
// product of the two.
void RiderMesh::addFinger(WorldMesh &mesh, std::span<const Float3> p, std::uint32_t colourA, std::uint32_t colourB,
                          float radius, Float3 axis)
{
    // Ring sizes as factors of the radius: for 0.010 the first ring is 11.3 mm and the sixth 1.2
    // mm, so a six-point digit nearly closes at its tip without a cap.
    static constexpr float taper[6] = {1.13f, 1.05f, 0.99f, 0.88f, 0.74f, 0.12f};
    // Points past the sixth are ignored because taper and rings hold six entries.
    const std::size_t n = std::min<std::size_t>(p.size(), 6);
    if (n < 2)
        return;
    std::array<std::array<Float3, 8>, 6> rings{};
    for (std::size_t i = 0; i < n; ++i) {
        // The direction runs from the previous to the next point, which tilts the ring evenly at a
        // bend; at either end the point itself stands in for the missing neighbour.
        const Float3 dir = normalize(p[std::min(i + 1, n - 1)] - p[i == 0 ? 0 : i - 1]);
        const Float3 side = normalize(cross(axis, dir));
        const Float3 up = cross(dir, side);
        const float r = radius * taper[i];
        for (int j = 0; j < 8; ++j) {
            const float a = float(j) * 3.1415925f / 4;
            rings[i][std::size_t(j)] = p[i] + (side * std::cos(a) + up * std::sin(a)) * r;
        }
    }
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t colour = i <= 2 ? colourA : colourB;
        const Float3 centre = (p[i - 1] + p[i]) * 0.5f;
        for (std::size_t j = 0; j < 8; ++j) {
            const std::size_t j1 = (j + 1) % 8;
            const Float3 a = rings[i - 1][j], b = rings[i][j], c = rings[i][j1], d = rings[i - 1][j1];
            // Outward: away from the digit's axis at this segment.
            mesh.addTriangle(colour, a, b, c, (a + b + c) * (1.0f / 3) - centre);
            mesh.addTriangle(colour, a, c, d, (a + c + d) * (1.0f / 3) - centre);
        }
    }
}

void RiderMesh::addHand(WorldMesh &mesh, int side) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    // Gives joint 18 for side 0 and 21 for side 1.
    mesh.joint = std::int8_t(18 + 3 * side);
    const QString style = designValue(u"gloveStyle");
    const bool bare = style == QLatin1StringView("Bare");
    const std::uint32_t skin = skinColor();
    const std::uint32_t palm = bare ? skin : custom(u"gloveColor").value_or(ink);
    const std::uint32_t light = bare ? skin : mixColor(palm, pearl, 0.1f);
    // Full covers digits to the tip; other glove styles show skin from the third segment on, where
    // addFinger changes colour.
    const std::uint32_t tips = bare ? skin : (style == QLatin1StringView("Full") ? palm : skin);
    const bool flat = holdsFlatBars();

    const Float3 palmEnd = flat ? Float3{0, 0.019f, -0.028f} : Float3{0.019f * E, 0.022f, -0.026f};
    mesh.addLathe(palm,
                  {{0, 0.025f, 0.021f},
                   {0.21f, 0.030f, 0.024f},
                   {0.51f, 0.037f, 0.022f},
                   {0.78f, 0.040f, 0.021f},
                   {0.94f, 0.036f, 0.018f},
                   {1.0f, 0.024f, 0.011f},
                   {1.05f, 0, 0}},
                  14, {0.009f * E, 0.048f, 0.074f}, palmEnd, MeshAxes::x);

    if (!bare) {
        mesh.addLathe(light, {{0, 0, 0}, {0.24f, 0.019f, 0.006f}, {0.74f, 0.024f, 0.007f}, {1, 0, 0}}, 10,
                      {0.010f * E, 0.061f, 0.057f}, {0.019f * E, 0.049f, 0.004f}, MeshAxes::x);
        addTube(mesh, jerseyColor(), {0.030f * E, 0.058f, 0.039f}, {0.036f * E, 0.052f, 0.017f}, 0.004f, 6);
    }

    const std::uint32_t a = bare ? skin : light, b = bare ? skin : tips;
    if (!flat) {
        const Float3 thumb[6] = {{-0.010f * E, 0.033f, 0.041f}, {-0.020f * E, 0.025f, 0.026f},
                                 {-0.026f * E, 0.012f, 0.013f}, {-0.029f * E, 0.004f, -0.003f},
                                 {-0.026f * E, 0.002f, -0.017f}, {-0.021f * E, 0.003f, -0.023f}};
        addFinger(mesh, thumb, a, b, 0.012f, MeshAxes::x);
        const Float3 index[6] = {{0.030f * E, 0.034f, -0.008f}, {0.036f * E, 0.022f, -0.028f},
                                 {0.034f * E, 0.009f, -0.044f}, {0.023f * E, -0.005f, -0.054f},
                                 {0.010f * E, -0.016f, -0.055f}, {0.005f * E, -0.021f, -0.054f}};
        addFinger(mesh, index, a, b, 0.010f, MeshAxes::x);
        for (int k = 0; k < 3; ++k) {
            // m steps 19 mm along z (-13, 6, 25) and kk brings each later finger 3 mm closer to x
            // = 0. These fingers curl in the x-y plane, hence the z axis for their rings.
            const float m = float(19 * k - 13), kk = float(3 * k);
            const Float3 f[6] = {{0.036f * E, 0.029f, (m + 4) / 1000},
                                 {E * (43 - kk) / 1000, 0.015f, m / 1000},
                                 {E * (39 - kk) / 1000, -0.004f, (m - 1) / 1000},
                                 {E * (31 - kk) / 1000, -0.019f, (m - 2) / 1000},
                                 {E * (18 - kk) / 1000, -0.027f, (m - 4) / 1000},
                                 {E * (10 - kk) / 1000, -0.026f, (m - 4) / 1000}};
            addFinger(mesh, f, a, b, k == 2 ? 0.009f : 0.010f, MeshAxes::z);
        }
    } else {
        const Float3 thumb[6] = {{-0.014f * E, 0.031f, 0.043f}, {-0.028f * E, 0.017f, 0.028f},
                                 {-0.036f * E, 0.002f, 0.021f}, {-0.039f * E, -0.012f, 0.016f},
                                 {-0.037f * E, -0.024f, 0.005f}, {-0.035f * E, -0.025f, -0.002f}};
        addFinger(mesh, thumb, a, b, 0.011f, MeshAxes::x);
        for (int k = 0; k < 4; ++k) {
            // Before mirroring, the fingers sit at x = -28, -9, 10 and 29 mm; their roots are 27,
            // 29, 27 and 25 mm high.
            const float x = E * float(19 * k - 28) / 1000;
            const Float3 f[6] = {{x, float(29 - 2 * std::abs(k - 1)) / 1000, -0.009f},
                                 {x, 0.017f, -0.023f},
                                 {x, 0.001f, -0.029f},
                                 {x, -0.018f, -0.021f},
                                 {x, -0.025f, -0.007f},
                                 {x, -0.026f, 0.001f}};
            addFinger(mesh, f, a, b, k == 3 ? 0.0088f : 0.0098f, MeshAxes::x);
        }
    }
}

} // namespace pm
