#pragma once

#include "garage/ClubBike.h"
#include "garage/RiderKit.h"
#include "scene/WorldMesh.h"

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

// Where the frame gets its printed texts and logos from. The garage's text renderer and logo
// masks plug in here; without a text renderer the block font prints the text.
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

// The built-in decal source: block-font texts and the garage's logo glyphs and masks.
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
// A whole bike without rider, on the frame joint: the frame, the saddle and the running gear.
WorldMesh buildBike(const RiderKit &kit, std::optional<Float3> seatPoint = std::nullopt,
                    const BikeDecalSource *decals = nullptr);

} // namespace pm::BikeMesh
