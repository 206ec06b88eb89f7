/*
 * Prepares world meshes for cheaper drawing and decides which parts of them need drawing or shadow
 * lookups. farCopy() thins a block with coarseMesh() and then cuts it into pieces through
 * splitForLightDetail() and splitMesh(). The two predicates at the end test a piece's box against
 * the view and against the shadow ranges. Throughout, vertices come in threes as a plain triangle
 * list, with shadow casters after the other triangles, and casterStart has to follow every change
 * to that list.
 */
#include "scene/gl/CoarseMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace pm {

namespace {

struct Cell
{
    double x = 0, y = 0, z = 0;
    int count = 0;
};

std::uint64_t cellKey(const WorldVertex &v, float cell)
{
    // 18 bits per axis (±1300 km at 1 m, ±1.3 km at 1 cm) and the joint's byte.
    auto axis = [cell](float p) {
        const double i = std::floor(double(p) / double(cell));
        return std::uint64_t(std::int64_t(std::clamp(i, -131072.0, 131071.0)) + 131072) & 0x3FFFF;
    };
    return (std::uint64_t(std::uint8_t(v.joint)) << 54) | (axis(v.x) << 36) | (axis(v.y) << 18) | axis(v.z);
}

} // namespace

std::vector<WorldVertex> coarseMesh(const std::vector<WorldVertex> &mesh, float cell, int *casterStart)
{
    const std::size_t triangles = mesh.size() / 3;
    std::vector<std::uint64_t> keys(triangles * 3);
    std::unordered_map<std::uint64_t, Cell> cells;
    cells.reserve(mesh.size() / 2);
    // A full first pass, because a cell's mean is known only once every vertex in it has been
    // added. The sums are doubles to limit rounding far from the origin.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = cellKey(mesh[i], cell);
        Cell &c = cells[keys[i]];
        c.x += mesh[i].x;
        c.y += mesh[i].y;
        c.z += mesh[i].z;
        ++c.count;
    }
    std::vector<WorldVertex> out;
    out.reserve(mesh.size() / 2);
    const std::size_t casters = casterStart ? std::size_t(std::max(*casterStart, 0)) : 0;
    int keptBeforeCasters = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint64_t *k = &keys[t * 3];
        // Two corners in one cell would land on the same mean point and leave a triangle without
        // area.
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2])
            continue;
        // Counts the surviving vertices ahead of the first caster, which becomes the caster index
        // in the result.
        if (t * 3 < casters)
            keptBeforeCasters += 3;
        for (int corner = 0; corner < 3; ++corner) {
            WorldVertex v = mesh[t * 3 + corner];
            const Cell &c = cells[k[corner]];
            v.x = float(c.x / c.count);
            v.y = float(c.y / c.count);
            v.z = float(c.z / c.count);
            out.push_back(v);
        }
    }
    if (casterStart)
        *casterStart = keptBeforeCasters;
    return out;
}

std::vector<MeshPiece> splitMesh(std::vector<WorldVertex> &mesh, int casterStart)
{
    const std::size_t triangles = mesh.size() / 3;
    // From here on the split counts triangles, not vertices: a casterStart of 300 gives 100.
    const std::size_t split = std::size_t(std::clamp(casterStart, 0, int(mesh.size()))) / 3;
    std::vector<MeshPiece> pieces;
    std::vector<WorldVertex> out;
    out.reserve(mesh.size());
    for (const auto &[begin, end] : {std::pair{std::size_t(0), split}, std::pair{split, triangles}}) {
        if (begin == end)
            continue;
        float x0 = mesh[begin * 3].x, x1 = x0, z0 = mesh[begin * 3].z, z1 = z0;
        for (std::size_t i = begin * 3; i < end * 3; ++i) {
            x0 = std::min(x0, mesh[i].x), x1 = std::max(x1, mesh[i].x);
            z0 = std::min(z0, mesh[i].z), z1 = std::max(z1, mesh[i].z);
        }
        auto cellOf = [](float v, float lo, float hi) {
            // With an extent of 0 to 40, a value of 12 gives 2.4 and so cell 2. The upper edge
            // gives 8 and is clamped to 7; a flat extent goes to cell 0 instead of dividing by
            // zero.
            return hi > lo ? std::clamp(int((v - lo) / (hi - lo) * 8.0f), 0, 7) : 0;
        };
        // Key: joint, then the grid row and column of the triangle's first corner.
        std::vector<std::pair<int, std::size_t>> order;
        order.reserve(end - begin);
        for (std::size_t t = begin; t < end; ++t) {
            const WorldVertex &v = mesh[t * 3];
            // Joint 5, row 2, column 3 gives 320 + 16 + 3 = 339, and shifting right by 6 gives the
            // joint back.
            order.push_back({(int(std::uint8_t(v.joint)) << 6) | (cellOf(v.z, z0, z1) << 3) | cellOf(v.x, x0, x1), t});
        }
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The test on i starts a new piece for each of the two ranges, even where the keys
            // match, so no piece mixes casters with other triangles.
            if (i == 0 || order[i].first != order[i - 1].first) {
                MeshPiece piece;
                piece.first = int(out.size());
                piece.joint = order[i].first >> 6;
                piece.low = piece.high = Float3{mesh[order[i].second * 3].x, mesh[order[i].second * 3].y,
                                                 mesh[order[i].second * 3].z};
                pieces.push_back(piece);
            }
            MeshPiece &piece = pieces.back();
            for (int corner = 0; corner < 3; ++corner) {
                const WorldVertex &v = mesh[order[i].second * 3 + corner];
                // The box grows over all three corners, though only the first chose the cell, so
                // boxes of neighbouring pieces may overlap.
                piece.low = Float3{std::min(piece.low.x, v.x), std::min(piece.low.y, v.y), std::min(piece.low.z, v.z)};
                piece.high = Float3{std::max(piece.high.x, v.x), std::max(piece.high.y, v.y), std::max(piece.high.z, v.z)};
                out.push_back(v);
            }
            piece.count += 3;
        }
    }
    mesh = std::move(out);
    return pieces;
}

bool pieceVisible(const MeshPiece &piece, const Float4x4 &clipFromJoint)
{
    int outside[5] = {0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number pick high or low per axis: corner 5 is high x, low y, high
        // z.
        const Float4 c = clipFromJoint * Float4{corner & 1 ? piece.high.x : piece.low.x, corner & 2 ? piece.high.y : piece.low.y,
                                                corner & 4 ? piece.high.z : piece.low.z, 1.0f};
        outside[0] += c.x > c.w;
        outside[1] += c.x < -c.w;
        outside[2] += c.y > c.w;
        outside[3] += c.y < -c.w;
        outside[4] += c.w <= 0.0f;
    }
    // All eight corners must fail the same test. A box whose corners lie outside different sides
    // may still cross the view, so it counts as visible.
    return std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

namespace {

struct Box
{
    // Starts inside out, so the first point added sets both ends.
    Float3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};

    void add(Float4 p)
    {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The distance from `p` to the nearest point of the box.
    float distance(Float3 p) const
    {
        // At most one of the differences is positive, and inside the box's span the result is 0:
        // for a span of 2 to 5, a point at 0 gives 2 and a point at 3 gives 0.
        const float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
        const float dy = std::max({low.y - p.y, 0.0f, p.y - high.y});
        const float dz = std::max({low.z - p.z, 0.0f, p.z - high.z});
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

} // namespace

bool pieceBeyondShadows(const MeshPiece &piece, const Float4x4 &worldFromJoint, Float3 eye,
                        const Float4x4 &bikeFromWorld)
{
    // Boxes around the corners as placed hold every point of the piece (the maps are affine).
    Box world, bike;
    for (int corner = 0; corner < 8; ++corner) {
        const Float4 p = worldFromJoint * Float4{corner & 1 ? piece.high.x : piece.low.x, corner & 2 ? piece.high.y : piece.low.y,
                                                 corner & 4 ? piece.high.z : piece.low.z, 1.0f};
        world.add(p);
        bike.add(bikeFromWorld * p);
    }
    // A margin for the rounding between this and the shader.
    constexpr float margin = 0.05f;
    // The boxes can be larger than the piece, so these distances are never overestimated. An
    // unclear case returns false and the piece keeps its shadow lookups.
    return world.distance(eye) >= sunShadowReach + margin && bike.distance({0, 0, 0}) >= riderShadowReach + margin;
}

void splitForLightDetail(ReadyWorldMesh &mesh)
{
    // Code that replaces the vertices later must also clear this flag, or the old pieces would
    // index the new list.
    if (mesh.split)
        return;
    mesh.pieces = splitMesh(mesh.vertices, mesh.casterStart);
    mesh.split = true;
}

ReadyWorldMesh farCopy(const ReadyWorldMesh &block)
{
    ReadyWorldMesh far;
    // Must be set before the next call, which reads it as the block's caster index and overwrites
    // it with the copy's.
    far.casterStart = block.casterStart;
    far.vertices = coarseMesh(block.vertices, farCell, &far.casterStart);
    splitForLightDetail(far);
    return far;
}

} // namespace pm
