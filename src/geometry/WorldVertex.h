#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pm {

// One vertex of every 3D mesh: 20 bytes, packed, uploaded to the GPU unchanged.
// Bytes 0-11 position (metres, y up), 12-15 colour word (0xRRGGBB, top byte the material
// code), 16-18 the unit face normal x 126 truncated toward zero, 19 the joint index.
struct WorldVertex
{
    float x = 0;
    float y = 0;
    float z = 0;
    std::uint32_t rgb = 0;
    std::int8_t normal[3] = {0, 0, 0};
    std::int8_t joint = 0;

    friend bool operator==(const WorldVertex &, const WorldVertex &) = default;
};

static_assert(sizeof(WorldVertex) == 20);
static_assert(std::is_standard_layout_v<WorldVertex>);
static_assert(std::is_trivially_copyable_v<WorldVertex>);
static_assert(offsetof(WorldVertex, x) == 0);
static_assert(offsetof(WorldVertex, y) == 4);
static_assert(offsetof(WorldVertex, z) == 8);
static_assert(offsetof(WorldVertex, rgb) == 12);
static_assert(offsetof(WorldVertex, normal) == 16);
static_assert(offsetof(WorldVertex, joint) == 19);

} // namespace pm
