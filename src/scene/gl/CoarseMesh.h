#pragma once

#include "scene/WorldVertex.h"

#include <vector>

namespace pm {

// A cheaper copy of a triangle list, for drawing on a software rasteriser: every vertex moves to
// the mean position of the vertices in its cell of a grid of `cell` metres (each joint has cells
// of its own, so parts that move apart never merge), and the triangles whose corners meet in one
// cell are left out. Small parts vanish and large ones keep their shape; each vertex keeps its
// colour, normal and joint. `casterStart`, when given, is the index of the first shadow caster in
// `mesh` and becomes that of the result.
std::vector<WorldVertex> coarseMesh(const std::vector<WorldVertex> &mesh, float cell, int *casterStart = nullptr);

} // namespace pm
