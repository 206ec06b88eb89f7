#pragma once

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "geometry/WorldMesh.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pm {

// A one-bit bitmap laid on the frame: `width` columns, cells row by row, top row first.
struct BikeDecal
{
    int width = 1;
    std::vector<bool> cells = {false};

    int rows() const { return width > 0 ? int(cells.size()) / width : 0; }
};

// Where the frame gets its printed texts and logos from: by default the garage's lettering
// renderer and logo glyphs and masks (fallbackDecals()).
struct BikeDecalSource
{
    std::function<BikeDecal(const QString &)> printedText;
    std::function<BikeDecal(const QString &)> logo;
};

namespace BikeMesh {

inline constexpr std::uint32_t metal(std::uint32_t rgb) { return 0x10000000u | (rgb & 0xFFFFFFu); }

// Colour between a and b, t limited to 0...1 (NaN counts as 0); material code 0.
std::uint32_t mixColor(std::uint32_t a, std::uint32_t b, float t);
// The lettering colour that reads on c.
std::uint32_t ink(std::uint32_t c);
// One capped-free tube per segment of a polyline, side reference x.
void addPolylineTube(WorldMesh &mesh, std::span<const Float3> points, std::uint32_t rgb, int sides, float r);
// A closed cylinder of radius r from p to q.
void addCappedCylinder(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r, Float3 ref);

// A free-text design value: control characters removed; absent when missing or longer than
// 18 characters or 72 UTF-8 bytes.
std::optional<QString> designText(const RiderKit &kit, const QString &key);
// A choice value as stored, or absent.
std::optional<QString> designValue(const RiderKit &kit, const QString &key);

// The brand word printed on the down tube; empty for brff.
QString brandWord(ClubBike frame);
// The block font: seven rows (bit 4 the left column) of an upper-case letter, or nothing.
const std::array<std::uint8_t, 7> *letterGlyph(QChar c);

// The block-font text on both sides of a tube, centred on c along d.
void addLettering(WorldMesh &mesh, const QString &text, std::uint32_t rgb, Float3 c, Float3 d, float offset,
                  float height);
// A bitmap wrapped round both sides of a tube of half-sizes d (across) and e (in the centre plane).
void wrapDecal(WorldMesh &mesh, const BikeDecal &decal, std::uint32_t rgb, Float3 c, Float3 dir, float d, float e,
               float height, float maxLength, float shear);
// A bitmap as flat quads on a plane: columns along -x, rows along up.
void appendPlaneDecal(WorldMesh &mesh, std::uint32_t rgb, const BikeDecal &decal, float maxWidth, float maxHeight,
                      Float3 reference, Float3 position, Float3 normal, float offset, Float3 up);

// The standard decal source: the garage's printed lettering (the block font where no GUI
// application can render fonts) and the garage's logo glyphs and masks.
const BikeDecalSource &fallbackDecals();

// Colour of down-tube segment i of n.
std::uint32_t paintColor(int i, int n, bool stock, const std::optional<QString> &pattern, std::uint32_t accent,
                         std::uint32_t base);

// The frame's derived colours and flags, shared by the frame, its lettering and the other parts.
struct FramePaint
{
    std::uint32_t frame = 0;   // F
    std::uint32_t jersey = 0;  // J
    std::uint32_t contrast = 0; // K
    std::uint32_t accent = 0;  // A
    std::optional<QString> pattern; // P
    bool stock = false;        // S
    std::uint32_t topTube = 0; // T
    std::uint32_t post = 0;
    std::uint32_t fork = 0;
    int segments = 1;          // down tube segments
};
FramePaint framePaint(const RiderKit &kit);

// The frame, fork, seatpost, paint, lettering and decals. The mesh's joint stays as set.
void addFrame(WorldMesh &mesh, const RiderKit &kit, Float3 seatPoint, const BikeDecalSource *decals = nullptr);

} // namespace BikeMesh
} // namespace pm

namespace pm::BikeMesh {

// The saddle with rails, clamp and bolts, and the seat-mounted rear light, round the clamp point.
void addSaddle(WorldMesh &mesh, const RiderKit &kit, Float3 clamp);

// The seat point of a bike shown without rider at the standard stature: the frame's seat cluster.
Float3 standardSeatPoint(ClubBike frame);
// A whole bike without rider, on the frame joint: the frame, cockpit, saddle, accessories and
// the running gear.
WorldMesh buildBike(const RiderKit &kit, std::optional<Float3> seatPoint = std::nullopt,
                    const BikeDecalSource *decals = nullptr);

} // namespace pm::BikeMesh

// ---- Cockpit, bike computer and accessories ----------------------------------------------
namespace pm::BikeMesh {

// Size and colours of one bike computer model.
struct HeadUnitLook
{
    float W = 0, H = 0; // body width along x and height along the face, metres
    std::uint32_t screen = 0, panel = 0, route = 0;
};
// The look of a model name ("computer"); any other name or none: the plain unit.
HeadUnitLook headUnitLook(const std::optional<QString> &model);
// The centre of the unit's face for the bar clamp point C.
Float3 headUnitCentre(bool ardix, const std::optional<QString> &model, Float3 C);
// The bike computer on its out-front mount at the bar clamp point C; the joint stays as set.
void addHeadUnit(WorldMesh &mesh, bool ardix, const std::optional<QString> &model, Float3 C);

// What the cockpit draws for a kit.
struct CockpitPlan
{
    enum class Bars { drop, bullhorn, flat };
    Bars bars = Bars::drop;
    bool aeroTop = false;       // the winged bar top of "Aero"
    float flare = 0, drop = 0, reach = 0; // drop bars only
    Float3 clamp;               // C, the bar clamp point
    Float3 stemBase;            // R, the stem base on the steerer
    bool computer = false;
    std::optional<QString> computerModel;
    bool frontLight = false;
    bool barBag = false;
    bool cables = false;        // brake cables from the hoods to the head tube
    bool flatLevers = false;    // brake levers on flat bars
    std::uint32_t tape = 0, accent = 0, hood = 0, stem = 0, bar = 0, frame = 0, lever = 0, flatLever = 0;
};
CockpitPlan cockpitPlan(const RiderKit &kit);

// The steerer, stem, handlebar with tape or grips, hoods and levers, cables, bike computer,
// front light and handlebar bag. The joint stays as set: the bars do not steer.
void addCockpit(WorldMesh &mesh, const RiderKit &kit);
// The steerer top cap; without an integrated stem also the faceplate lugs and clamp bolts.
void addStemCap(WorldMesh &mesh, bool integrated, Float3 R, Float3 C);
// A wrapped tube along the cubic Bézier p0...p3 in colour a with stripes in b by tape style.
void addBarTape(WorldMesh &mesh, Float3 p0, Float3 p1, Float3 p2, Float3 p3, float radius, std::uint32_t a,
                std::uint32_t b, const std::optional<QString> &tape);
// One brake hood at the hand point G on side e, with its brake lever and shift paddle.
void addHoods(WorldMesh &mesh, const RiderKit &kit, Float3 G, Float3 e, std::uint32_t hood, std::uint32_t lever);

// What the accessories builder draws for a kit.
struct AccessoryPlan
{
    enum class Rack { none, bare, panniers };
    enum class Guards { none, full, clipOn };
    bool frameBag = false;
    float seatPack = 0;          // seat pack length, 0 for none
    bool downBottle = false, seatBottle = false; // a bottle in the cage
    bool downCage = false, seatCage = false;     // the cage itself
    std::uint32_t downColour = 0, seatColour = 0;
    Guards guards = Guards::none;
    Rack rack = Rack::none;
    bool basket = false;
    std::uint32_t bag = 0x252C39;
    bool redLamp = false;        // the seat pack's lamp lit red rather than a reflector plate
};
AccessoryPlan accessoryPlan(const RiderKit &kit);

// Bags, bottles and cages, mudguards, rear rack and front basket round the clamp point P.
void addAccessories(WorldMesh &mesh, const RiderKit &kit, Float3 P);
// A bottle cage at M on a tube running along d and, when asked, its bottle.
void addBottle(WorldMesh &mesh, std::uint32_t colour, bool withBottle, Float3 M, Float3 d);

} // namespace pm::BikeMesh
