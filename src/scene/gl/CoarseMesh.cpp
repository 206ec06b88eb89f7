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
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2])
            continue;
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

} // namespace pm
