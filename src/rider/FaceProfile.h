#pragma once

#include "kit/RiderKit.h"
#include "geometry/SceneMath.h"

#include <span>
#include <vector>

namespace pm {

// The sculpted head surface: horizontal cross-sections of the head from the chin to the crown,
// shaped by the face shape, nose and build, plus smooth relief (eye sockets, brow ridge,
// cheekbones, nose, nostril wings, chin).
//
// Head space: the local frame of the head joint, in millimetres (points are returned in metres).
// x is lateral, y up, z backward: the face looks toward −z. Landmarks: crown y = 106, brow ridge
// about y = 12, eyes y = −4.7, ears about y = −18, nose tip y = −37, mouth line y = −64.5, chin
// underside y = −110.
struct FaceProfile
{
    // One cross-section, millimetres. The section is an ellipse reaching x = ±width; its half-depth
    // h = (front + back) / 2 is centred at z = h − front. Angle a around the axis: x = width·sin a,
    // z = (h − front) − h·cos a; a = 0 is the middle of the face, π the back of the head.
    struct Row
    {
        float y = 0;      // height of the section
        float width = 0;  // half-width
        float front = 0;  // axis to face, toward −z
        float back = 0;   // axis to the back of the head, toward +z
        float bridge = 0; // how far the nose stands out at this height

        friend bool operator==(const Row &, const Row &) = default;
    };

    static constexpr int rowCount = 22;

    std::vector<Row> rows; // 22 rows by increasing y
    float span = 1;        // lateral scale of the nose and mouth relief
    float brow = 0;        // extra depth of the brow ridge, mm

    // The face for the kit's design ("faceShape", "nose", "expression") and two body factors
    // (RiderBody::mass and RiderBody::softness, each −1…1).
    static FaceProfile forKit(const RiderKit &kit, float mass, float softness);

    // The cross-section at height y, interpolated between the rows around it; heights outside
    // the table take the first or last row.
    static Row sample(std::span<const Row> rows, float y);

    // Relief depth in mm added to z on the front half of a section (c > 0): positive pushes the
    // surface into the head, negative raises it toward the viewer. `row` is the section at
    // height row.y, x the lateral position (mm) and c the cosine of the section angle.
    static float relief(const Row &row, float x, float c, float span, float brow);

    // The face seen from the front: the surface at lateral x and height y (mm), pushed `offset`
    // mm toward −z; metres. For |x| ≥ width the point lies on the section's side, without relief.
    static Float3 facePoint(std::span<const Row> rows, float x, float y, float offset, float span, float brow);

    // The surface at `angle` around the head axis and height y (mm), pushed `offset` mm outward
    // along (sin a, 0, −cos a); metres.
    static Float3 surfacePoint(std::span<const Row> rows, float angle, float y, float offset, float span,
                               float brow);

    // surfacePoint on the section `row` itself (no sampling), used for the head shell.
    static Float3 pointOnRow(const Row &row, float angle, float offset, float span, float brow);

    // The same with this profile's rows, span and brow.
    Row sample(float y) const { return sample(rows, y); }
    Float3 facePoint(float x, float y, float offset) const { return facePoint(rows, x, y, offset, span, brow); }
    Float3 surfacePoint(float angle, float y, float offset) const
    {
        return surfacePoint(rows, angle, y, offset, span, brow);
    }
};

} // namespace pm
