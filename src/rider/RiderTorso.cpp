/*
 * Turns the rider's shape factors into stacks of elliptical cross-sections and lofts them into the
 * trunk and neck. The three table functions are pure and work in millimetres; addTorso joins them
 * on the mesh. Pelvis and torso become one tube, the neck a second one that starts inside the
 * collar. The torso's height scale is applied to a copy, because the jersey painter needs the
 * unscaled table.
 */
#include "rider/RiderMesh.h"

namespace pm {

std::vector<RiderMesh::Ring> RiderMesh::pelvisTable() const
{
    const float P = shape.pelvis, Q = shape.seat;
    // y, w, d, z, tilt, back
    static constexpr float rows[9][6] = {
        {-105, 42, 53, 24, 0, 0},    {-101, 84, 76, 23, 1, 13},   {-94, 114, 95, 21, 5, 19},
        {-81, 132, 111, 19, 12, 24}, {-67, 149, 123, 17, 22, 29}, {-51, 158, 129, 15, 36, 32},
        {-34, 164, 130, 11, 50, 33}, {-15, 166, 119, 8, 65, 31},  {3, 167, 102, 3, 75, 26},
    };
    std::vector<Ring> out;
    out.reserve(9);
    for (int i = 0; i < 9; ++i) {
        Ring r;
        r.y = rows[i][0];
        r.w = rows[i][1] * P;
        // The lowest ring keeps its 53 mm depth whatever the seat factor is; its width still
        // follows the pelvis factor.
        r.d = i == 0 ? rows[i][2] : rows[i][2] * Q;
        r.z = rows[i][3];
        r.tilt = rows[i][4];
        r.back = rows[i][5];
        out.push_back(r);
    }
    return out;
}

std::vector<RiderMesh::Ring> RiderMesh::torsoTable() const
{
    const float P = shape.pelvis, Q = shape.seat, W = shape.waist, A = shape.abdomen, C = shape.chest,
                D = shape.depth, N = shape.neck, F = shape.definition;
    // Belly shift in mm, subtracted from z so a positive value moves rings towards the front (-z).
    // A = 1.2 gives 10.2 mm forward, A = 0.9 gives 1.8 mm back. It fades in from the hem and out
    // again below the chest.
    const float J = A > 1 ? (A - 1) * 51 : (A - 1) * 18;
    // Hip-to-waist blend for the rings between them: P = 1.1 and W = 0.9 give 1.014.
    const float K = 0.57f * P + 0.43f * W;
    const QString style = designValue(u"collarStyle");
    const std::uint32_t hem = custom(u"hemColor").value_or(ink);
    const std::uint32_t collar = custom(u"collarColor").value_or(graphicColor());

    auto ring = [](float y, float w, float d, float z, float tilt, float front, float back) {
        Ring r;
        r.y = y;
        r.w = w;
        r.d = d;
        r.z = z;
        r.tilt = tilt;
        r.front = front;
        r.back = back;
        return r;
    };
    std::vector<Ring> t;
    t.reserve(24);
    t.push_back(ring(35, 166 * P, 117 * Q, 11, -18, 0, 18));
    t.push_back(ring(55, 164 * P, 113 * Q, 14, -6, 0, 14));
    t.push_back(ring(79, 161 * P, 111 * Q, 14, 1, 0, 10));
    // A fabric colours the loft from its ring onward, so it must be set right after its own push.
    // Below this ring the loft's shorts colour shows; the hem runs from 79 to 93 mm.
    t.back().fabric = hem;
    t.push_back(ring(93, 158 * P, 110 * Q, 14 - 0.19f * J, 3, 0, 8));
    t.back().fabric = jerseyColor();
    t.push_back(ring(120, 151 * K, 54 * (Q + A), 16 - 0.5f * J, 4, 0, 6));
    t.push_back(ring(153, 72 * (W + K), 109 * A, 16 - J, 0, 0, 6));
    t.push_back(ring(186, 139 * W, 111 * A, 18 - J, 0, 0, 8));
    t.push_back(ring(226, 136 * W, 111 * A, 24 - J, 0, 0, 10));
    t.push_back(ring(275, 140 * W, 113 * A, 30 - J, 0, 0, 11));
    // Sums of two factors with a halved size average them: 75 * (W + C) is 150 mm times their
    // mean, which eases waist into chest.
    t.push_back(ring(325, 75 * (W + C), 56 * (A + D), 43 - 0.5f * J, 0, 0, 13));
    t.push_back(ring(376, 161 * C, 115 * D, 49, 0, 9, 16));
    t.push_back(ring(414, 171 * C, 118 * D, 48, 0, 18, 24 * F));
    t.push_back(ring(453, 177 * C, 120 * D, 40, 0, 22, 24 * F));
    t.push_back(ring(490, 184 * C, 117 * D, 28, 0, 22, 24 * F));
    t.push_back(ring(521, 189 * C, 110 * D, 17, 0, 15, 24 * F));
    t.push_back(ring(548, 186 * C, 99 * D, 9, 0, 8, 18));
    t.push_back(ring(568, 172 * C, 88 * D, 2, 0, 0, 14));
    t.push_back(ring(583, 152 * C, 77 * D, -1, 0, 0, 8));
    // Crew starts the collar colour at 583 mm instead of 616.
    if (style == QLatin1StringView("Crew"))
        t.back().fabric = collar;
    t.push_back(ring(597, 115 * C, 68 * N, -2, 0, 0, 0));
    t.push_back(ring(611, 82 * N, 63 * N, 3, 0, 0, 0));
    t.push_back(ring(616, 76 * N, 61 * N, 5, 0, 0, 0));
    t.back().fabric = collar;
    t.push_back(ring(629, 73 * N, 60 * N, 8, 0, 0, 0));
    if (style == QLatin1StringView("High")) {
        t.push_back(ring(644, 70 * N, 61 * N, 14, 0, 0, 0));
        t.push_back(ring(655, 69 * N, 60 * N, 17, 0, 0, 0));
    }
    return t;
}

std::vector<RiderMesh::Ring> RiderMesh::neckTable() const
{
    const float N = shape.neck;
    // Only the neck's origin follows the torso scale, its own length does not. The lowest ring, 12
    // mm below T, stays under the torso's top ring at 629 mm times the same scale, so no gap
    // opens.
    const float T = 610 * size.torso;
    static constexpr float rows[6][4] = {
        {-12, 71, 60, 0}, {16, 66, 56, 8}, {43, 60, 54, 17}, {85, 60, 55, 23}, {118, 59, 59, 30}, {136, 28, 32, 34},
    };
    std::vector<Ring> out;
    out.reserve(6);
    for (int i = 0; i < 6; ++i) {
        Ring r;
        r.y = T + rows[i][0];
        // The closing ring ignores the neck factor.
        r.w = i == 5 ? rows[i][1] : rows[i][1] * N;
        r.d = i == 5 ? rows[i][2] : rows[i][2] * N;
        r.z = rows[i][3];
        out.push_back(r);
    }
    return out;
}

void RiderMesh::addTorso(WorldMesh &mesh) const
{
    mesh.joint = 5;
    const std::vector<Ring> pelvis = pelvisTable();
    const std::vector<Ring> table = torsoTable();
    std::vector<Ring> scaled = table;
    for (Ring &r : scaled) {
        // Height and tilt are both vertical measures, so they scale together; widths, depths and
        // the pelvis rings stay as they are.
        r.y *= size.torso;
        r.tilt *= size.torso;
    }
    loft(mesh, shortsColor(), scaled, 32, {}, {}, pelvis);
    const std::vector<Ring> neck = neckTable();
    loft(mesh, skinColor(), neck, 18);
    // paintJersey draws on the mesh's current joint, so it is set again after the lofts.
    mesh.joint = 5;
    paintJersey(mesh, table);
}

} // namespace pm
