/*
 * Builds a simple cyclist, or the bike alone, from boxes, ellipsoids and quads, and computes the
 * matrices that move it. The two halves are tied by joint numbers: each group of shapes is added
 * under the joint set just before it, and the pose lists its matrices in the same order. The axle
 * and bracket positions are shared by both, so a part turns about the point it was built around.
 */
#include "scene/gl/PlaceholderFigure.h"

#include <cmath>

namespace pm::PlaceholderFigure {

namespace {

// These flags lie above the low 24 bits, so they can be ORed onto a colour without changing it.
constexpr std::uint32_t dyed = 0x01000000;
constexpr std::uint32_t skin = 0x40000000;
constexpr std::uint32_t metal = 0x10000000;
const Float3 forward{0, 0, -1};
const Float3 bracket{0, wheelRadius - 0.07f, 0};

void addWheel(WorldMesh &mesh, float z)
{
    const Float3 hub{0, wheelRadius, z};
    mesh.addEllipsoid(0x1A1C22, 20, 1, hub, {0.028f, wheelRadius, wheelRadius});
    for (int i = 0; i < 3; ++i) {
        // The angle step is a third of half a turn (60 degrees). Each strip crosses the whole
        // wheel, so three of them look like six spokes.
        const float a = float(i) * 1.0471976f;
        const Float3 along{0, std::sin(a), std::cos(a)};
        mesh.addQuad(0xC9CED6 | metal, hub + along * wheelRadius + Float3{0.03f, 0, 0},
                     hub - along * wheelRadius + Float3{0.03f, 0, 0}, hub - along * wheelRadius + Float3{-0.03f, 0, 0},
                     hub + along * wheelRadius + Float3{-0.03f, 0, 0}, Float3{0, -along.z, along.y});
    }
}

} // namespace

WorldMesh buildMesh(bool bikeOnly)
{
    WorldMesh mesh;
    // The joint stays set for the shapes that follow, so it must change before the next part is
    // added.
    mesh.joint = 6;
    addWheel(mesh, rearAxleZ);
    mesh.joint = 7;
    addWheel(mesh, frontAxleZ);

    mesh.joint = 4;
    const std::uint32_t paint = 0x3FD9B0; // mint frame paint
    const Float3 seat{0, 0.93f, 0.17f};
    const Float3 bars{0, 0.95f, -0.52f};
    // A tube between two points is a box centred on their midpoint, as long as their distance and
    // turned along the line between them. Moving seat, bars or bracket therefore moves these
    // tubes' ends along.
    mesh.addBox(paint, (bracket + seat) * 0.5f, {length(seat - bracket), 0.04f, 0.04f}, normalize(seat - bracket));
    mesh.addBox(paint, (bracket + bars) * 0.5f, {length(bars - bracket), 0.04f, 0.04f}, normalize(bars - bracket));
    // Seat and bars are 0.69 apart along z, so a length of 0.72 reaches slightly past both.
    mesh.addBox(paint, (seat + bars) * 0.5f - Float3{0, 0.1f, 0}, {0.72f, 0.04f, 0.04f}, forward);
    mesh.addBox(paint, (bracket + Float3{0, wheelRadius, rearAxleZ}) * 0.5f, {0.43f, 0.03f, 0.05f}, forward);
    mesh.addBox(paint, (bars + Float3{0, wheelRadius, frontAxleZ}) * 0.5f, {0.04f, 0.62f, 0.04f},
                normalize(Float3{0, 0, -1}));
    mesh.addBox(0x222428, seat + Float3{0, 0.03f, 0}, {0.26f, 0.04f, 0.12f}, forward);
    mesh.addBox(0x222428 | metal, bars, {0.05f, 0.04f, 0.42f}, forward);
    if (!bikeOnly) {
        const Float3 hip = seat + Float3{0, 0.1f, 0.02f};
        const Float3 shoulder{0, 1.38f, -0.33f};
        mesh.addBox(0xE8543A | dyed, (hip + shoulder) * 0.5f, {0.62f, 0.30f, 0.36f}, normalize(shoulder - hip));
        mesh.addEllipsoid(0xD9A07A | skin, 12, 6, shoulder + Float3{0, 0.17f, -0.08f}, {0.1f, 0.12f, 0.12f});
        mesh.addEllipsoid(0xE8543A, 12, 4, shoulder + Float3{0, 0.25f, -0.06f}, {0.12f, 0.08f, 0.15f});
        for (float side : {-0.16f, 0.16f}) {
            const Float3 hand = bars + Float3{side, 0.02f, 0.02f};
            const Float3 arm = shoulder + Float3{side, -0.03f, 0};
            mesh.addBox(0xD9A07A | skin, (arm + hand) * 0.5f, {length(hand - arm), 0.07f, 0.07f}, normalize(hand - arm));
        }
    }

    mesh.joint = 8;
    for (float side : {-1.0f, 1.0f}) {
        // The side's sign flips both x and y, which puts the pedals half a turn apart: one 0.17
        // above the bracket on one side, the other 0.17 below it on the other.
        const Float3 pedal = bracket + Float3{side * 0.09f, side * 0.17f, 0};
        mesh.addBox(0xA9AFB8 | metal, (bracket + pedal) * 0.5f, {0.03f, 0.17f, 0.02f}, forward);
        // The leg is 0.5 tall and centred 0.25 above the pedal, so its lower end sits at pedal
        // height. It shares the crank's joint and turns with it as one rigid piece.
        if (!bikeOnly)
            mesh.addBox(0x20242E, pedal + Float3{side * 0.02f, 0.25f, 0.06f}, {0.12f, 0.5f, 0.11f}, forward);
    }
    return mesh;
}

std::vector<Float4x4> pose(const Float4x4 &bike, float crank, float wheel)
{
    // Read from the right: the centre moves to the origin, the part turns about the x axis, the
    // centre moves back, and the bike's own placement comes last. The centre itself thus stays
    // fixed on the bike.
    auto about = [&](Float3 centre, float angle) {
        return bike * Float4x4::fromAxes(centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})
            * Float4x4::rotation(angle, {1, 0, 0}) * Float4x4::fromAxes(-centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    };
    // The order follows joints 4 to 8 of the mesh: frame, a joint without shapes here, rear wheel,
    // front wheel, cranks. Forward is -z, so the negated angles carry the top of a wheel forwards.
    return {bike, bike, about({0, wheelRadius, rearAxleZ}, -wheel), about({0, wheelRadius, frontAxleZ}, -wheel),
            about(bracket, -crank)};
}

} // namespace pm::PlaceholderFigure
