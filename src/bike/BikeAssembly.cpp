#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"

namespace pm::BikeMesh {

Float3 standardSeatPoint(ClubBike frame)
{
    // The seat cluster raised by the saddle lift of the standard stature, which is none on
    // every club frame: their seat tubes all stand more than 0.06 above the top-tube joint.
    const FrameGeometry g = frame.frameGeometry();
    return {g.seatTop.x, g.seatTop.y, g.seatTop.z};
}

WorldMesh buildBike(const RiderKit &kit, std::optional<Float3> seatPoint, const BikeDecalSource *decals)
{
    WorldMesh mesh;
    mesh.vertices.reserve(120000);
    mesh.joint = BikeRunningGear::frameJoint;
    const Float3 seat = seatPoint.value_or(standardSeatPoint(kit.clubBikeOrDefault()));
    addFrame(mesh, kit, seat, decals);
    addCockpit(mesh, kit);
    addSaddle(mesh, kit, seat);
    addAccessories(mesh, kit, seat);
    BikeRunningGear::buildDrivetrain(mesh, kit);
    return mesh;
}

} // namespace pm::BikeMesh
