#pragma once

#include "ride/TrafficPass.h"
#include "geometry/SceneMath.h"
#include "geometry/WorldMesh.h"

#include <array>
#include <cstdint>

namespace pm {

class RideWorld;

// The mesh of a passing car, built from the car's values.
class TrafficCarMesh : private TrafficCar
{
public:
    explicit TrafficCarMesh(const TrafficCar &car) : TrafficCar(car) {}

    // The whole car mesh: body, cabin and ends on joint 4, the wheels on joints 5-8 (in the
    // order of wheelCenters, each built around its joint's origin). The returned mesh's joint is 4.
    WorldMesh mesh() const;

    // Parts of the mesh, in the order mesh() builds them; each appends with the mesh's joint.
    void addShadow(WorldMesh &mesh) const;
    void addLowerBody(WorldMesh &mesh) const;
    void addCabin(WorldMesh &mesh) const;
    void addEnds(WorldMesh &mesh) const;
    void addPlate(WorldMesh &mesh, Float3 at, Float3 direction) const;
    void addWheel(WorldMesh &mesh, float side) const;

    // Each channel halved; each channel c -> c - floor(c / 4) + 63.
    static std::uint32_t darkShade(std::uint32_t paint);
    static std::uint32_t lightShade(std::uint32_t paint);
};

// Joint matrices of the car mesh of `pass` in world coordinates: four identities, the body
// (joint 4) and the four wheels (joints 5-8, in the order of the car's wheel centres).
// lapDistance, distance and speed are the rider's, as the renderer's frame holds them.
std::array<Float4x4, 9> trafficPassPose(const TrafficPass &pass, const RideWorld &world, float lapDistance,
                                        double distance, float speed);

} // namespace pm
