#pragma once

#include "kit/RiderKit.h"
#include "rider/FaceProfile.h"
#include "rider/Cyclist.h"
#include "rider/RiderAnatomy.h"
#include "rider/RiderBody.h"
#include "geometry/WorldMesh.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pm {

struct KitDecal;

// Builds the rider figure for one kit and one body, as triangles appended to a mesh. Parts are
// written in the local frame of their joint (see Cyclist::pose); ring tables are in millimetres.
struct RiderMesh
{
    static constexpr std::uint32_t jerseyMaterial = 0x01000000;
    static constexpr std::uint32_t skinMaterial = 0x40000000;

    // One horizontal cross-section of a lofted part.
    struct Ring
    {
        float y = 0;     // height along the part's axis
        float w = 0;     // half-width along x
        float d = 0;     // half-depth along z
        float z = 0;     // centre z
        float tilt = 0;  // +z side rises, -z side sinks
        float x = 0;     // centre x
        float front = 0; // bulge of the front (-z) half at the diagonals
        float back = 0;  // bulge of the back (+z) half at the diagonals
        std::optional<std::uint32_t> fabric; // colour from this ring onward

        // The ring at height h between a and b, with the given fabric.
        static Ring interpolate(const Ring &a, const Ring &b, float h, std::optional<std::uint32_t> fabric);
        // Surface point in metres for (cos θ, sin θ); θ = 0 along +x, 90° along +z (the back).
        Float3 point(float c, float s) const;
    };

    RiderKit kit;
    RiderBody body;
    Cyclist::Proportions size;
    RiderAnatomy shape;
    std::uint32_t ink = 0x101729;
    std::uint32_t graphite = 0x293449;
    std::uint32_t pearl = 0xFFFCF1;

    RiderMesh(const RiderKit &kit, const RiderBody &body);

    // Lofts prefix rings (on the pelvis joint 26) followed by the table's rings into a tube
    // of `sides` sides; open ends are capped unless anchored to a start or end joint.
    static void loft(WorldMesh &mesh, std::uint32_t colour, std::span<const Ring> rings, int sides,
                     std::optional<std::int8_t> startJoint = {}, std::optional<std::int8_t> endJoint = {},
                     std::span<const Ring> prefix = {});
    // The table with colour bands at the given heights (in order).
    static std::vector<Ring> applyBands(std::vector<Ring> rings,
                                        std::span<const std::pair<float, std::uint32_t>> bands);
    // The heights strictly between lo and hi, in order.
    static std::vector<float> heightsBetween(std::span<const float> heights, float lo, float hi);

    // Per channel trunc(a + (b - a)·t) in single precision; material code 0.
    static std::uint32_t mixColor(std::uint32_t a, std::uint32_t b, float t);
    // Light trim on a dark colour, dark trim on a light one.
    static std::uint32_t contrastInk(std::uint32_t c);
    // Dark trim on the light kit finishes, light trim on the others.
    static std::uint32_t finishContrast(RiderKit::Finish finish);
    static std::uint32_t skinTone(RiderKit::Skin skin);

    // Colour of graphics and trim on the jersey.
    std::uint32_t graphicColor() const;
    // Design value of a key, or empty.
    QString designValue(QStringView key) const;
    std::optional<std::uint32_t> custom(QStringView key) const;

    std::uint32_t jerseyColor() const; // with the jersey material code
    std::uint32_t shortsColor() const;
    std::uint32_t skinColor() const;   // with the skin material code

    // The torso's ring table before scaling by the torso proportion (collar style applied).
    std::vector<Ring> torsoTable() const;
    std::vector<Ring> pelvisTable() const;
    std::vector<Ring> neckTable() const;
    // Pelvis, shorts top, jersey with hem and collar, and neck, on joints 26 and 5.
    void addTorso(WorldMesh &mesh) const;

    // Face and head, on the head joint 15, in head space (see FaceProfile).
    using FaceRows = std::span<const FaceProfile::Row>;
    // True when the design holds the key (any value).
    bool hasDesignKey(QStringView key) const;
    // The whole head: shell, mouth, hair, beard, per side ear, chin strap, nostril, freckles and
    // eye, then eyewear and helmet. Sets the joint to 15 and leaves it there.
    void addHead(WorldMesh &mesh) const;
    // The skin surface: one smooth ring per profile row, flat caps at the chin and crown.
    void addHeadShell(WorldMesh &mesh, std::uint32_t skin, std::uint32_t blush, FaceRows rows, float span,
                      float brow) const;
    // A point of the ear: ring i (0…14) of table entry j; metres.
    struct EarRing
    {
        float k = 0;           // ring size, 0 centre … 1 rim
        float d = 0;           // lateral distance from the head axis, mm
        std::uint32_t colour = 0;
    };
    static Float3 earPoint(int i, int j, std::span<const EarRing> table, float s);
    void addEar(WorldMesh &mesh, float s) const;
    // One side of the helmet's chin strap with its buckle.
    void addChinStrap(WorldMesh &mesh, FaceRows rows, float s, float span, float brow) const;
    // The dark crescent of one nostril.
    void addNostril(WorldMesh &mesh, FaceRows rows, float s, std::uint32_t colour, float span, float brow) const;
    // Lips with the chosen expression.
    void addMouth(WorldMesh &mesh, FaceRows rows, std::uint32_t lip, float span, float brow) const;
    // Moustache and, unless the style is "Moustache", the chin beard.
    void addBeard(WorldMesh &mesh, FaceRows rows, const QString &style, std::uint32_t beardColour, float span,
                  float brow) const;
    // Column i (−13…13) of the chin beard: 5 points for stubble, else 9; metres.
    static std::vector<Float3> beardColumn(int i, bool goatee, bool stubble, FaceRows rows, bool isLong,
                                           float span, float brow);
    // One side's freckles (s = −1 or +1), always the same for the same rider.
    void addFreckles(WorldMesh &mesh, FaceRows rows, float s, std::uint32_t lip, float span, float brow) const;
    // One eye with its lids, iris and brow.
    void addEye(WorldMesh &mesh, FaceRows rows, std::uint32_t hairColour, float span, float brow, float s) const;
    // An upper-lid vertex: point j of the eye column, with the lid's closing motion in its normal.
    static WorldVertex blinkVertex(std::span<const Float3> column, int j, std::uint32_t colour);
    static constexpr std::uint32_t blinkMarker = 0x0C000000;

    // ---- Jersey graphics (RiderJersey.cpp) ----
    // Surface coordinates of the jersey: θ from the centre of the back (0) towards +x (π/2) to
    // the chest (π); h in mm on the unscaled torso table; offset in mm, horizontally outward.
    Float3 pointOnRings(std::span<const Ring> rings, float theta, float h, float offset) const;
    static std::vector<float> ringHeights(std::span<const Ring> rings);
    // Bands over θ0…θ1 and h0…h1 in cells of at most 28 mm × 0.106 rad, each shifted in height
    // by a function of the angle.
    void paintBand(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                   float h0, float h1, float offset) const;
    void paintPrismBand(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                        float h0, float h1, float offset, float centre) const;
    void paintPrismCap(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                       float h0, float h1, float offset, float centre) const;
    void paintWave(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1, float h0,
                   float h1, float offset, int index, float centre) const;
    void paintChevron(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                      float h0, float h1, float offset) const;
    void paintSash(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1, float h0,
                   float h1, float offset) const;
    void paintPeak(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1, float h0,
                   float h1, float offset, float centre) const;
    void paintVNeck(std::uint32_t colour, WorldMesh &mesh, std::span<const Ring> rings, float t0, float t1,
                    float h0, float h1, float offset) const;
    // A decal's ink on the torso, 11 mm off the surface: runs of up to five cells per quad,
    // `shift` metres sideways from the centre angle.
    void stampDecal(const KitDecal &decal, WorldMesh &mesh, std::uint32_t colour, std::span<const Ring> rings,
                    float shift, float centreHeight, float maxWidth, float maxHeight, Float3 facing,
                    float centreAngle) const;
    // The same at 8.5 mm off the surface, without shift (the logo outline; the kit studio's painter).
    void appendRiderQuads(const KitDecal &decal, WorldMesh &mesh, std::uint32_t colour, std::span<const Ring> rings,
                          float maxWidth, float maxHeight, Float3 facing, float centreAngle,
                          float centreHeight) const;
    // Pattern, side seams, pockets, V-neck trim, zip and prints over the unscaled torso table,
    // on the mesh's current joint.
    void paintJersey(WorldMesh &mesh, std::span<const Ring> table) const;

    // Contrast trim of a kit colour: the custom colour under `key` (mesh ink or pearl), else
    // the palette pair of the finish.
    std::uint32_t kitContrast(QStringView key, RiderKit::Finish finish) const;
    std::uint32_t socksColor() const;
    std::uint32_t sleeveColor() const; // with the jersey material code

    // Limb ring tables of one side (mirror sign E = +1 for side 0, −1 for side 1), unscaled.
    std::vector<Ring> thighTable(int side) const;
    std::vector<Ring> shinTable(int side) const;
    std::vector<Ring> upperArmTable(int side) const;
    std::vector<Ring> forearmTable(int side, std::uint32_t wristColour) const;
    // Sleeve end along the upper arm in mm, and whether the sleeve is long.
    std::pair<float, bool> sleeveEnd() const;
    // Thigh and shin length in mm on the kit's club frame.
    std::pair<float, float> legLengthsMm() const;
    std::vector<std::pair<float, std::uint32_t>> cuffBands() const;
    std::vector<std::pair<float, std::uint32_t>> sockBands() const;

    // Thigh (joint 9 + 3·side, knee 22 + side) and shin (10 + 3·side).
    void addLeg(WorldMesh &mesh, int side) const;
    // A point on the upper arm's surface for the sleeve print, metres: u around the arm,
    // v down from the print's centre (40 mm below the shoulder joint), 2 mm off the sleeve.
    Float3 sleevePoint(std::span<const Ring> rings, float u, float v, float E) const;
    // The sleeve logo's ink on the upper arm, when the design has one.
    void addSleevePrint(WorldMesh &mesh, int side) const;
    // Upper arm (16 + 3·side, elbow 24 + side), sleeve print and forearm (17 + 3·side).
    void addArm(WorldMesh &mesh, int side) const;

    // A cross-section of the shoe last, millimetres.
    struct Last
    {
        float z, x, width, base, height;
    };
    static std::span<const Last> shoeLast();
    // A point on the shoe last at z and angle φ (0 on top), `offset` mm outside it, in metres.
    static Float3 lastPoint(float z, float phi, float offset, float E);
    // True when the shoe gets the flat-pedal grip instead of a cleat.
    bool hasFlatPedalGrip() const;
    // The shoe on joint 11 + 3·side.
    void addFoot(WorldMesh &mesh, int side) const;

    // True when the hand holds flat bars rather than the hoods of drop bars.
    bool holdsFlatBars() const;
    // Palm, glove details and five digits on joint 18 + 3·side.
    void addHand(WorldMesh &mesh, int side) const;
    // One digit through up to six points: eight-sided rings tapering to the tip, segments
    // ending at rings 1 and 2 in colour a, later ones in colour b; no end caps.
    static void addFinger(WorldMesh &mesh, std::span<const Float3> points, std::uint32_t a, std::uint32_t b,
                          float radius, Float3 axis);
    // An open tube of constant radius from a to b.
    static void addTube(WorldMesh &mesh, std::uint32_t colour, Float3 a, Float3 b, float radius, int sides);

    // Hair, eyewear and helmet
    void addHair(WorldMesh &mesh, std::uint32_t hairColour) const;
    void addEyewear(WorldMesh &mesh) const;
    void addHelmet(WorldMesh &mesh) const;

    // Shapes of the hair, glasses and helmet, in head space (metres, on the caller's joint).
    // The hair band from the forehead over the temples to the nape, both sides.
    static void addHairCap(WorldMesh &mesh, std::uint32_t colour, bool crop);
    // A tapered tube of eight-sided elliptical rings along points (radii in metres); one side
    // carries a lighter shine streak. The points must not run along x.
    static void addStrand(WorldMesh &mesh, std::uint32_t colour, std::span<const Float3> points,
                          std::span<const float> radii);
    // The wrap or shield lens surface at column 0…14 and height v (0 lower, 1 upper edge).
    static Float3 lensPoint(int column, bool shield, float v, float side);
    // The eight rows of one lens column: point and unit normal.
    static std::array<std::pair<Float3, Float3>, 8> lensColumn(int column, bool shield, float side);
    // One point on the helmet shell: lateral angle a, fore-aft angle b, offset o along the normal.
    static Float3 helmetPoint(bool aero, float a, float b, float o);
    // One grid point of the helmet shell.
    struct Rib
    {
        Float3 p;
        std::uint32_t color = 0;
        Float3 n;
        bool wall = false; // on the steep wall of a vent
    };
    // Shell and trim colours of the helmet (plain RRGGBB).
    std::uint32_t helmetShellColor() const;
    std::uint32_t helmetTrimColor() const;

    // The whole figure: torso, head, then each side's leg, foot, arm and hand (side 0 first).
    void build(WorldMesh &mesh) const;
};

} // namespace pm
