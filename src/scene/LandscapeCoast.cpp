/*
 * Dresses the blocks of the vuraz world, which has its own terrain function: hillside to the left,
 * a steep fall to the right. addCoastPlants runs once per 2 m road step while the ground is being
 * laid, and decorateCoast runs once afterwards for the whole block. Both draw from the block's one
 * generator, so an extra draw in either changes the random choices that follow. Remainders of the
 * block number and its kilometre K decide which landmarks a block gets.
 */
#include "scene/Landscape.h"

#include "ride/RideWorld.h"
#include "scene/LandscapeSite.h"
#include "geometry/MeshAxisNames.h"

#include <algorithm>
#include <cmath>

namespace pm::Landscape {

namespace {

constexpr std::uint32_t tuftColours[] = {0xB4DC52, 0x82BB3C, 0x76AD3E};
constexpr std::uint32_t flowerColours[] = {0xFFC62C, 0xFFFCDD, 0xFF7541, 0xF393CC};
constexpr std::uint32_t shoreRockColours[] = {0x8E8883, 0x746E6B, 0x948977, 0xA69783};
constexpr std::uint32_t vergeRockColours[] = {0x93968D, 0xC0AD98, 0xB2A58D};
constexpr std::uint32_t bushColours[] = {0x77AE42, 0x6DAD39, 0x489451};
constexpr float coniferShare[8] = {0.63f, 0.95f, 0.32f, 0.72f, 0.9f, 0.16f, 0.84f, 0.6f};

} // namespace

void addCoastPlants(WorldMesh &m, LandscapeRandom &random, const RoadFrame &Q)
{
    // Draws inside braces are evaluated from left to right, so each row gets the same number with
    // any compiler; as function arguments their order would be open. Two rows lie left of the road
    // and one right.
    const float rows[3] = {random.next() * 4.7f - 10.0f, random.next() * 1.6999998f - 6.0f,
                           random.next() * 0.6700001f + 4.21f};
    for (float row : rows) {
        const Float3 g = coastGroundPoint(Q, row);
        for (int k = 0; k < 7; ++k) {
            const float along = random.next() * 0.8f - 0.4f;
            const float height = random.next() * 0.26999998f + 0.18f;
            const float lean = random.next() * 0.24f - 0.12f;
            const std::uint32_t colour = tuftColours[int(random.next() * 3.0f)];
            const bool flower = random.next() < 0.16f;
            const Float3 b0 = g - Float3{0, 0.08f, 0} + Q.tangent * along;
            const Float3 b1 = b0 + Float3{0.12f, 0, 0};
            const Float3 tip = b0 + Float3{lean, height, 0};
            m.addTriangle(colour, b0, b1, tip, Float3{0, 0, 1});
            if (flower) {
                const std::uint32_t bloom = random.element(flowerColours);
                m.addLathe(bloom, {{0, 0, 0}, {0.49999997f, 0.065f, 0.065f}, {1, 0, 0}}, 4, tip - Float3{0, 0.065f, 0},
                           tip + Float3{0, 0.065f, 0}, xAxis);
            }
        }
    }
}

void decorateCoast(WorldMesh &m, LandscapeRandom &random, std::int64_t b, float s0, const RideWorld &world)
{
    const int K = int(b / 10);
    // Kilometres 0, 2, 5 and 7 have houses in two blocks out of four, for example 20 and 21 but
    // not 22 and 23. Kilometre 5 has them in all ten.
    const bool village = (K == 0 || K == 2 || K == 5 || K == 7) && (b % 4 < 2 || (b >= 50 && b < 60));
    const bool wooden = b % 3 == 2;
    const bool open = b % 5 == 3;
    // From kilometre 8 on, the clamp keeps the last share of 0.6.
    const float share = coniferShare[std::clamp(K, 0, 7)];
    auto pose = [&](float s) { return roadFrame(world, s); };

    // 1. Rail and delineators.
    for (int d = 0; d <= 96; d += 4) {
        const RoadFrame Pd = pose(s0 + float(d));
        if (!open) {
            m.addBox(wooden ? 0x946241 : 0x636C73, Pd.offsetPoint(4.48f, 0.35f), {0.15f, 0.85f, 0.16f}, Pd.right);
            const float h = wooden ? 0.68f : 0.6f;
            // Each piece ends 4 m on, so the one from 96 m reaches the next block's start.
            m.addLathe(wooden ? 0xB47C4C : 0xC3C7C0, {{0, 0.068f, 0.13f}, {1, 0.068f, 0.13f}}, 6,
                       Pd.offsetPoint(4.4f, h), pose(s0 + float(d + 4)).offsetPoint(4.4f, h), Pd.right);
            if (d % 12 == 0)
                m.addBox(0xFF632D, Pd.offsetPoint(4.45f, 0.83f), {0.14f, 0.19f, 0.16f}, Pd.right);
        }
        if (d % 20 == 0) {
            for (float o : {-4.26f, 4.45f}) {
                // With a rail the right-hand post is left out. The break is enough because the
                // right side comes last in the list.
                if (o > 0 && !open)
                    break;
                m.addBox(0xFFFCE9, Pd.offsetPoint(o, 0.4f), {0.15f, 0.88f, 0.18f}, Pd.right);
                const Float3 band = Pd.offsetPoint(o, 0.68f);
                m.addBox(0x293449, band, {0.154f, 0.23f, 0.187f}, Pd.right);
                m.addBox(0xFF9F37, band - Pd.tangent * 0.1f, {0.09f, 0.1f, 0.02f}, Pd.right);
            }
        }
    }
    // 2. Hillside trees.
    for (int i = 0; i < 42; ++i) {
        const float d = 100.0f * random.next();
        const float lateral = random.next() * 36.5f + 7.5f;
        // Leaves room for the house 14 m to the left at 43 m. A skipped tree has used two draws,
        // but none for size or kind.
        if (village && d < 54.0f && lateral < 21.0f)
            continue;
        const Float3 base = coastGroundPoint(pose(s0 + d), -lateral) - Float3{0, 1, 0};
        const float size = random.next() * 9.8f + 5.2f;
        if (random.next() < share)
            addTree(m, random, base, size);
        else
            addBroadleafTree(m, random, base, 0.7f * size);
    }
    // 3. Shore rocks, some with a beach conifer.
    for (int i = 0; i < 16; ++i) {
        const float d = 100.0f * random.next();
        const float lateral = random.next() * 36.0f + 13.0f;
        const float s = random.next() * 6.0f + 4.0f;
        const std::uint32_t colour = random.element(shoreRockColours);
        const RoadFrame at = pose(s0 + d);
        addRoundLathe(m, colour, coastGroundPoint(at, lateral), 1.1f * s, s, 1.7f * s);
        // Drawn before the block test, so the number is used up even where b % 7 == 0 rules the
        // tree out.
        const bool beachTree = random.next() < 0.4f;
        if (b % 7 != 0 && beachTree) {
            const float size = random.next() * 6.0f + 6.0f;
            addTree(m, random, coastGroundPoint(at, 9) - Float3{0, 2, 0}, size);
        }
    }
    // 4. Verge bushes and rocks.
    for (int i = 0; i < 18; ++i) {
        const float d = 100.0f * random.next();
        const float lateral = random.next() * 4.3f + 5.8f;
        const float r = random.next() * 0.90000004f + 0.45f;
        const bool rock = random.next() < 0.44f;
        const std::uint32_t colour = rock ? random.element(vergeRockColours) : random.element(bushColours);
        addRoundLathe(m, colour, coastGroundPoint(pose(s0 + d), -lateral), 0.8f * r, r, 1.35f * r);
    }
    // 5. Village.
    if (village) {
        const RoadFrame V = pose(s0 + 43);
        addHouse(m, random, coastGroundPoint(V, -14), V.right);
        addBroadleafTree(m, random, coastGroundPoint(V, -8.5f) + V.tangent * 8.0f, 8.5f);
        addTree(m, random, coastGroundPoint(V, -8.2f) + V.tangent * 12.0f, 9.5f);
    }
    // 6. Trees below the road on the shore side.
    if (b % 3 == 1) {
        for (int d : {12, 30, 48, 66}) {
            // The ground here is 0.8 m past the road's edge and lies about 1.1 to 1.5 m below the
            // road, so a foot at -1.7 m is buried.
            const Float3 base = pose(s0 + float(d)).offsetPoint(5.8f, -1.7f);
            addBroadleafTree(m, random, base, random.next() * 5.0f + 6.0f);
        }
    }
    // 7. Kilometre board and banner flags.
    if (b % 10 == 0)
        addKilometreBoard(m, pose(s0 + 76));
    if (b % 10 == 0 || b % 10 == 5) {
        for (int k = 0; k < 4; ++k) {
            const RoadFrame at = pose(s0 + 13.0f + 17.0f * float(k));
            // Blocks ending in 0 get flags on both sides with opposite flag values in each pair;
            // those ending in 5 get the left row only.
            addBannerFlag(m, k % 2 == 0, at, -1);
            if (b % 10 == 0)
                addBannerFlag(m, k % 2 == 1, at, 1);
        }
    }
    // 8. Balloon.
    if (K == 3 || K == 6 || b == 1 || b == 2) {
        // The balloon floats 62 to 157 m to the right and 18 to 56 m above the road, not above the
        // ground, which lies far lower there.
        const float lateral = random.next() * 95.0f + 62.0f;
        const float raise = random.next() * 38.0f + 18.0f;
        addBalloon(m, random, pose(s0 + 77).offsetPoint(lateral, 0) + Float3{0, raise, 0});
    }
    // 9. Lighthouse island, 16 m into the next block.
    if (b % 7 == 0)
        addLighthouseIsland(m, random, atSeaLevel(pose(s0 + 116).offsetPoint(98, 0)));
    // 10. Sailboat.
    if (b % 2 == 0) {
        const float d = random.next() * 60.0f + 40.0f;
        const float lateral = random.next() * 140.0f + 95.0f;
        addSailboat(m, random, atSeaLevel(pose(s0 + d).offsetPoint(lateral, 0)));
    }
}

} // namespace pm::Landscape
