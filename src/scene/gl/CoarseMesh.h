#pragma once

#include "geometry/SceneMath.h"
#include "geometry/WorldVertex.h"

#include <vector>

namespace pm {

// A cheaper copy of a triangle list, for drawing on a software rasteriser: every vertex moves to
// the mean position of the vertices in its cell of a grid of `cell` metres (each joint has cells
// of its own, so parts that move apart never merge), and the triangles whose corners meet in one
// cell are left out. Small parts vanish and large ones keep their shape; each vertex keeps its
// colour, normal and joint. `casterStart`, when given, is the index of the first shadow caster in
// `mesh` and becomes that of the result.
std::vector<WorldVertex> coarseMesh(const std::vector<WorldVertex> &mesh, float cell, int *casterStart = nullptr);

// A run of a mesh's triangles on one joint, with the box around them (in the joint's space).
struct MeshPiece
{
    int first = 0;
    int count = 0;
    int joint = 0;
    Float3 low, high;
};
// Reorders a triangle list into pieces that can be left out when they lie outside the view: the
// triangles before `casterStart` and those from it on are each sorted into the cells of an 8 x 8
// grid over their extent across the ground (x, z), apart per joint; the casters stay behind the
// others, so `casterStart` holds. Returns the pieces in the order of the reordered mesh.
std::vector<MeshPiece> splitMesh(std::vector<WorldVertex> &mesh, int casterStart);
// Whether a piece may show in the view: false only when its box lies wholly outside one side of
// the clip volume (or behind the eye) of `clipFromJoint`, the projection times the joint's matrix.
bool pieceVisible(const MeshPiece &piece, const Float4x4 &clipFromJoint);
// Whether every point of a piece lies where the scene's fragment shader reads neither shadow
// map: at least sunShadowReach from the eye and riderShadowReach from the bike's origin (the
// shader's limits). `worldFromJoint` places the piece; `bikeFromWorld` is the frame's bike.
inline constexpr float sunShadowReach = 82.0f;
inline constexpr float riderShadowReach = 3.1623f; // sqrt(10)
bool pieceBeyondShadows(const MeshPiece &piece, const Float4x4 &worldFromJoint, Float3 eye,
                        const Float4x4 &bikeFromWorld);

// What the light detail draws: the grid cells of the coarse riders and far blocks, and the first
// far block (counted from the rider's).
inline constexpr float riderCell = 0.016f;
inline constexpr float farCell = 1.6f;
inline constexpr int firstFarBlock = 2;

// A world mesh ready for upload: its vertices and first caster, split into pieces (splitMesh)
// for the light detail.
struct ReadyWorldMesh
{
    std::vector<WorldVertex> vertices;
    int casterStart = 0;
    bool split = false;
    std::vector<MeshPiece> pieces = {};
};
// Splits `mesh` for the light detail, once.
void splitForLightDetail(ReadyWorldMesh &mesh);
// The coarse copy of a far block for the light detail, split.
ReadyWorldMesh farCopy(const ReadyWorldMesh &block);

} // namespace pm
