#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"

namespace pm::BikeMesh {

Float3 standardSeatPoint(ClubBike frame)
{
    const FrameGeometry g = frame.frameGeometry();
    return {g.saddle.x, g.saddle.y, g.saddle.z};
}

WorldMesh buildBike(const RiderKit &kit, std::optional<Float3> seatPoint, const BikeDecalSource *decals)
{
    WorldMesh mesh;
    mesh.vertices.reserve(120000);
    mesh.joint = BikeRunningGear::frameJoint;
    const Float3 seat = seatPoint.value_or(standardSeatPoint(kit.clubBikeOrDefault()));
    addFrame(mesh, kit, seat, decals);
    addSaddle(mesh, kit, seat);
    BikeRunningGear::buildDrivetrain(mesh, kit);
    return mesh;
}

} // namespace pm::BikeMesh
