/*
 * Builds roadside and distant scenery out of boxes, triangles, quads, tubes and lathes added to
 * the caller's mesh. The gantry, board and flag are placed from a road frame, by offsets along its
 * right vector and up, with their markings facing against the tangent. The trees, house, balloon,
 * boat and island grow from a single point and take their variations from the caller's random
 * generator, so the number and order of draws are part of the result.
 */
#include "geometry/LandscapeProps.h"
#include "geometry/MeshAxisNames.h"

#include <cmath>

namespace pm::Landscape {

namespace {

void rod(WorldMesh &m, std::uint32_t rgb, int sides, float radius, Float3 from, Float3 to)
{
    m.addTube(rgb, sides, from, to, radius);
}

} // namespace

void addGantry(WorldMesh &m, bool finish, const RoadFrame &road)
{
    const Float3 P = road.position, T = road.tangent, R = road.right;
    const Float3 B = -T;
    constexpr std::uint32_t dark = 0x086647, green = 0x25EC7C, white = 0xF6FFE8;
    for (float s : {-1.0f, 1.0f}) {
        const Float3 F = road.offsetPoint(4.02f * s, 0);
        m.addBox(dark, F + up * 2.6f, {0.6f, 5.25f, 0.64f}, R);
        // Narrower but deeper than the dark post (0.44 against 0.6, 0.68 against 0.64), so the
        // green shows as a stripe on the front and back with dark edges.
        m.addBox(green, F + up * 2.56f, {0.44f, 4.52f, 0.68f}, R);
        for (float k : {2.15f, 2.58f, 3.01f}) {
            // Half the green box's depth is 0.34, so 0.36 puts the chevrons 0.02 in front of it.
            // Each of the two arms is a slanted band 0.13 high, made of two triangles.
            const Float3 A = F + B * 0.36f + up * k;
            for (float a : {-1.0f, 1.0f}) {
                const Float3 C = A + R * (0.24f * a) - up * 0.19f;
                m.addTriangle(white, A, C, C - up * 0.13f, B);
                m.addTriangle(white, A, C - up * 0.13f, A - up * 0.13f, B);
            }
        }
    }
    m.addBox(green, road.offsetPoint(0, 5.21f), {8.82f, 1.1f, 0.75f}, R);
    // The dark panel is smaller than the green one but 0.05 deeper, so it stands out on both faces
    // and leaves a green border.
    m.addBox(dark, road.offsetPoint(0, 5.17f), {8.35f, 0.76f, 0.8f}, R);
    for (int j = -12; j <= 12; ++j) {
        const Float3 Q = P + R * (0.31f * float(j)) + Float3{0, 5.17f, 0} + B * 0.41f;
        // Comparing with 0 also works for negative j, where an odd number gives a remainder of -1.
        const bool even = j % 2 == 0;
        if (finish) {
            // Even columns sit 0.16 above the centre line and odd ones 0.16 below. With boxes 0.32
            // high the two rows just meet, which gives a chequer.
            m.addBox(white, even ? Q + up * 0.16f : Q - up * 0.16f, {0.31f, 0.32f, 0.03f}, R);
        } else if (even) {
            const Float3 apex = Q + up * 0.26f;
            for (float a : {-1.0f, 1.0f}) {
                const Float3 end = Q + R * (0.26f * a) - up * 0.06f;
                m.addTriangle(green, apex, end, end - up * 0.18f, B);
                m.addTriangle(green, apex, end - up * 0.18f, apex - up * 0.18f, B);
            }
        }
    }
    // A is a tile's left edge, so the range stops at 11: the 24 tiles run from -3.36 to 11 × 0.28
    // + 0.28 = 3.36, centred on the road. The height of 0.018 lifts them off the road's plane.
    for (int i = -12; i <= 11; ++i) {
        const Float3 A = road.offsetPoint(0.28f * float(i), 0.018f);
        const bool even = i % 2 == 0;
        // At the finish the row ahead is white on even tiles and the row behind on odd ones, a
        // chequer two tiles deep; otherwise both rows are plain green.
        const std::uint32_t ahead = finish && even ? white : green;
        const std::uint32_t behind = finish && !even ? white : green;
        m.addQuad(ahead, A + T * 0.27f, A + T * 0.27f + R * 0.28f, A + R * 0.28f, A, up);
        m.addQuad(behind, A, A + R * 0.28f, A - T * 0.27f + R * 0.28f, A - T * 0.27f, up);
    }
}

void addKilometreBoard(WorldMesh &m, const RoadFrame &road)
{
    const Float3 R = road.right;
    for (float s : {-1.0f, 1.0f}) {
        const Float3 C = road.offsetPoint(4.02f * s, 2.45f);
        m.addBox(0x163951, C, {0.58f, 4.92f, 0.69f}, R);
        // This band and the base below it are larger than the post in width and depth, so they
        // wrap around it instead of sharing its faces.
        m.addBox(0xFF632D, C + up * 1.68f, {0.62f, 0.76f, 0.72f}, R);
        m.addBox(0xF3EBD8, C - up * 1.78f, {0.85f, 1.4f, 0.82f}, R);
    }
    m.addBox(0xFF6226, road.offsetPoint(0, 5.17f), {8.7f, 0.96f, 0.74f}, R);
    for (int i = -16; i <= 16; ++i) {
        // Alternate tiles differ in height by 0.25, exactly one tile, so the 33 columns form two
        // chequered rows. The beam's half depth is 0.37, so tiles centred at 0.38 stand 0.03 out
        // of it.
        const float h = i % 2 == 0 ? 4.92f : 5.17f;
        m.addBox(0xFFF4CE, road.offsetPoint(0.25f * float(i), h) - road.tangent * 0.38f, {0.25f, 0.25f, 0.04f}, R);
    }
}

void addBannerFlag(WorldMesh &m, bool orange, const RoadFrame &road, float s)
{
    const Float3 T = road.tangent, R = road.right;
    const Float3 F = road.offsetPoint(4.24f * s, 0);
    const Float3 K = F + up * 4.26f;
    rod(m, 0x253D55, 6, 0.032f, F, K);
    const std::uint32_t colour = orange ? 0xFF5922 : 0x165773;
    // The sign of s picks the side of the road and also the direction of the cloth, so the flag
    // flies outwards on either side. The cloth is 3.26 high at the pole and 2.74 at its outer
    // edge.
    const Float3 O = R * (0.77f * s);
    m.addTriangle(colour, K, K + O - up * 0.27f, K + O - up * 3.01f, -T);
    m.addTriangle(colour, K, K + O - up * 3.01f, K - up * 3.26f, -T);
    for (float d : {0.86f, 1.29f}) {
        // The shift of 0.02 against the tangent keeps the stripes in front of the cloth; they rise
        // by 0.3 towards the outer edge.
        const Float3 G = K - up * d - T * 0.02f;
        const Float3 H = G + R * (0.76f * s) + up * 0.3f;
        m.addTriangle(0xFFF7DD, G, H, H - up * 0.19f, -T);
        m.addTriangle(0xFFF7DD, G, H - up * 0.19f, G - up * 0.19f, -T);
    }
}

// Every length is a multiple of z, which is the height of the finished tree: the top tier ends at
// (0.6 + 0.4) × z.
void addTree(WorldMesh &m, LandscapeRandom &random, Float3 b, float z)
{
    const float trunk = 0.026f * z;
    rod(m, 0x7D5343, 5, trunk, b, b + up * (0.6f * z));
    // Drawn once before the loop, so the three tiers share one spread. With z = 10 and a draw of
    // 0.5 their radii are 2.1, 1.72 and 1.34.
    const float u1 = random.next();
    for (int i = 0; i < 3; ++i) {
        const float r = (0.16f + 0.099999994f * u1) * z * (1.0f - 0.18f * float(i));
        std::uint32_t colour = 0x2A835A;
        if (i == 0)
            colour = random.element({0x166758, 0x236B57, 0x285E55});
        else if (i == 2)
            colour = random.element({0x38975D, 0x389265, 0x4EA556});
        // Two profile points at 0 close the cone's underside before it tapers to the tip. Each
        // tier starts 0.19 z below the tip of the one beneath, so no gap shows.
        m.addLathe(colour, {{0, 0, 0}, {0, r, r}, {1, 0, 0}}, 7, b + up * ((0.21f + 0.2f * float(i)) * z),
                   b + up * ((0.6f + 0.2f * float(i)) * z), xAxis);
    }
}

// Approximates an ellipsoid with rings every 36 degrees from pole to pole: the position is (1 -
// cos) / 2 and the radius is the sine, such as 0.0955 and 0.588 at 36 degrees. The widest rings
// reach 0.951 of a and b.
void addRoundLathe(WorldMesh &m, std::uint32_t rgb, Float3 centre, float halfHeight, float a, float b)
{
    m.addLathe(rgb,
               {{0, 0, 0},
                {0.0954915f, 0.58778524f * a, 0.58778524f * b},
                {0.3454915f, 0.9510565f * a, 0.9510565f * b},
                {0.6545085f, 0.95105654f * a, 0.95105654f * b},
                {0.9045085f, 0.58778536f * a, 0.58778536f * b},
                {1, 0, 0}},
               7, centre - up * halfHeight, centre + up * halfHeight, xAxis);
}

void addBroadleafTree(WorldMesh &m, LandscapeRandom &random, Float3 b, float z)
{
    static constexpr std::uint32_t foliage[] = {0x66AF3D, 0x99BF3D, 0x63AC4B, 0x83BF44, 0xD3C342};
    const Float3 T0 = b + up * (0.62f * z);
    rod(m, 0x815846, 6, 0.04f * z, b, T0);
    const std::uint32_t crown = random.element(foliage);
    for (int i = 0; i < 6; ++i) {
        // A turn of 2.399 radians, about 137.5 degrees, per limb spreads the five outer ones
        // around the trunk without lining them up.
        const float phi = 2.399f * float(i);
        float t = 0.21f * z, reach = 0;
        // Limb 0 is the fixed middle of the crown and draws nothing; the others draw their height,
        // then their size, then for i = 2 and 5 a colour of their own.
        if (i >= 1) {
            t = (0.17f * random.next() - 0.05f) * z;
            reach = 0.17f * z;
        }
        const Float3 E = T0 + up * t + Float3{std::sin(phi), 0, std::cos(phi)} * reach;
        rod(m, 0x815846, 5, 0.022f * z, b + up * (0.28f * z), E);
        float g = 0.22f * z, h = 0.2508f * z;
        std::uint32_t colour = crown;
        if (i >= 1) {
            const float k = 0.15f + 0.065f * random.next();
            g = k * z;
            h = 1.14f * k * z;
            if (i % 3 == 2)
                colour = random.element(foliage);
        }
        addRoundLathe(m, colour, E, h, g, g);
    }
}

// Here a is the centre of the 8 × 10 × 10 body, not its foot. F is the facing direction and should
// be a level unit vector, since S, the direction along the ridge, is its cross product with up.
void addHouse(WorldMesh &m, LandscapeRandom &random, Float3 a, Float3 F)
{
    const Float3 U = up;
    const Float3 S = cross(F, U);
    const std::uint32_t wall = random.element({0xFFE6BB, 0xFFF2D5, 0xF7BA7A, 0xFFD789});
    const std::uint32_t roof = random.element({0xCC5032, 0xDF5C35, 0xDB6B49});
    m.addBox(wall, a, {8, 10, 10}, F);
    // One loop serves two directions: p picks a roof slope along F and, separately, a gable end
    // along S. The roof reaches 0.7 past the front and back walls and 0.57 past the gables.
    for (float p : {-1.0f, 1.0f}) {
        const Float3 eave = a + U * 4.84f + F * (4.7f * p);
        const Float3 ridge = a + U * 7.7f;
        m.addTriangle(roof, eave - S * 5.57f, eave + S * 5.57f, ridge + S * 5.57f, up);
        m.addTriangle(roof, eave - S * 5.57f, ridge + S * 5.57f, ridge - S * 5.57f, up);
        const Float3 X = a + S * (5 * p);
        // The base at 4.98 lies just under the body's top at 5, so wall and gable join without a
        // slit.
        m.addTriangle(wall, X + U * 4.98f - F * 4.4f, X + U * 4.98f + F * 4.4f, X + U * 7.7f, S * p);
        const Float3 attic = X + S * (0.04f * p) + U * 5.87f;
        m.addBox(0x305066, attic, {0.91f, 1.21f, 0.13f}, F);
        m.addBox(0xFFF1DE, attic - U * 0.62f, {1.17f, 0.13f, 0.24f}, F);
        for (float q : {-1.0f, 1.0f}) {
            const Float3 W = X + U * 3.47f + F * (1.94f * q);
            m.addBox(0x385265, W, {1.48f, 1.82f, 0.08f}, F);
            m.addBox(0x327978, W - F * 0.99f, {0.41f, 1.82f, 0.115f}, F);
            m.addBox(0x327978, W + F * 0.99f, {0.41f, 1.82f, 0.115f}, F);
            m.addBox(0xFFF0D7, W - U * 0.92f, {1.68f, 0.17f, 0.49f}, F);
            m.addBox(0xFFF1DC, W + S * (0.058f * p), {0.08f, 1.82f, 0.08f}, F);
        }
    }
    m.addBox(wall, a + F * 1.66f + U * 6.38f, {0.76f, 2.4f, 0.83f}, F);
    // Only the side towards F gets these windows. They face along F, so the thin size comes first
    // and the width last, the reverse of the gable windows.
    for (float o : {-3.0f, 0.0f, 3.0f}) {
        const Float3 W = a + F * 4.05f + U * 3.44f + S * o;
        m.addBox(0x395366, W, {0.12f, 1.83f, 1.65f}, F);
        m.addBox(0x277875, W - S * 1.1f, {0.13f, 1.83f, 0.5f}, F);
        m.addBox(0x277875, W + S * 1.1f, {0.13f, 1.83f, 0.5f}, F);
        m.addBox(0xFFF5DD, W - U * 0.93f, {0.52f, 0.16f, 2.0f}, F);
    }
}

void addBalloon(WorldMesh &m, LandscapeRandom &random, Float3 mouth)
{
    const std::uint32_t colour = random.element({0xED4836, 0xFF8824, 0x218BBF, 0xFF5D34});
    const Float3 top = mouth + up * 19.0f;
    // The three envelope pieces use one axis of 19 and meet with equal radii at 0.5 and 0.64; a
    // changed radius on one side would open a gap at the pale band.
    m.addLathe(colour, {{0, 1.3f, 1.3f}, {0.28f, 5.2f, 5.2f}, {0.5f, 7.23f, 7.23f}}, 8, mouth, top, xAxis);
    m.addLathe(0xFFF1C9, {{0.5f, 7.23f, 7.23f}, {0.64f, 7.6f, 7.6f}}, 8, mouth, top, xAxis);
    m.addLathe(colour, {{0.64f, 7.6f, 7.6f}, {0.84f, 6.43f, 6.43f}, {0.96f, 3.8f, 3.8f}, {1, 0, 0}}, 8, mouth, top,
               xAxis);
    for (float s : {-1.0f, 1.0f}) {
        const Float3 end = mouth + xAxis * s;
        // The ropes end 2.35 below the mouth, while the basket's top is at 3.0 - 0.9 = 2.1, so
        // they run 0.25 into it.
        rod(m, 0x473634, 6, 0.085f, end, end - up * 2.35f);
    }
    m.addBox(0x935735, mouth - up * 3.0f, {2.5f, 1.8f, 2.1f}, xAxis);
}

void addSailboat(WorldMesh &m, LandscapeRandom &random, Float3 c)
{
    const std::uint32_t second = random.element({0xFFB439, 0xFF663E, 0xFFF5E1});
    m.addLathe(0x345875,
               {{0, 0, 0}, {0.1464f, 2.8284f, 3.8891f}, {0.5f, 4, 5.5f}, {0.8536f, 2.8284f, 3.8891f}, {1, 0, 0}}, 7,
               c - up * 1.3f, c + up * 1.3f, xAxis);
    rod(m, 0x524953, 4, 0.12f, c, c + up * 16.0f);
    m.addTriangle(0xFFFAEB, c + up * 16.0f, c + up * 2.0f, c + Float3{4.08f, 2, 4.44f}, up);
    // The second sail's foot is the first one's scaled by -0.8 (4.08 to -3.264, 4.44 to -3.552),
    // so the two lie on opposite sides of the mast in one plane.
    m.addTriangle(second, c + up * 14.0f, c + up * 2.3f, c + Float3{-3.264f, 2.3f, -3.552f}, up);
}

void addLighthouseIsland(WorldMesh &m, LandscapeRandom &random, Float3 c)
{
    // The rock is centred on c, so half of its height of 24 lies below that level.
    m.addLathe(0x899093,
               {{0, 0, 0}, {0.1464f, 24.0416f, 17.6777f}, {0.5f, 34, 25}, {0.8536f, 24.0416f, 17.6777f}, {1, 0, 0}},
               10, c - up * 12.0f, c + up * 12.0f, xAxis);
    m.addLathe(0x93BD4D,
               {{0, 0, 0}, {0.1464f, 15.5563f, 12.0208f}, {0.5f, 22, 17}, {0.8536f, 15.5563f, 12.0208f}, {1, 0, 0}},
               8, c + up * 3.0f, c + up * 13.0f, xAxis);
    for (int i = 0; i < 9; ++i) {
        // Each boulder takes its three draws in this order. For draws from 0 to 1, x runs from -33
        // to 33, z from -20 to 25 and the half height from 1 to 7.
        const float u1 = random.next(), u2 = random.next(), u3 = random.next();
        const Float3 centre = c + Float3{66 * u1 - 33, 0, 45 * u2 - 20};
        const float hh = 6 * u3 + 1;
        m.addLathe(0x818691, {{0, 0, 0}, {0.25f, 5.1962f, 6.0622f}, {0.75f, 5.1962f, 6.0622f}, {1, 0, 0}}, 5,
                   centre - up * hh, centre + up * hh, xAxis);
    }
    for (int i = 0; i < 4; ++i) {
        // Each section's top radius is the next one's bottom radius (3.61 after the first), so the
        // tower tapers smoothly from 4 to 2.44. It starts at 11, inside the grass mound that peaks
        // at 13.
        const float r0 = 4 - 0.39f * float(i), r1 = 3.61f - 0.39f * float(i);
        m.addLathe(i % 2 == 0 ? 0xFFF5D6 : 0xF45837, {{0, r0, r0}, {1, r1, r1}}, 12,
                   c + up * (11 + 5.5f * float(i)), c + up * (16.5f + 5.5f * float(i)), xAxis);
    }
    m.addLathe(0x25394B, {{0, 0, 0}, {0, 3.8f, 3.8f}, {1, 3.8f, 3.8f}, {1, 0, 0}}, 12, c + up * 33.0f,
               c + up * 34.0f, xAxis);
    rod(m, 0xFFDA73, 10, 2.3f, c + up * 34.0f, c + up * 37.0f);
    for (int j = 0; j < 8; ++j) {
        // Eight steps of 45 degrees: the tall bars stand on the lamp's surface at 2.3, the short
        // posts at 3.6, just inside the platform's edge at 3.8.
        const float angle = float(j) * 3.1415925f / 4;
        const Float3 dir{std::sin(angle), 0, std::cos(angle)};
        rod(m, 0x243B52, 4, 0.16f, c + dir * 2.3f + up * 34.0f, c + dir * 2.3f + up * 37.0f);
        rod(m, 0x243B52, 4, 0.1f, c + dir * 3.6f + up * 34.0f, c + dir * 3.6f + up * 35.0f);
    }
    // The spike starts at 39, inside the roof cone, and so emerges from its tip at 40.
    rod(m, 0x25394B, 6, 0.12f, c + up * 39.0f, c + up * 42.0f);
    m.addLathe(0xCB3E26, {{0, 0, 0}, {0, 3.5f, 3.5f}, {1, 0, 0}}, 8, c + up * 37.0f, c + up * 40.0f, xAxis);
}

} // namespace pm::Landscape
