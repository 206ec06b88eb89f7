/*
 * Supplies helpers for mesh tests: one assembles a RiderKit from text pairs, the others scan the
 * vertices of a WorldMesh for faults or gather the joints and colours in use. The gathering
 * helpers take a half-open index range, so a test can look at just the part that follows a known
 * vertex count.
 */
#pragma once

#include "kit/RiderKit.h"
#include "geometry/WorldMesh.h"

#include <QString>

#include <cmath>
#include <set>

namespace pm::test {

// A kit with the given design entries on the given frame.
inline RiderKit kitWith(std::initializer_list<std::pair<const char *, const char *>> design,
                        ClubBike frame = ClubBike::terraRace)
{
    RiderKit kit;
    RiderKit::Design d;
    for (const auto &[k, v] : design)
        d.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    kit.design = d;
    kit.clubBike = frame;
    return kit;
}

// Empty when every vertex is finite, every normal non-zero and triangles are complete;
// otherwise a description of the first fault.
inline QString meshFault(const WorldMesh &mesh)
{
    // Three consecutive vertices form a triangle, so a remainder means one was cut short. An empty
    // mesh passes.
    if (mesh.vertices.size() % 3 != 0)
        return QStringLiteral("vertex count %1 is not a multiple of 3").arg(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const WorldVertex &v = mesh.vertices[i];
        // This has to come before the size check: a NaN coordinate compares false with > 3 and
        // would pass there.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return QStringLiteral("vertex %1 not finite").arg(i);
        if (v.normal[0] == 0 && v.normal[1] == 0 && v.normal[2] == 0)
            return QStringLiteral("vertex %1 has a zero normal").arg(i);
        if (std::abs(v.x) > 3 || std::abs(v.y) > 3 || std::abs(v.z) > 3)
            return QStringLiteral("vertex %1 far outside the figure").arg(i);
    }
    return {};
}

// The end is clipped to the mesh, and a start past the last vertex gives an empty set.
inline std::set<int> jointsOf(const WorldMesh &mesh, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    std::set<int> out;
    for (std::size_t i = from; i < mesh.vertices.size() && i < to; ++i)
        out.insert(mesh.vertices[i].joint);
    return out;
}

inline std::set<std::uint32_t> coloursOf(const WorldMesh &mesh, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    std::set<std::uint32_t> out;
    for (std::size_t i = from; i < mesh.vertices.size() && i < to; ++i)
        out.insert(mesh.vertices[i].rgb);
    return out;
}

} // namespace pm::test
