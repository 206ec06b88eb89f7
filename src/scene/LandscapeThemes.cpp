#include "scene/Landscape.h"

#include "ride/RideWorld.h"
#include "scene/LandscapeSite.h"

#include <algorithm>
#include <cmath>

namespace pm::Landscape {

namespace {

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
        float d = random.next() * (92.0f - (rz + 10.0f)) + (rz + 10.0f);
        if (j % 2 == 1)
            d = -d;
        const Float3 g = site.ground(d);
        const float v = random.next() * 14.0f + 7.0f;
        const std::uint32_t colour = random.element({0xFFC15C, 0xF6AC57, 0xFFCF79});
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
            const float theta = 2.399f * float(l);
            const Float3 q{std::sin(theta), 0, std::cos(theta)};
            const float L = H * (random.next() * 0.17f + 0.35f);
            const float lift = random.next() * 1.17f + 0.21f;
            const float drop = random.next() * 2.28f - 1.3f;
            const std::uint32_t colour = random.element({0x548443, 0x8DB348, 0x498C52, 0x768C37});
            const Float3 mid = top + q * (0.51f * L) + up * lift;
            const Float3 tip = top + q * L + up * drop;
            const Float3 side = cross(q, up) * 0.63f;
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
        const bool far = (b % 6 > 3 && i > 6) || (b % 6 <= 3 && i > 12);
        const float d = far ? u2 * 51.0f + 43.0f : -(u2 * 30.0f + 16.0f);
        const float w = far ? u3 * 11.0f + 8.0f : u3 * 4.0f + 4.0f;
        const float H = far ? u4 * 76.0f + 54.0f : u4 * 31.0f + 15.0f;
        const Float3 base = site.ground(d) - up * (1.5f * w);
        for (int j = 0; j < 7; ++j) {
            const LathePoint p0{0, W[j] * w, 1.4f * W[j] * w}, p1{1, W[j + 1] * w, 1.4f * W[j + 1] * w};
            const Float3 from = base + up * (H * F[j]), to = base + up * (H * F[j + 1]);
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
            const float a = float(k) * 3.1415925f / 14.0f;
            return c + site.r() * (15.0f * std::cos(a)) + up * (24.0f * std::sin(a));
        };
        for (int j = 1; j <= 14; ++j) {
            lathe(m, 0xDE6635, 7, {{0, 4.2f, 4.2f}, {1, 4.2f, 4.2f}}, P(j - 1), P(j));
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
        if (sparse && k % 3 == 0)
            continue;
        const float u2 = random.next();
        const float d = k % 3 == 0 ? u2 * 25.0f + 36.0f : -(u2 * 28.3f + 8.7f);
        const Float3 g = site.ground(d);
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

} // namespace pm::Landscape
