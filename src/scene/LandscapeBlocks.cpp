/*
 * Builds one 100 m stretch of a looped world as a single mesh: ground strips and road first, then
 * gantries, roadside furniture and the scenery of the world's kind. buildBlock folds the block
 * number into the first lap, walks the stretch in 2 m steps of road frames and then calls
 * decorateCoast or decorateBlock. Ground height depends only on the world, the road frame and the
 * lateral offset, so strips and the objects placed on them agree without shared data. One random
 * generator, seeded by the block number, passes through the helpers, so the order of draws fixes
 * the layout.
 */
#include "scene/Landscape.h"

#include "ride/RideWorld.h"
#include "geometry/MeshAxisNames.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace pm::Landscape {

namespace {

Float3 toFloat3(const Vec3f &v)
{
    return {v.x, v.y, v.z};
}

float signOf(float e)
{
    return e < 0 ? -1.0f : 1.0f;
}

// Beyond 40 m the lateral offset runs along the world x axis instead of the right vector.
Float3 farGround(Float3 p, const RoadFrame &road, float e)
{
    if (std::fabs(e) > 40.0f) {
        const float rest = e - 40.0f * signOf(e);
        // p must already hold the full offset e along the right vector; this trades the part
        // beyond 40 m for the same length along x. With e = 66, 40 m stay on road.right and 26 m
        // run along x. The outer parts of successive frames are thus parallel, where in a bend
        // they would meet on the inner side. At 40 m the rest is 0, so there is no step.
        p = p + (xAxis - road.right) * rest;
    }
    return p;
}

} // namespace

// The distance goes to pose() unwrapped. Decorators ask for points past the end of their block,
// and buildBlock asks for whole laps ahead or behind, so pose() has to accept values beyond the
// lap and below zero.
RoadFrame roadFrame(const RideWorld &world, float distance)
{
    const RideWorld::Pose pose = world.pose(distance);
    return {toFloat3(pose.position), toFloat3(pose.tangent), toFloat3(pose.right), pose.phase};
}

// The ten colours in the inner braces are the ground strips from left to right. The bands in
// buildBlock pick them by their numbers 0 to 9, so their order matters.
WorldPalette palette(const RideWorld &world)
{
    using K = RideWorld::Kind;
    switch (world.kind()) {
    case K::dunes:
        return {0x81706B, 0x786966, 0xFFF8DD, 0xFFCE42, 0xE9B778,
                {0xE6A24D, 0xF5BD69, 0xF8C978, 0xFFD686, 0xF3CB87, 0xFFDA96, 0xFFCD75, 0xF5B251, 0xEC9751, 0xF8AC58}};
    case K::fjord:
        return {0x515E6B, 0x4D5763, 0xD7E9EF, 0xFFCF48, 0x9AA8A6,
                {0x697683, 0x748286, 0x6A8E7C, 0x71A879, 0x88B95A, 0x81B565, 0x6E9A6D, 0x638271, 0x637787, 0x506273}};
    case K::alpine:
        return {0x687282, 0x5E6876, 0xFFF9D7, 0xFFD75A, 0xA7ACBE,
                {0xBBCEDF, 0x96A6B8, 0xE2F3FF, 0xD1E8F4, 0xF2FBFF, 0xF0FAFF, 0xD5EAFC, 0xE4F0FF, 0xA3BFD0, 0x84A4C1}};
    case K::blossom:
        return {0x716776, 0x695F6E, 0xFFF4DD, 0xF9D259, 0xDEBAA5,
                {0x718C70, 0x96BF64, 0xA5CC6F, 0xC0D670, 0xE8C698, 0xF4C6A9, 0xC8D675, 0xAAE06E, 0x83A959, 0x6CB081}};
    case K::canyon:
        return {0x695958, 0x605253, 0xFFECC9, 0xFCBB38, 0xC08050,
                {0xB44E37, 0xC4663D, 0xDE8B46, 0xF9B25D, 0xE6A55A, 0xE79A54, 0xD98846, 0xA34B2C, 0x9D462D, 0xE87F41}};
    case K::ember:
        return {0x383748, 0x31303C, 0xFD9653, 0xFF4A21, 0x654453,
                {0x562B40, 0x603446, 0x4C3A4D, 0x3E3445, 0x453747, 0x573743, 0x5E3846, 0x472536, 0xFA3D18, 0x622B36}};
    case K::midnight:
        return {0x222740, 0x1A2038, 0x1CFDFF, 0xFF46BD, 0x3C4774,
                {0x12162D, 0x20243F, 0x292B59, 0x3D3F6B, 0x9358FA, 0x7358FA, 0x393D6E, 0x282F5D, 0x202544, 0x171731}};
    case K::vuraz:
    case K::real:
        break;
    }
    return {0x686F7B, 0x656C77, 0xFFF9DF, 0xFFE6A3, 0xDAC6A0,
            {0x5B9768, 0x80B255, 0x92BE4D, 0xA2CC4C, 0x9ECA50, 0xA1C953, 0x84B547, 0x729646, 0x93867C, 0x73787B}};
}

// Counts whole 100 m blocks only: a lap of 9960.4 m is rounded to 9960 and gives 99. A route, or a
// lap that rounds to less than 100 m, gives 0, and buildBlock then returns an empty block.
int blocksPerLap(const RideWorld &world)
{
    if (world.isRoute())
        return 0;
    return int(std::llround(world.lapLength())) / 100;
}

// Negative e is left of the road. Up to 5 m the point stays on the road surface; beyond that the
// height change grows from zero with h, so the ground meets the road without a step. Strips and
// scenery both use this height, so a changed formula moves both.
Float3 groundPoint(const RideWorld &world, const RoadFrame &road, float e)
{
    Float3 p = road.offsetPoint(e, 0);
    const float h = std::fabs(e) - 5.0f;
    if (h <= 0.0f)
        return p;
    const float s = signOf(e);
    // The whole kilometres of the lap serve as a wave count: 12400 m gives 12. As K and the
    // factors 5, 8 and 13 of psi are whole numbers, the heights repeat when the phase grows by a
    // full turn. A route gets 0, so its heights do not vary with the phase.
    const float K = world.isRoute() ? 0.0f : float(int(world.lapLength()) / 1000);
    const float psi = K * road.phase;
    // r stays within -1.4 and 1.4, which bounds the slopes below: the fjord's left side rises by
    // 1.15 plus or minus 0.67 per metre, so it never dips.
    const float r = std::sin(1.6f * s + 5.0f * psi) + 0.4f * std::cos(13.0f * psi - 1.3f * s);
    const bool left = e < 0;
    float delta = 0;
    using Kd = RideWorld::Kind;
    switch (world.kind()) {
    case Kd::dunes:
        delta = std::min(h, 60.0f) * (0.13f * std::sin(0.095f * h + 8.0f * psi) + 0.13f * r + 0.16f);
        break;
    case Kd::fjord:
        delta = left ? h * (0.48f * r + 1.15f) : -h * (0.31f * r + 1.85f);
        break;
    case Kd::alpine:
        delta = left ? h * (0.36f * r + 0.78f) : h * (0.29f * r - 0.41f);
        break;
    case Kd::blossom:
        delta = left ? h * (0.1f * r + 0.18f) : h * (0.08f * r + 0.04f);
        break;
    // On the right the ground falls for 27 m, stays level until h = 38 and then climbs again. With
    // r = 0 and h = 58 that is 0.36 * 20 - 1.55 * 27 = -34.65 m.
    case Kd::canyon:
        delta = left ? h * (0.31f * r + 0.74f)
                     : 0.36f * std::max(h - 38.0f, 0.0f) - (0.34f * r + 1.55f) * std::min(h, 27.0f);
        break;
    case Kd::ember:
        delta = left ? h * (0.25f * r + 0.63f)
                     : 0.16f * std::max(h - 19.0f, 0.0f) + (0.1f * r - 0.49f) * std::min(h, 15.0f);
        break;
    case Kd::midnight:
        delta = -0.19f * std::max(h - 8.0f, 0.0f);
        break;
    case Kd::vuraz:
    case Kd::real:
        break;
    }
    p.y += delta;
    return farGround(p, road, e);
}

Float3 coastGroundPoint(const RoadFrame &road, float e)
{
    Float3 p = road.offsetPoint(e, 0);
    const float theta = road.phase;
    if (e < -5.0f) {
        // The slope lies between 0.03 and 0.79 and gets 0.35 steeper from 15 m out. With both
        // waves at 0 and e = -25 the rise is 20 * 0.41 + 10 * 0.35 = 11.7 m.
        p.y += (-5.0f - e) * (0.41f + 0.16f * std::sin(-51.0f * theta) + 0.22f * std::cos(20.0f * theta)) +
               0.35f * std::max(-5.0f - e - 10.0f, 0.0f);
    } else if (e > 5.0f) {
        const float k = e - 5.0f;
        p.y -= 1.65f * k + (std::sin(-216.0f * theta) + std::cos(369.0f * theta)) * (-0.14f * std::min(k, 22.0f));
    }
    return farGround(p, road, e);
}

// Spans the strip between offsets a and b from frame P to frame Q with two triangles that share
// the diagonal A to C. Neighbouring strips ask for the same offset at the same frame and so get
// the same point, which leaves no cracks.
void addGroundBand(WorldMesh &m, std::uint32_t rgb, const RideWorld &world, const RoadFrame &P, const RoadFrame &Q,
                   float a, float b)
{
    const bool coast = world.kind() == RideWorld::Kind::vuraz;
    auto ground = [&](const RoadFrame &f, float e) { return coast ? coastGroundPoint(f, e) : groundPoint(world, f, e); };
    const Float3 A = ground(P, a), B = ground(P, b), C = ground(Q, b), D = ground(Q, a);
    m.addTriangle(rgb, A, B, C, up);
    m.addTriangle(rgb, A, C, D, up);
}

WorldBlock buildBlock(std::int64_t block, const RideWorld &world)
{
    // A route's blocks are its road blocks, which the route model builds and the application
    // hands to the renderer as its block builder.
    if (world.isRoute())
        return {};
    const int n = blocksPerLap(world);
    if (n <= 0)
        return {};
    // The remainder of a negative block is negative in C++: with n = 99, block -1 gives -1 and is
    // lifted to 98.
    std::int64_t w = block % n;
    if (w < 0)
        w += n;
    if (w != block) {
        // A block outside the first lap is a copy of its first-lap counterpart. The recursion ends
        // after one level because w lies in 0 to n - 1. The copy is shifted but not turned, so the
        // road must have the same heading again after n blocks.
        WorldBlock first = buildBlock(w, world);
        const Float3 shift = roadFrame(world, float((block - w) * 100)).position - roadFrame(world, 0).position;
        for (WorldVertex &v : first.mesh.vertices) {
            v.x += shift.x;
            v.y += shift.y;
            v.z += shift.z;
        }
        return first;
    }

    WorldBlock result;
    WorldMesh &m = result.mesh;
    m.vertices.reserve(84000);
    m.joint = 0;
    // From here on block lies in 0 to n - 1, so the seed and the remainder tests in the decorators
    // never see a negative number.
    LandscapeRandom random{LandscapeRandom::blockSeed(block)};
    const bool coast = world.kind() == RideWorld::Kind::vuraz;
    const WorldPalette pal = palette(world);
    const std::int64_t s0 = block * 100;
    RoadFrame P = roadFrame(world, float(s0));

    struct Band
    {
        float a, b;
        int colour; // 0-9 ground bands, 10 asphalt, 11 wheel track, 12 edge, 13 centre, 14 shoulder
    };
    // Each strip starts where the one before it ends; a gap between two entries would be a hole in
    // the ground.
    static constexpr Band bands[30] = {
        {-190, -46, 0},        {-46, -23, 1},         {-23, -10, 2},         {-10, -5, 3},
        {-5, -4.15f, 4},       {-4.15f, -3.76f, 14},  {-3.76f, -3.5f, 10},   {-3.5f, -3.37f, 12},
        {-3.37f, -3.27f, 11},  {-3.27f, -2.71f, 10},  {-2.71f, -2.15f, 11},  {-2.15f, -1.13f, 10},
        {-1.13f, -0.64f, 11},  {-0.64f, -0.07f, 10},  {-0.07f, 0.07f, 13},   {0.07f, 0.64f, 10},
        {0.64f, 1.13f, 11},    {1.13f, 2.15f, 10},    {2.15f, 2.71f, 11},    {2.71f, 3.27f, 10},
        {3.27f, 3.37f, 11},    {3.37f, 3.5f, 12},     {3.5f, 3.76f, 10},     {3.76f, 4.15f, 14},
        {4.15f, 5, 5},         {5, 8, 6},             {8, 16, 7},            {16, 29, 8},
        {29, 66, 9},           {66, 190, 9}};
    const int bandCount = coast ? 29 : 30;
    // One lighter and one darker tone, which works only while no colour channel overflows into the
    // next: 0x81706B becomes 0x91807B and 0x766560.
    const std::uint32_t speckle[2] = {pal.asphalt + 0x101010u, pal.asphalt - 0x0B0B0Bu};

    for (int i = 0; i < 50; ++i) {
        const RoadFrame Q = roadFrame(world, float(s0 + 2 * i + 2));
        for (int k = 0; k < bandCount; ++k) {
            const Band &band = bands[k];
            std::uint32_t rgb;
            switch (band.colour) {
            case 10: rgb = pal.asphalt; break;
            case 11: rgb = pal.wheelTrack; break;
            case 12: rgb = pal.edgeLine; break;
            case 13: rgb = i % 4 == 0 ? pal.centreLine : pal.asphalt; break;
            case 14: rgb = pal.shoulder; break;
            default: rgb = pal.groundBands[std::size_t(band.colour)]; break;
            }
            addGroundBand(m, rgb, world, P, Q, band.a, band.b);
        }
        for (int k = 0; k < 9; ++k) {
            const Float3 base = Q.offsetPoint(random.next() * 6.6f - 3.3f, 0.006f);
            const Float3 v0 = base - Q.tangent * (2.0f * random.next());
            const Float3 v2 = v0 + Q.tangent * (random.next() * 0.19f + 0.02f);
            const Float3 v1 = v0 + Q.right * (random.next() * 0.035f + 0.01f);
            const std::uint32_t colour = random.element(speckle);
            m.addTriangle(colour, v0, v2, v1, up);
        }
        if (coast)
            addCoastPlants(m, random, Q);
        P = Q;
    }
    // Has to be taken after the last road triangle and before the first gantry, because it
    // separates the ground from everything standing on it.
    result.casterStart = int(m.size());

    for (int d : {250, 450}) {
        // Integer division puts the gantries into blocks 2 and 4; through the folding above they
        // come back on each lap.
        if (d / 100 == block)
            addGantry(m, d == 450, roadFrame(world, float(d)));
    }
    if (coast)
        decorateCoast(m, random, block, float(s0), world);
    else
        decorateBlock(m, block, random, world);
    return result;
}

void decorateBlock(WorldMesh &m, std::int64_t block, LandscapeRandom &random, const RideWorld &world)
{
    const float x = float(block * 100);
    if (world.kind() != RideWorld::Kind::midnight) {
        addRoadside(m, random, world, x);
        if (block % 10 == 0)
            addKilometreBoard(m, roadFrame(world, x + 76.0f));
    }
    switch (world.kind()) {
    case RideWorld::Kind::dunes:
        decorateDunes(m, block, random, world, x);
        break;
    case RideWorld::Kind::canyon:
        decorateCanyon(m, block, random, world, x);
        break;
    case RideWorld::Kind::ember:
        decorateEmber(m, block, random, world, x);
        break;
    case RideWorld::Kind::blossom:
        decorateBlossom(m, block, random, world, x);
        break;
    case RideWorld::Kind::midnight:
        decorateMidnight(m, block, random, world, x);
        break;
    case RideWorld::Kind::fjord:
        decorateFjord(m, block, random, world, x);
        break;
    case RideWorld::Kind::alpine:
        decorateAlpine(m, block, random, world, x);
        break;
    default:
        break;
    }
}

void addRoadside(WorldMesh &m, LandscapeRandom &random, const RideWorld &world, float x)
{
    using K = RideWorld::Kind;
    const K kind = world.kind();
    bool rail = false;
    std::uint32_t railColour = 0;
    std::uint32_t lowerRail = 0;
    float markerHeight = 0.64f;
    bool rocks = false;
    std::array<std::uint32_t, 3> growth{};
    switch (kind) {
    case K::dunes:
        growth = {0x9E8D44, 0xD2A54D, 0xECBA58};
        break;
    case K::fjord:
        rail = true;
        railColour = 0xB9CBD8;
        lowerRail = 0x95C6D3;
        growth = {0x529E63, 0x72A655, 0x93C157};
        break;
    case K::alpine:
        rail = true;
        railColour = 0x956447;
        markerHeight = 1.7f;
        rocks = true;
        growth = {0xF3FCFF, 0xA9D0EB, 0xD4E7FD};
        break;
    case K::blossom:
        markerHeight = 0;
        growth = {0xB4DC55, 0x9BC644, 0x6AAD55};
        break;
    case K::canyon:
        rail = true;
        railColour = 0xC98B57;
        growth = {0xC1963D, 0xECBB68, 0x9E9C4A};
        break;
    case K::ember:
        rail = true;
        railColour = 0x374151;
        lowerRail = 0xFF6A00;
        rocks = true;
        growth = {0x39263F, 0xF86A10, 0x6F3A43};
        break;
    default:
        return; // no furniture elsewhere
    }

    for (int k = 0; k < 20; ++k) {
        const float d = float(5 * k);
        const RoadFrame Pk = roadFrame(world, x + d);
        if (rail) {
            // The rail runs on to the next post. For k = 19 that is the first post of the
            // following block, so no gap opens at the border.
            const RoadFrame next = roadFrame(world, x + d + 5.0f);
            m.addBox(railColour, Pk.offsetPoint(4.38f, 0.3f), {0.17f, 0.96f, 0.17f}, Pk.right);
            m.addLathe(railColour, {{0, 0.1f, 0.1f}, {1, 0.1f, 0.1f}}, 6, Pk.offsetPoint(4.38f, 0.7f),
                       next.offsetPoint(4.38f, 0.7f), xAxis);
            if (lowerRail)
                m.addLathe(lowerRail, {{0, 0.04f, 0.04f}, {1, 0.04f, 0.04f}}, 4, Pk.offsetPoint(4.38f, 0.4f),
                           next.offsetPoint(4.38f, 0.4f), xAxis);
            if (k % 2 == 0)
                m.addBox(0xFF9642, Pk.offsetPoint(4.38f, 0.8f), {0.17f, 0.14f, 0.18f}, Pk.right);
        }
        if (k % 4 == 0 && markerHeight > 0) {
            const float h = markerHeight;
            m.addLathe(0xFFEBCC, {{0, 0, 0}, {0, 0.063f, 0.063f}, {1, 0.063f, 0.063f}, {1, 0, 0}}, 6,
                       Pk.offsetPoint(-4.33f, 0), Pk.offsetPoint(-4.33f, h), xAxis);
            m.addLathe(0xED4E2F, {{0, 0.067f, 0.067f}, {1, 0.067f, 0.067f}}, 6, Pk.offsetPoint(-4.33f, 0.63f * h),
                       Pk.offsetPoint(-4.33f, 0.87f * h), xAxis);
        }
    }

    for (int n = 0; n < 118; ++n) {
        const float d = 100.0f * random.next();
        const float u2 = random.next();
        const float offset = n % 2 == 0 ? u2 * 3.01f - 7.3f : u2 * 0.88f + 4.35f;
        const Float3 p = groundPoint(world, roadFrame(world, x + d), offset) - Float3{0, 0.04f, 0};
        if (rocks) {
            const float r = random.next() * 0.35f + 0.09f;
            const std::uint32_t colour = random.element(growth);
            // 0.8660254 is the sine of 60 degrees: the rings at 0.25 and 0.75 of the height are
            // those of a ball cut 60 degrees from its poles, here flattened and stretched.
            const float a = 0.8660254f * r, b = 0.8660254f * 1.35f * r;
            m.addLathe(colour, {{0, 0, 0}, {0.25f, a, b}, {0.75f, a, b}, {1, 0, 0}}, 5, p - up * (0.6f * r),
                       p + up * (0.6f * r), xAxis);
        } else {
            for (int blade = 0; blade < 6; ++blade) {
                const float height = random.next() * 0.41000003f + 0.13f;
                const float lean = random.next() * 0.56f - 0.28f;
                // Relies on next() staying below 1, since 1 would index past the third colour.
                const std::uint32_t colour = growth[std::size_t(int(random.next() * 3.0f))];
                m.addTriangle(colour, p - xAxis * 0.07f, p + xAxis * 0.07f, p + up * height + xAxis * lean,
                              Float3{0, 0, 1});
            }
        }
    }
}

} // namespace pm::Landscape
