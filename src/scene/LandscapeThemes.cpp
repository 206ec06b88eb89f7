/*
 * Fills a 100 m block with the scenery of seven worlds, built from boxes, lathes, tubes and
 * ellipsoids. Each decorator gets the block number b, the block's start x and the block's random
 * generator; it moves a Site along the road, reads positions and directions from it and adds
 * shapes to the mesh. Remainders of b choose the large landmarks, which therefore follow a fixed
 * rhythm, while the generator scatters the smaller things. The sequence of draws is part of the
 * layout: one draw more or less changes the random choices after it.
 */
#include "scene/Landscape.h"

#include "ride/RideWorld.h"
#include "scene/LandscapeSite.h"

#include <algorithm>
#include <cmath>

namespace pm::Landscape {

namespace {

// Lets callers write the profile in braces. A profile point holds a fraction of the way between
// the two ends and two radii. A zero-radius point beside a ring at the same fraction closes that
// end with a flat cap.
void lathe(WorldMesh &m, std::uint32_t rgb, int sides, std::initializer_list<LathePoint> profile, Float3 from,
           Float3 to, Float3 reference = X)
{
    m.addLathe(rgb, profile, sides, from, to, reference);
}

} // namespace

void decorateDunes(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    // A. Dunes.
    for (int j = 0; j < 18; ++j) {
        site.at(x + 100.0f * random.next());
        const float rx = random.next() * 8.0f + 14.0f;
        const float rz = 1.6f * rx;
        // rz is the longer half axis, so an offset of at least rz + 10 leaves 10 m between the
        // centre line and the near rim. With rx = 20, rz is 32 and d runs from 42 to 92.
        float d = random.next() * (92.0f - (rz + 10.0f)) + (rz + 10.0f);
        if (j % 2 == 1)
            d = -d;
        const Float3 g = site.ground(d);
        const float v = random.next() * 14.0f + 7.0f;
        const std::uint32_t colour = random.element({0xFFC15C, 0xF6AC57, 0xFFCF79});
        // The centre lies 5 m deep, so a half height v of 7 to 21 m shows as a dune 2 to 16 m
        // high.
        ellipsoid(m, colour, 11, 5, g - up * 5.0f, rx, v, rz);
    }
    // B. Palms.
    const int palms = b % 4 == 2 ? 4 : 16;
    for (int k = 0; k < palms; ++k) {
        site.at(x + 100.0f * random.next());
        const float H = random.next() * 6.5f + 5.5f;
        float d = random.next() * 7.3f + 6.7f;
        if (k % 3 != 2)
            d = -d;
        const float e = random.next() * 2.6f - 1.3f;
        const Float3 base = site.ground(d) - up * 0.52f;
        const Float3 top = base + up * H + site.r() * e;
        lathe(m, 0x985E38, 7, {{0, 0, 0}, {0, 0.44f, 0.44f}, {1, 0.18f, 0.18f}}, base, top);
        for (int l = 0; l < 12; ++l) {
            // 2.399 radians is close to the golden angle of 137.5 degrees. Successive fronds do
            // not line up, so twelve of them fill the crown evenly.
            const float theta = 2.399f * float(l);
            const Float3 q{std::sin(theta), 0, std::cos(theta)};
            const float L = H * (random.next() * 0.17f + 0.35f);
            const float lift = random.next() * 1.17f + 0.21f;
            const float drop = random.next() * 2.28f - 1.3f;
            const std::uint32_t colour = random.element({0x548443, 0x8DB348, 0x498C52, 0x768C37});
            const Float3 mid = top + q * (0.51f * L) + up * lift;
            const Float3 tip = top + q * L + up * drop;
            const Float3 side = cross(q, up) * 0.63f;
            // Each frond is a ridge from top over mid to tip with a flap on either side, 0.63 m
            // out and 0.31 m lower. The fold keeps it visible when seen edge-on.
            for (float c : {-1.0f, 1.0f}) {
                const Float3 P = mid + side * c - up * 0.31f;
                m.addTriangle(colour, top, mid, P, up);
                m.addTriangle(colour, tip, mid, P, up);
            }
        }
    }
    // C. Fort.
    if (b % 5 == 0 || b % 5 == 3) {
        site.at(x + 50.0f);
        const Float3 r = site.r(), along = site.along();
        const Float3 B0 = site.ground(23) - up * 3.0f;
        // B0 is 3 m under the terrain and this box spans -1 to 9 m around it, so 6 m show and 4 m
        // are buried to take up uneven ground. The dome is centred on the box's top, which hides
        // its lower half.
        m.addBox(0xDC9062, B0 + up * 4.0f, {11, 10, 26}, r);
        ellipsoid(m, 0x38AFA9, 18, 9, B0 + up * 9.0f, 4.6f, 4.2f, 4.6f);
        for (float c : {-1.0f, 1.0f}) {
            const Float3 C = B0 + along * (12.0f * c);
            m.addBox(0xF6B473, C + up * 6.0f, {7, 16, 7}, r);
            m.addBox(0xFFCF99, C + up * 13.0f, {7.7f, 0.63f, 7.7f}, r);
            for (int l = -2; l <= 2; ++l) {
                m.addBox(0xFFCC88, C + up * 14.0f + r * 3.0f + along * (1.4f * float(l)), {1, 1.2f, 0.78f}, r);
                m.addBox(0xFFCC88, C + up * 14.0f - r * 3.0f + along * (1.4f * float(l)), {1, 1.2f, 0.78f}, r);
            }
        }
        for (int i = -2; i <= 2; ++i) {
            // The wall facing the road is 5.5 m from B0. Panels 0.12 m thick centred at 5.52 m
            // stand 0.08 m out from it. The ellipsoid on the upper edge has half the panel's width
            // as its half axis and so rounds the panel off to an arch.
            const Float3 P = B0 + up * 4.86f + along * (3.0f * float(i)) - r * 5.52f;
            m.addBox(0x4E3A4B, P, {0.12f, 3, 1.9f}, r);
            ellipsoid(m, 0x4E3A4B, 8, 4, P + up * 1.5f, 0.12f, 1.32f, 0.95f);
        }
    }
    // D. Balloon.
    if (b % 4 == 2) {
        site.at(x + 85.0f);
        addBalloon(m, random, site.offset(55, 29));
    }
}

void decorateCanyon(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    static constexpr float W[8] = {1.32f, 1, 1, 0.74f, 0.92f, 0.84f, 0.95f, 0.83f};
    static constexpr float F[8] = {0, 0.33f, 0.46f, 0.53f, 0.73f, 0.85f, 0.9f, 1};
    static constexpr std::uint32_t C[7] = {0x9D3F27, 0xD55930, 0xFFAF63, 0xCA4F29, 0xF28246, 0x87372C, 0xD2532D};
    // A. Rock pillars.
    const int pillars = b % 6 < 4 ? 23 : 11;
    for (int i = 0; i < pillars; ++i) {
        site.at(x + 100.0f * random.next());
        const float u2 = random.next(), u3 = random.next(), u4 = random.next();
        // Blocks with b % 6 up to 3 get 13 near pillars on the left and 10 far ones on the right;
        // the others get 7 and 4. Far pillars are much taller because the ground on their side
        // lies deep below the road.
        const bool far = (b % 6 > 3 && i > 6) || (b % 6 <= 3 && i > 12);
        const float d = far ? u2 * 51.0f + 43.0f : -(u2 * 30.0f + 16.0f);
        const float w = far ? u3 * 11.0f + 8.0f : u3 * 4.0f + 4.0f;
        const float H = far ? u4 * 76.0f + 54.0f : u4 * 31.0f + 15.0f;
        const Float3 base = site.ground(d) - up * (1.5f * w);
        for (int j = 0; j < 7; ++j) {
            // W and F give the width and height at the eight layer borders, C the colours of the
            // seven layers between them. Layer j ends with the ring on which j + 1 begins, so no
            // gap opens. With w = 10 and H = 100 the lowest layer narrows from 13.2 to 10 over the
            // first 33 m.
            const LathePoint p0{0, W[j] * w, 1.4f * W[j] * w}, p1{1, W[j + 1] * w, 1.4f * W[j + 1] * w};
            const Float3 from = base + up * (H * F[j]), to = base + up * (H * F[j + 1]);
            // Only the top layer needs a cap; the other open ends are hidden by the next layer or
            // by the ground.
            if (j < 6)
                lathe(m, C[j], 7, {p0, p1}, from, to, site.r());
            else
                lathe(m, C[j], 7, {p0, p1, {1, 0, 0}}, from, to, site.r());
        }
    }
    // B. Cacti.
    const int cacti = b % 3 == 2 ? 6 : 16;
    for (int i = 0; i < cacti; ++i) {
        site.at(x + 100.0f * random.next());
        const float d = i % 3 == 0 ? 5.3f : -(random.next() * 6.4f + 6.6f);
        const Float3 g = site.ground(d);
        const float H = random.next() * 3.45f + 1.65f;
        const std::uint32_t colour = random.element({0x327757, 0x45875E, 0x4E8D55});
        const Float3 foot = g - up * 0.35f;
        lathe(m, colour, 8, {{0, 0, 0}, {0, 0.19f, 0.19f}, {1, 0.19f, 0.19f}, {1, 0, 0}}, foot, foot + up * H);
        for (float c : {-1.0f, 1.0f}) {
            const float f = random.next() * 0.29f + 0.28f;
            const Float3 root = foot + up * (f * H);
            const Float3 elbow = root + site.r() * (0.68f * c) + up * 0.23f;
            lathe(m, colour, 6, {{0, 0.15f, 0.15f}, {1, 0.15f, 0.15f}}, root, elbow);
            const Float3 T = elbow + up * (0.33f * H);
            // Starts 0.08 m below the elbow so that the upright overlaps the open end of the
            // sideways piece.
            lathe(m, colour, 6, {{0, 0, 0}, {0, 0.14f, 0.14f}, {1, 0.14f, 0.14f}, {1, 0, 0}}, elbow - up * 0.08f, T);
            if (i % 4 == 0)
                ellipsoid(m, 0xFF5461, 5, 3, T, 0.14f, 0.14f, 0.14f);
        }
    }
    // C. Rock arch over the road.
    if (b % 4 == 0) {
        site.at(x + 38.0f);
        const Float3 c = site.offset(0, -6);
        auto P = [&](int k) {
            // Half an ellipse around a point 6 m below the road, reaching 15 m to each side and 24
            // m up. The top, at k = 7, is 18 m above the road; less the tube's radius of 4.2 m,
            // 13.8 m stay clear.
            const float a = float(k) * 3.1415925f / 14.0f;
            return c + site.r() * (15.0f * std::cos(a)) + up * (24.0f * std::sin(a));
        };
        for (int j = 1; j <= 14; ++j) {
            lathe(m, 0xDE6635, 7, {{0, 4.2f, 4.2f}, {1, 4.2f, 4.2f}}, P(j - 1), P(j));
            // Straight tubes meet at an angle, and an ellipsoid at each start point fills the
            // wedge between them. The end point P(14) has none; it lies 6 m below road level on
            // the side where the ground rises.
            ellipsoid(m, 0xD55E30, 8, 5, P(j - 1), 4.2f, 4.25f, 4.45f);
        }
    }
}

void decorateEmber(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    const bool sparse = b % 5 == 3 || b % 5 == 4;
    // A. Spires.
    const int candidates = sparse ? 46 : 86;
    for (int k = 0; k < candidates; ++k) {
        site.at(x + 100.0f * random.next());
        // Drops the right-hand spires of a sparse block, which leaves 30 of the 46 candidates, all
        // on the left. The test follows the position draw, so a dropped candidate still uses one
        // number.
        if (sparse && k % 3 == 0)
            continue;
        const float u2 = random.next();
        const float d = k % 3 == 0 ? u2 * 25.0f + 36.0f : -(u2 * 28.3f + 8.7f);
        const Float3 g = site.ground(d);
        // The width limit grows with the distance: 8.7 m out it is 1.3 m, and from about 31 m it
        // is the full 4.7 m. This keeps broad spires away from the road. Height follows width, as
        // D is 2.4 to 6.8 times w.
        const float cap = std::min(0.15f * std::fabs(d), 4.7f);
        const float w = random.next() * (cap - 0.7f) + 0.7f;
        const float D = w * (random.next() * 4.4f + 2.4f);
        const std::uint32_t colour = random.element({0x39263E, 0x472E43, 0x251D31, 0x564350});
        const float e = random.next() * 3.6f - 1.8f;
        const Float3 base = g - up * (1.6f * w);
        const Float3 top = g + up * D + X * e;
        lathe(m, colour, 6, {{0, w, w}, {1, 0.76f * w, 0.76f * w}, {1, 0, 0}}, base, top);
        if (k % 5 == 0) {
            const float rr = 0.79f * w;
            lathe(m, 0xFF5514, 6, {{0, 0, 0}, {0, rr, rr}, {1, rr, rr}, {1, 0, 0}}, top - up * (0.18f * D), top);
        }
    }
    // B. Lava field.
    for (int i = 0; i < 64; ++i) {
        site.at(x + 100.0f * random.next());
        const float f = (1.0f + 9.0f * random.next()) / 13.0f;
        const Float3 g16 = site.ground(16), g29 = site.ground(29);
        // The ground strip from 16 to 29 m is drawn flat between its edges, while site.ground()
        // bends in between, so points are interpolated along the strip. With r = 0 in groundPoint
        // the edges lie at -5.39 and -6.55 m; at 20 m the strip is at -5.75 m, but site.ground(20)
        // gives -7.35 m and would bury the lava 1.6 m deep.
        const Float3 Q = g16 + (g29 - g16) * f;
        const float u3 = random.next();
        if (i % 3 != 0) {
            ellipsoid(m, 0xFFAA26, 6, 3, Q + up * 0.24f, 0.48f, 0.24f, u3 * 7.0f + 1.0f);
        } else {
            const float r = u3 * 1.1f + 0.7f;
            ellipsoid(m, 0x432139, 6, 4, Q, r, 0.81f * r, 1.21f * r);
        }
    }
    // C. Spikes.
    for (int j = 0; j < 26; ++j) {
        site.at(x + 3.8f * float(j));
        float d = random.next() * 4.0f + 6.0f;
        if (j % 2 == 1)
            d = -d;
        const Float3 base = site.ground(d) - up * 0.24f;
        const float H = random.next() * 3.0f + 0.8f;
        lathe(m, j % 4 == 0 ? 0xFF7532 : 0x7D3850, 5, {{0, 0.44f, 0.44f}, {0.79f, 0.35f, 0.35f}, {1, 0, 0}}, base,
              base + up * H + X * (0.28f * H));
    }
}

namespace {

constexpr std::uint32_t petals[] = {0xFFC7D9, 0xFFD5E0, 0xFFA4C3, 0xFFAAC6, 0xFF85B0, 0xFFEDED};
constexpr std::uint32_t neon[] = {0x1AFAFA, 0xFF48C8, 0xFF8041, 0x906AFF, 0x12D6FF};
constexpr std::uint32_t facades[] = {0x161636, 0x131936, 0x292C50, 0x25204A};
constexpr std::uint32_t windows[] = {0x6256B1, 0x376AAD, 0x6750AE, 0x4188B4};

void tube(WorldMesh &m, std::uint32_t rgb, int sides, float radius, Float3 from, Float3 to)
{
    m.addTube(rgb, sides, from, to, radius);
}

void cone(WorldMesh &m, std::uint32_t rgb, int sides, float radius, Float3 from, Float3 to)
{
    m.addLathe(rgb, {{0, 0, 0}, {0, radius, radius}, {1, 0, 0}}, sides, from, to, X);
}

} // namespace

// f must be a horizontal unit vector; it points at one of the two window fronts, and s, derived
// from it, runs along the ridge. The walls reach 5 m below c, so callers can pass a point at
// ground level and the house still stands firm on a slope.
void addChalet(WorldMesh &m, std::uint32_t colour, Float3 c, Float3 f)
{
    const Float3 s = cross(f, up);
    m.addBox(colour, c, {8, 10, 10}, f);
    for (float L : {-1.0f, 1.0f}) {
        const Float3 end = c + s * (5.0f * L);
        m.addTriangle(colour, end + up * 4.93f - f * 4.2f, end + up * 4.93f + f * 4.2f, end + up * 8.6f, s * L);
        // The eaves lie 5 m out from the ridge line against 4 m for the wall, and the roof ends 6
        // m along the ridge against 5 m for the gable. That makes a 1 m overhang on all sides.
        const Float3 V = c + up * 4.74f + f * (5.0f * L) - s * 6.0f;
        const Float3 W = c + up * 4.74f + f * (5.0f * L) + s * 6.0f;
        const Float3 K1 = c + up * 8.6f + s * 6.0f, K0 = c + up * 8.6f - s * 6.0f;
        m.addTriangle(0xE5F2FF, V, W, K1, up);
        m.addTriangle(0xE5F2FF, V, K1, K0, up);
        tube(m, 0x392B32, 6, 0.21f, V, W);
        for (float e : {-3.0f, 0.0f, 3.0f}) {
            const Float3 w = c + up * 3.0f + f * (4.03f * L) + s * e;
            // Frame, pane and bar share one centre and are 0.19, 0.23 and 0.27 m thick. Each
            // sticks out 0.02 m further than the one before, so their faces never coincide.
            m.addBox(0xFFF5E1, w, {0.19f, 2.2f, 1.74f}, f);
            m.addBox(0x37536E, w, {0.23f, 1.85f, 1.39f}, f);
            m.addBox(0xFFF5E1, w, {0.27f, 1.86f, 0.11f}, f);
        }
    }
    m.addBox(0x814031, c + up * 7.9f + f * 2.3f, {0.72f, 3.35f, 0.86f}, f);
}

void decorateBlossom(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    const bool thin = b % 7 == 3 || b % 7 == 6;
    // A. Cherry trees on a regular row.
    for (int i = 0; i < 18; ++i) {
        site.at(x + 5.45f * float(i) + 1.0f + random.next() * 2.0f);
        // Odd trees are the right-hand ones, so a thin block loses its right row; the pagoda
        // stands on that side in the same blocks.
        if (thin && i % 2 == 1)
            continue;
        const float c = i % 2 == 0 ? -1.0f : 1.0f;
        const float d = c * (random.next() * 2.7f + 6.6f);
        const float w = random.next() * 3.4f + 5.1f;
        const Float3 M = site.ground(d) - up * 0.52f;
        // Multiplying the lean by c tilts the trunk away from the road on either side.
        const Float3 T = M + up * (0.46f * w) + site.r() * (0.45f * c);
        tube(m, 0x68444A, 7, 0.047f * w, M, T);
        const std::uint32_t U = random.element(petals);
        for (int j = 0; j < 7; ++j) {
            const float theta = 2.399f * float(j);
            const Float3 q{std::sin(theta), 0, std::cos(theta)};
            float spread = 0, rise = 0.54f;
            // Ball 0 sits straight above the trunk at 0.54 w. The other six spread around it by
            // the golden angle, 0.3 w out and lower, at 0.18 to 0.42 w.
            if (j >= 1) {
                spread = 0.3f;
                rise = random.next() * 0.24f + 0.18f;
            }
            const Float3 E = T + up * (rise * w) + q * (spread * w);
            tube(m, 0x603E42, 5, 0.017f * w, T, E);
            const float G = w * (random.next() * 0.14f + 0.23f);
            const std::uint32_t colour = j % 3 == 0 ? random.element(petals) : U;
            ellipsoid(m, colour, 8, 5, E, G, 0.71f * G, G);
        }
        for (int k = 0; k < 28; ++k) {
            // Petals lie on the tree's own side, 2 to 4.2 m from the centre line. At 0.018 m they
            // are above the asphalt speckles, which buildBlock lays at 0.006 m.
            Float3 Q = site.offset(c * (random.next() * 2.2f + 2.0f), 0.018f);
            Q = Q + site.t() * (random.next() * 6.0f - 3.0f);
            const float f = random.next() * 0.075f + 0.025f;
            const std::uint32_t colour = random.element(petals);
            m.addTriangle(colour, Q - site.r() * f, Q + site.r() * f, Q + site.t() * 0.13f, up);
        }
    }
    // B. Stone lanterns.
    for (int k = 0; k < 10; ++k) {
        site.at(x + 4.0f + 10.0f * float(k));
        const Float3 p = site.offset(-4.76f, 0);
        tube(m, 0x657077, 6, 0.12f, p, p + up * 1.16f);
        m.addBox(0x526167, p + up * 1.15f, {0.65f, 0.13f, 0.65f}, site.r());
        m.addBox(0xFFBF55, p + up * 1.45f, {0.44f, 0.54f, 0.44f}, site.r());
        m.addLathe(0x394554, {{0, 0.6f, 0.6f}, {1, 0, 0}}, 4, p + up * 1.71f, p + up * 2.08f, X);
    }
    // C. Gate over the road.
    if (b % 3 == 0 || b % 5 == 4) {
        site.at(x + 36.0f);
        const Float3 r = site.r();
        for (float c : {-1.0f, 1.0f}) {
            const Float3 A = site.offset(4.12f * c, 0);
            tube(m, 0xEC452A, 10, 0.31f, A, A + up * 7.5f);
            tube(m, 0x312C41, 10, 0.4f, A, A + up * 0.86f);
            m.addBox(0xD03319, A + up * 6.86f, {0.96f, 0.48f, 0.9f}, r);
            ellipsoid(m, 0xFF8151, 8, 4, A + up * 4.91f - r * (0.89f * c), 0.35f, 0.57f, 0.35f);
        }
        // The underside is at 5.75 - 0.27 = 5.48 m, which sets the headroom in the middle of the
        // road; only the ellipsoids beside the pillars hang lower.
        m.addBox(0xE23A21, site.offset(0, 5.75f), {11.4f, 0.54f, 0.58f}, r);
        m.addBox(0xF34A1F, site.offset(0, 7.36f), {12.1f, 0.68f, 0.88f}, r);
        m.addBox(0x241E31, site.offset(0, 7.76f), {12.5f, 0.27f, 1.18f}, r);
        m.addBox(0x292235, site.offset(0, 6.42f), {0.86f, 1.55f, 0.84f}, r);
    }
    // D. Pagoda.
    if (thin || b % 5 == 0) {
        site.at(x + 51.0f);
        const Float3 r = site.r(), along = site.along();
        const Float3 E = site.ground(25) - up * 2.0f;
        const Float3 diag = normalize(r + along);
        for (int G = 0; G < 5; ++G) {
            const Float3 H = E + up * (4.0f * float(G));
            // J shrinks from 6.5 on the lowest floor to 3.22 on the fifth, and all walls and roofs
            // scale with it.
            const float J = 6.5f - 0.82f * float(G);
            m.addBox(0xFFE6CE, H + up * 1.52f, {1.5f * J, 3.8f, 1.5f * J}, r);
            m.addBox(0xDB3C1F, H + up * 1.68f - r * (0.73f * J), {0.38f, 3.7f, 1.56f * J}, r);
            m.addBox(0xB22D17, H + up * 1.53f - along * (0.76f * J), {1.52f * J, 0.61f, 0.27f}, r);
            m.addBox(0xDB3C1F, H + up * 1.68f + r * (0.73f * J), {0.38f, 3.7f, 1.56f * J}, r);
            m.addBox(0xB22D17, H + up * 1.53f + along * (0.76f * J), {1.52f * J, 0.61f, 0.27f}, r);
            // A four-sided lathe has its corners at the given radius, so the diagonal is passed as
            // reference to line them up with the corners of the walls. A corner radius of 1.68 J
            // means sides about 1.19 J out, well past the walls at 0.75 J.
            m.addLathe(0x284553, {{0, 1.68f * J, 1.68f * J}, {0.2f, 1.33f * J, 1.33f * J}, {1, 0.72f * J, 0.72f * J}}, 4,
                       H + up * 3.1f, H + up * 5.2f, diag);
        }
        tube(m, 0xD19332, 6, 0.23f, E + up * 20.0f, E + up * 25.0f);
        ellipsoid(m, 0xFFAE47, 7, 4, E + up * 25.0f, 0.62f, 0.62f, 0.62f);
    }
}

void decorateMidnight(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    for (float c : {-1.0f, 1.0f}) {
        // A. Kerb rail and street lamps.
        for (int j = 0; j < 10; ++j) {
            const float s = x + 10.0f * float(j);
            site.at(s);
            const Float3 C = site.offset(4.41f * c, 0);
            // The colour changes every 50 m. Block 3 uses entries 3 and 4 and block 4 uses 4 and
            // 0, so the second half of a block matches the first half of the next. The index needs
            // b to be non-negative.
            const std::uint32_t I = neon[std::size_t((b + j / 5) % 5)];
            const Float3 railEnd = roadFrame(world, s + 10.0f).offsetPoint(4.41f * c, 0.51f);
            tube(m, I, 5, 0.06f, C + up * 0.51f, railEnd);
            m.addBox(0x1C2046, C + up * 0.28f, {0.24f, 0.72f, 0.24f}, site.r());
            if (j % 3 == 1) {
                const Float3 M = C + up * 6.84f;
                // The arm reaches 2.28 m inwards from the post at 4.41 m, so the lamp ends 2.13 m
                // from the centre line at a height of 7.46 m. Factor c mirrors it for the other
                // side.
                const Float3 K = M - site.r() * (2.28f * c) + up * 0.62f;
                tube(m, 0x223356, 7, 0.14f, C, M);
                tube(m, 0x263957, 7, 0.14f, M, K);
                tube(m, 0x72FFFF, 6, 0.08f, M - up * 0.15f, K - up * 0.15f);
                tube(m, I, 6, 0.16f, C + up * 1.8f, C + up * 6.32f);
            }
        }
        // B. Towers.
        const bool sparse = c > 0 ? b % 6 < 2 : b % 6 == 4;
        for (int k = 0; k < 9; ++k) {
            const bool nearRow = k <= 4;
            if (sparse && nearRow)
                continue;
            // The front row stands at 10, 30, 50, 70 and 90 m. In the back row k runs from 5 to 8,
            // which gives 15, 40, 65 and 90 m. Where the front row is missing, the back row moves
            // out from 43 to 89 m and its towers are lower.
            site.at(nearRow ? x + 10.0f + 20.0f * float(k) : x - 110.0f + 25.0f * float(k));
            const float d = c * (nearRow ? 16.0f : sparse ? 89.0f : 43.0f);
            const float D = nearRow ? 13.0f : 21.0f;
            const Float3 g = site.ground(d);
            const float u1 = random.next();
            const float Hh = nearRow ? u1 * 30.0f + 14.0f : sparse ? u1 * 20.0f + 15.0f : u1 * 69.0f + 55.0f;
            const std::uint32_t body = random.element(facades);
            const std::uint32_t accent = random.element(neon);
            const Float3 r = site.r(), along = site.along();
            // The box spans from 5 m below g to 1 m above Hh, so the foot stays buried where the
            // ground falls away.
            m.addBox(body, g + up * (Hh / 2 - 2), {D, Hh + 6, D}, r);
            // The factor 0.505 in place of one half sets the windows just outside the wall, by
            // 0.065 m for D = 13. The sign of c picks the side that faces the road.
            const Float3 face = g - r * (0.505f * D * c);
            const Float3 flank = g + along * (0.505f * D);
            const int floors = int(std::floor(Hh / 3.2f));
            // Rounding down keeps the top row below the roof: Hh = 40 gives 12 floors, the last at
            // 38.4 m.
            for (int l = 1; l <= floors; ++l) {
                const std::uint32_t colour = l % 4 != 0 ? random.element(windows) : accent;
                m.addBox(colour, face + up * (3.2f * float(l)), {0.07f, 0.61f, 0.87f * D}, r);
                m.addBox(colour, flank + up * (3.2f * float(l)), {0.82f * D, 0.61f, 0.08f}, r);
            }
            for (int i = -2; i <= 2; ++i) {
                const float e = D * float(i) / 5.0f;
                // The ribs are 0.18 m deep against about 0.07 m for the window rows, so they stand
                // out and cut each row into separate windows.
                m.addBox(body, face + along * e + up * (Hh / 2), {0.18f, Hh, 0.71f}, r);
                m.addBox(body, flank + r * e + up * (Hh / 2), {0.73f, Hh, 0.18f}, r);
            }
            m.addBox(accent, g + up * (Hh + 0.9f), {D + 0.4f, 0.41f, D + 0.4f}, r);
            m.addBox(body, g + up * (Hh + 1.74f), {0.57f * D, 2.1f, 0.72f * D}, r);
            if (nearRow && k % 2 == 1) {
                const Float3 B = face - r * (0.32f * c) + up * 5.6f;
                m.addBox(accent, B, {0.61f, 6.2f, 8.4f}, r);
                // This panel is 0.5 m smaller each way and sits in front, which leaves a 0.25 m
                // border of the accent colour around it.
                m.addBox(0x281B42, B - r * (0.27f * c), {0.21f, 5.7f, 7.9f}, r);
                for (int l = -1; l <= 1; ++l) {
                    const Float3 V = B - r * (0.48f * c) + along * (2.24f * float(l) - 0.8f);
                    // Two bars from the same point, one falling and one rising, form an arrowhead;
                    // three of them stand side by side on the panel.
                    m.addLathe(accent, {{0, 0.19f, 0.19f}, {1, 0.19f, 0.19f}}, 4, V, V + along * 1.52f - up * 1.78f, X);
                    m.addLathe(accent, {{0, 0.19f, 0.19f}, {1, 0.19f, 0.19f}}, 4, V, V + along * 1.52f + up * 1.78f, X);
                }
            }
        }
    }
    // C. Neon portals over the road.
    if (b % 4 == 0 || b % 5 == 3) {
        for (int j = 0; j < 4; ++j) {
            site.at(x + 13.0f + 8.0f * float(j));
            for (float c : {-1.0f, 1.0f}) {
                const Float3 Dp = site.offset(5.4f * c, 0), Ep = site.offset(4.08f * c, 7.95f);
                tube(m, 0x241E4C, 6, 0.2f, Dp, Ep);
                // Shifted back along the road by the leg's radius of 0.2 m, so the thin tube lies
                // on the leg's surface instead of inside it.
                tube(m, neon[j], 6, 0.063f, Dp - site.t() * 0.2f, Ep - site.t() * 0.2f);
            }
            tube(m, neon[j], 6, 0.23f, site.offset(-4.16f, 7.95f), site.offset(4.16f, 7.95f));
        }
    }
}

void decorateFjord(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    // A. Trees on the left.
    for (int i = 0; i < 38; ++i) {
        site.at(x + 100.0f * random.next());
        const float d = -(random.next() * 27.5f + 7.5f);
        const float size = random.next() * 11.0f + 7.0f;
        addTree(m, random, site.ground(d) - up * 2.0f, size);
    }
    // B. Tall rocks.
    for (int k = 1; k <= 14; ++k) {
        site.at(x + 100.0f * random.next());
        const float u2 = random.next();
        const float d = k % 2 == 1 ? -(u2 * 20.0f + 15.0f) : u2 * 34.0f + 12.0f;
        const float w = random.next() * 4.4f + 2.4f;
        const std::uint32_t colour = random.element({0x586673, 0x617381, 0x84919D});
        ellipsoid(m, colour, 7, 5, site.ground(d), w, 2.7f * w, 1.5f * w);
    }
    // C. Waterfall cliff.
    if (b % 5 == 0 || b % 5 == 3) {
        site.at(x + 44.0f);
        const Float3 r = site.r(), along = site.along();
        const Float3 o = site.offset(-20, 0);
        // The cliff and its falls use heights above the road, not above the terrain, so that they
        // fit together in any block. The box spans -5.5 to 39.5 m.
        m.addBox(0x526372, o + up * 17.0f, {12, 45, 19}, r);
        m.addBox(0xD6F3FF, o + up * 39.0f, {13, 2.1f, 19.4f}, r);
        for (int i = -5; i <= 5; ++i) {
            const Float3 top = o + up * 40.2f + r * 5.4f + along * (0.82f * float(i));
            // The water starts on top of the cap, clears its edge 6.5 m from o with a lip at 7.9
            // m, and lands 10 m out. As o is 20 m to the left, the foot is still 10 m from the
            // road's centre.
            const Float3 lip = top + r * 2.5f - up * 2.0f;
            const Float3 foot = o + up * 3.1f + r * 10.0f + along * (0.85f * float(i));
            const std::uint32_t colour = i % 3 == 0 ? 0x9BE8F9 : 0xE7FCFF;
            tube(m, colour, 6, 0.64f, top, lip);
            tube(m, colour, 6, 0.64f, lip, foot);
            const float K = random.next() * 1.9f + 0.8f;
            ellipsoid(m, 0xD4F3FC, 6, 3, foot, 2.1f, K, 1.1f);
        }
    }
    // D. Island and sailboat, both on the sea (an island at the road's height would float
    // where the road runs high above the water).
    if (b % 3 != 2) {
        site.at(x + 64.0f);
        const Float3 T = atSeaLevel(site.offset(98, 0));
        ellipsoid(m, 0x69848B, 12, 6, T, 36, 8, 41);
        ellipsoid(m, 0x639465, 12, 4, T + up * 5.0f, 29, 4, 36);
        if (b % 2 != 0) {
            for (int i = 0; i < 12; ++i) {
                const float u1 = random.next(), u2 = random.next();
                // The feet at 6 m are inside the green ellipsoid at every position: even at the
                // far corner, 13 m along X and 19 m along Z, its surface is about 7.9 m high.
                const Float3 base = T + up * 6.0f + Z * (u1 * 38.0f - 19.0f) + X * (u2 * 26.0f - 13.0f);
                const float size = random.next() * 8.0f + 8.0f;
                addTree(m, random, base, size);
            }
        } else {
            addChalet(m, 0xCA433A, T + up * 7.0f - Z * 15.0f, X);
            addChalet(m, 0xE2A049, T + up * 7.0f, X);
            addChalet(m, 0xCA433A, T + up * 7.0f + Z * 15.0f, X);
        }
        addSailboat(m, random, atSeaLevel(site.offset(72, 0) + Z * 55.0f));
    }
}

void decorateAlpine(WorldMesh &m, std::int64_t b, LandscapeRandom &random, const RideWorld &world, float x)
{
    Site site{world, {}};
    const bool cable = b % 7 == 0 || b % 7 == 3;
    // The road's height at the start of the block decides for the whole block; above 320 m the
    // forest thins out to 16 candidates.
    const int firs = roadFrame(world, x).position.y > 320.0f ? 16 : 44;
    for (int i = 0; i < firs; ++i) {
        const float h = 100.0f * random.next();
        site.at(x + h);
        // Keeps the cable car clear: no tree within 11 m of the masts' position at 58 m, and none
        // on the right before it, as i % 3 == 0 marks the right-hand trees.
        if (cable && (std::fabs(h - 58.0f) < 11.0f || (h < 58.0f && i % 3 == 0)))
            continue;
        float d = random.next() * 31.0f + 7.0f;
        if (i % 3 != 0)
            d = -d;
        const Float3 g = site.ground(d);
        // Comes after d is drawn, so this skip uses two numbers where the one above uses one.
        // Moving it up would change the trees that follow.
        if (b % 5 == 3 && i % 3 == 0)
            continue;
        const float Ht = random.next() * 11.3f + 6.7f;
        const Float3 o = g - up * 1.3f;
        tube(m, 0x584543, 6, 0.23f, o, o + up * (0.59f * Ht));
        for (int j = 0; j < 3; ++j) {
            const float A = Ht * (0.22f - 0.04f * float(j));
            // The cones start at 0.24, 0.43 and 0.62 of Ht and are 0.41 Ht tall, so they overlap
            // and the highest ends slightly above Ht.
            const Float3 C = o + up * (Ht * (0.24f + 0.19f * float(j)));
            cone(m, 0x23505C, 7, A, C, C + up * (0.41f * Ht));
            // The snow starts 0.071 Ht higher, where the green cone has narrowed to about 0.83 A.
            // With 0.96 A it is wider and covers the green except for the lower rim.
            cone(m, 0xE4F7FF, 7, 0.96f * A, C + up * (0.071f * Ht), C + up * (0.41f * Ht) + up * 0.25f);
        }
    }
    if (b % 3 == 1 && !cable) {
        site.at(x + 48.0f);
        addChalet(m, 0x995039, site.ground(-14), site.r());
    } else if (cable) {
        site.at(x + 58.0f);
        // The masts hang from their tops: 36 m down from 21 m and 10 m above the road, they end 15
        // and 26 m below it, the deeper one on the side where the ground falls.
        const Float3 M = site.offset(-19, 21), O = site.offset(24, 10), t = site.t();
        for (const Float3 &p : {M, O}) {
            tube(m, 0x647481, 8, 0.53f, p - up * 36.0f, p);
            tube(m, 0x394252, 6, 0.27f, p - t * 3.0f, p + t * 3.0f);
        }
        for (float c : {-1.0f, 1.0f}) {
            tube(m, 0x2A3346, 6, 0.061f, M + t * (2.0f * c), O + t * (2.0f * c));
            const float f = c < 0 ? 0.69f : 0.39f;
            // f is the cabin's place along the cable. At 0.39 it is 2.2 m left of the centre line
            // and 16.7 m up, so the cabin's floor, 4.37 m below the cable, passes about 12.3 m
            // above the road.
            const Float3 G = M + t * (2.0f * c) + (O - M) * f;
            tube(m, 0x394252, 6, 0.1f, G, G - up * 1.26f);
            m.addBox(0xE64431, G - up * 2.72f, {3.21f, 3.3f, 2.33f}, site.r());
            m.addBox(0x155579, G - up * 2.36f, {3.32f, 1.63f, 2.44f}, site.r());
            m.addBox(0x262946, G - up * 2.36f, {0.17f, 1.65f, 2.52f}, site.r());
        }
    }
}

} // namespace pm::Landscape
