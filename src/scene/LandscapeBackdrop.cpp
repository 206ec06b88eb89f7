/*
 * Builds the far scenery around a world as one mesh, sorted by joint into relief, clouds and sea.
 * A route gets just a flat plane and the night city a plane with towers; other worlds get a plane,
 * clouds, perhaps a peak, and three rings of hills. One generator with a fixed seed is passed
 * through all steps, so a world looks the same on every build. The order of draws is therefore
 * part of the result: an added or moved draw changes what is built after it.
 */
#include "scene/Landscape.h"

#include "ride/RideWorld.h"
#include "geometry/MeshAxisNames.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pm::Landscape {

namespace {

constexpr float pi = 3.1415925f;

// Horizontal unit vector at angle theta: 0 looks along -z, positive angles turn towards +x.
Float3 dir(float theta)
{
    return {std::sin(theta), 0, -std::cos(theta)};
}

// Derivative of dir, so it points sideways along a ring at the same angle.
Float3 tangentOf(float theta)
{
    return {std::cos(theta), 0, std::sin(theta)};
}

struct HillStyle
{
    // heights and rings are indexed by hill ring, 0 being the farthest. Heights are in metres and
    // scale the noise, so they are not exact crest heights.
    std::uint32_t ground;
    float heights[3];
    std::uint32_t snow; // fixed top colour of ring 0, or 0 when it is picked
    std::vector<std::uint32_t> rings[3];
};

HillStyle hillStyle(RideWorld::Kind kind)
{
    using K = RideWorld::Kind;
    switch (kind) {
    case K::dunes:
        return {0xF8AC58, {148, 98, 63}, 0, {{0xBB7062, 0xC17A60}, {0xDD8F41, 0xE68C47}, {0xFFB03F, 0xF9BD57}}};
    case K::fjord:
        return {0x506273, {542, 278, 85}, 0xE7FBFF, {{0x3E668C, 0x36577C}, {0x3E778A, 0x337488}, {0x35877B, 0x477885}}};
    case K::alpine:
        return {0x84A4C1, {630, 340, 86}, 0xFAFCFF, {{0x587098, 0x6B82AC}, {0x8DB0D1, 0x83A2C3}, {0xC0E2F4, 0x395C78}}};
    case K::blossom:
        return {0x6CB081, {162, 136, 62}, 0, {{0x597399, 0x7867A2}, {0x51798F, 0x518781}, {0x527D66, 0x5F914D}}};
    case K::canyon:
        return {0xE87F41, {276, 185, 106}, 0, {{0xAC3B32, 0xC44432}, {0xC14931, 0xC16440}, {0xE4783B, 0xD64417}}};
    case K::ember:
        return {0x622B36, {240, 141, 54}, 0, {{0x38283F, 0x3C2A52}, {0x492642, 0x602332}, {0x662637, 0x491C39}}};
    case K::midnight:
        // The colour lists are empty, so no hill colour may be picked for this world; backdrop
        // returns before its hill loop.
        return {0x0D152C, {0, 0, 0}, 0, {}};
    case K::vuraz:
    case K::real:
        break;
    }
    return {0x73787B,
            {340, 135, 58},
            0xF3FBFF,
            {{0x6A8BB1, 0x829FC3, 0x7197B8, 0x5C82A8},
             {0x448894, 0x468D92, 0x4D958C, 0x4E8494},
             {0x3A8B75, 0x2B7977, 0x408783, 0x52926A}}};
}

} // namespace

void addSkyline(WorldMesh &m, LandscapeRandom &random)
{
    for (int i = 0; i < 3; ++i) {
        // Radii are 1100, 826 and 552 m. The angles reach 2.28 rad to either side, which leaves an
        // opening behind (+z).
        const float R = 1100.0f - 274.0f * float(i);
        for (int k = -60; k <= 60; ++k) {
            const float theta = 0.038f * float(k);
            // Nearer rings are lowered further by the divisor. A draw of 0.5 gives 341 m on the
            // outer ring but about 73 m on the inner one.
            const float H = R * (random.next() * 0.42f + 0.1f) / (1.0f + 0.68f * float(i));
            const float w = R * (random.next() * 0.03f + 0.033f);
            const std::uint32_t body = random.element({0x242968, 0x25163E, 0x202C52, 0x4E2764});
            const std::uint32_t accent = random.element({0xFF31EC, 0x8F76FF, 0x46FFFF, 0xFF715B});
            const Float3 P = dir(theta) * R;
            const Float3 along = tangentOf(theta);
            m.addBox(body, P + up * (H / 2), {w, H, w}, along);
            // Slightly wider than the tower, so the glowing edge stands out around the roof.
            m.addBox(accent, P + up * H, {1.03f * w, 1.9f, 1.03f * w}, along);
            // Every fourth tower carries a mast from the roof to 1.2 times its height, with a lamp
            // on the tip.
            if (k % 4 == 0) {
                m.addLathe(accent, {{0, 1.23f, 1.23f}, {1, 1.23f, 1.23f}}, 6, P + up * H, P + up * (1.2f * H), X);
                m.addEllipsoid(accent, 4, 2, P + up * (1.2f * H), {2.7f, 2.7f, 2.7f});
            }
        }
    }
}

void addPeak(const RideWorld &world, LandscapeRandom &random, WorldMesh &m)
{
    const bool ember = world.kind() == RideWorld::Kind::ember;
    const Float3 centre{ember ? 430.0f : -320.0f, 0, -1230};
    const float Ht = ember ? 681.0f : 486.0f;
    const std::uint32_t summit = ember ? 0xFF5D19 : 0xF5FCFF;
    const std::vector<std::uint32_t> list =
        ember ? std::vector<std::uint32_t>{0x28142D, 0x3F1E38, 0x542A3C} : std::vector<std::uint32_t>{0x486797, 0x626796, 0x4A5998};
    Float3 p1, p2, p3, p4;
    for (int i = 0; i <= 52; ++i) {
        // The last step uses exactly 0 rather than a rounded full turn, so the top rim and the
        // foot end on their starting points.
        const float phi = i == 52 ? 0.0f : pi * float(i) / 26.0f;
        const Float3 d{std::sin(phi), 0, std::cos(phi)};
        const float r2 = random.next() * 43.0f + 215.0f;
        const float r3 = random.next() * 62.0f + 388.0f;
        const Float3 q1 = centre + d * 92.0f + up * Ht;
        const Float3 q2 = centre + d * r2 + up * (0.78f * Ht);
        const Float3 q3 = centre + d * r3 + up * (0.45f * Ht);
        const Float3 q4 = centre + d * 750.0f;
        // The first pass has no previous column yet; it just stores its points.
        if (i >= 1) {
            const Float3 facing{std::sin(phi), 1, std::cos(phi)};
            // The snow peak has a plain white top band. The volcano shows the glowing colour on
            // every third segment and picks a dark one for the rest.
            const std::uint32_t top = ember && i % 3 != 0 ? random.element(list) : summit;
            m.addQuad(top, p1, q1, q2, p2, facing);
            m.addQuad(random.element(list), p2, q2, q3, p3, facing);
            m.addQuad(random.element(list), p3, q3, q4, p4, facing);
            // Lava streams follow the surface edge from the rim down to the third ring of points,
            // thinner on the lower part.
            if (ember && i % 5 == 0) {
                m.addLathe(0xFF5D19, {{0, 7, 7}, {1, 7, 7}}, 6, q1, q2, X);
                m.addLathe(0xFF5D19, {{0, 5, 5}, {1, 5, 5}}, 6, q2, q3, X);
            }
        }
        p1 = q1;
        p2 = q2;
        p3 = q3;
        p4 = q4;
    }
}

WorldMesh backdrop(const RideWorld &world)
{
    WorldMesh m;
    if (world.isRoute()) {
        m.joint = 1;
        // Lies 55 m under the lowest elevation, so the plane stays beneath the road.
        const float y = float(world.minimumElevation() - 55.0);
        m.addTriangle(0x637B69, {-4000, y, 4000}, {4000, y, 4000}, {4000, y, -4000}, up);
        m.addTriangle(0x637B69, {-4000, y, 4000}, {4000, y, -4000}, {-4000, y, -4000}, up);
        return m;
    }
    using K = RideWorld::Kind;
    const K kind = world.kind();
    LandscapeRandom random{0xF0F046239439ACEDULL};
    const bool sea = kind == K::vuraz || kind == K::fjord;
    // In the two sea worlds the ground plane goes on the sea joint; the hills still go on joint 1.
    m.joint = sea ? 3 : 1;
    const HillStyle style = hillStyle(kind);
    m.addTriangle(style.ground, {-2800, 0, 1800}, {2800, 0, 1800}, {2800, 0, -2500}, up);
    m.addTriangle(style.ground, {-2800, 0, 1800}, {2800, 0, -2500}, {-2800, 0, -2500}, up);
    if (kind == K::midnight) {
        addSkyline(m, random);
        return m;
    }
    // Height from which clouds and hills are measured, a little under the middle of the elevation
    // range: 100 m to 300 m gives 184 m.
    const float base =
        kind == K::vuraz ? 0.0f : float(0.46 * (world.minimumElevation() + world.maximumElevation()));

    // Clouds.
    m.joint = 2;
    for (int v = -10; v <= 10; ++v) {
        // Dunes keep five of the 21 clouds. Skipping happens before any draw, so a skipped cloud
        // uses none.
        if (kind == K::dunes && v % 4 != 0)
            continue;
        const float theta = 0.19f * float(v);
        const float hc = random.next() * 360.0f + (base + 260.0f);
        // A draw of 0.5 gives np = 9 and so ten puffs, as the loop below includes both ends.
        const int np = int(std::floor(random.next() * 6.0f + 6.0f));
        const float F = random.next() * 60.0f + 48.0f;
        const Float3 centre = dir(theta) * 2010.0f + up * hc;
        for (int i = 0; i <= np; ++i) {
            const float Kf = float(i) / float(np);
            const float e = random.next() * 150.0f - 75.0f;
            // The sine makes the middle puffs tall and leaves the end ones at 0.25 F. Lifting by
            // 0.68 L then raises the tall ones more, which gives a domed outline.
            const float L = F * (0.25f + std::sin(pi * Kf) * (random.next() * 1.03f + 0.55f));
            m.addEllipsoid(0xFFFEEF, 11, 7,
                           centre + tangentOf(theta) * (4.8f * F * (Kf - 0.5f)) + dir(theta) * e + up * (0.68f * L),
                           {F, L, F});
        }
    }

    // Back to the relief joint for the peak and the hills, neither of which sets it.
    m.joint = 1;
    if (kind == K::blossom || kind == K::ember)
        addPeak(world, random, m);

    // Hills: three rings, farthest first.
    static constexpr float radii[3] = {1400, 850, 550};
    for (int i = 0; i < 3; ++i) {
        const float R = radii[i];
        const float A = style.heights[i];
        const auto &colours = style.rings[i];
        Float3 pT, pS, pC, pB;
        for (int k = -64; k <= 64; ++k) {
            const float theta = 0.032f * float(k);
            float sigma = 1;
            if (sea) {
                // Lowers the hills around 0.75 rad, to 40 % at the centre and about 78 % at 0.28
                // rad from it, opening a view to the right.
                const float t = (theta - 0.75f) / 0.28f;
                sigma = 1.0f - 0.6f * std::exp(-(t * t));
            }
            sigma = sigma * A *
                    (0.17f * std::cos(8.0f * float(i) + 16.0f * theta - 1.6f) + 0.095f * std::sin(67.0f * theta + float(i)) +
                     0.76f + 0.26f * random.next());
            if (kind == K::canyon || kind == K::dunes)
                sigma = 0.14f * sigma + A * (0.28f * std::sin(4.0f * std::floor(4.0f * theta) + float(i)) + 0.78f);
            const float rho = R * (random.next() * 0.065f + 0.97f);
            const Float3 d = dir(theta), along = tangentOf(theta);
            const Float3 T = d * rho + up * (base + sigma);
            // Capped at the crest height; otherwise the shoulder S could rise above T and lie
            // behind it.
            const float q = std::min(A * (random.next() * 0.29f + 0.56f), sigma);
            const float e4 = random.next() * 32.0f - 16.0f;
            const Float3 S = d * (rho - 0.72f * (sigma - q)) + along * e4 + up * (base + q);
            const float e5 = random.next() * 44.0f - 22.0f;
            const Float3 C = d * (rho - 0.64f * sigma) + along * e5 + up * (base + 0.3f * sigma);
            // The profile comes nearer as it descends. For a crest of 600 m and q = 420, S lies
            // about 130 m inside T, C 384 m and B 420 m. B ignores base and sits at -15 m, below
            // the ground plane, so the foot is hidden.
            const Float3 B = d * (rho - 0.7f * sigma) - up * 15.0f;
            if (k > -64) {
                // Upwards and back towards the centre, where the rider is.
                const Float3 facing{-std::sin(theta), 1, std::cos(theta)};
                // With a fixed snow colour no pick is made here, so such worlds use fewer picks on
                // ring 0.
                const std::uint32_t top = i == 0 && style.snow ? style.snow : random.element(colours);
                m.addTriangle(top, pT, T, S, facing);
                m.addTriangle(top, pT, S, pS, facing);
                const std::uint32_t middle = random.element(colours);
                m.addTriangle(middle, pS, S, C, facing);
                m.addTriangle(middle, pS, C, pC, facing);
                const std::uint32_t lower = random.element(colours);
                m.addTriangle(lower, pC, C, B, facing);
                m.addTriangle(lower, pC, B, pB, facing);
            }
            pT = T;
            pS = S;
            pC = C;
            pB = B;
        }
    }
    return m;
}

} // namespace pm::Landscape
