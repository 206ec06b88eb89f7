/*
 * Assembles one mesh from the bike and then the rider. The saddle position comes from saddleLift,
 * which the pose also uses, so the seat of the mesh and the hips of the pose rise together with
 * stature.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "kit/RiderKit.h"
#include "rider/Cyclist.h"
#include "rider/RiderMesh.h"
#include "geometry/WorldMesh.h"

namespace pm {

Float3 Cyclist::seatPoint(const FrameGeometry &g, float stature)
{
    return Float3{g.seatTop.x, g.seatTop.y, g.seatTop.z} + saddleLift(g, stature);
}

WorldMesh Cyclist::buildBikeMesh(const RiderKit &kit, const RiderBody &body)
{
    const FrameGeometry g = kit.clubBikeOrDefault().frameGeometry();
    return BikeMesh::buildBike(kit, seatPoint(g, body.stature));
}

WorldMesh Cyclist::buildMesh(const RiderKit &kit, const RiderBody &body)
{
    WorldMesh mesh = buildBikeMesh(kit, body);
    // The mesh carries a current joint as state, so it is put back to the frame joint before the
    // rider is added, whatever the bike build left there.
    mesh.joint = BikeRunningGear::frameJoint;
    RiderMesh(kit, body).build(mesh);
    return mesh;
}

void RiderMesh::build(WorldMesh &mesh) const
{
    addTorso(mesh);
    addHead(mesh);
    for (int side = 0; side < 2; ++side) {
        addLeg(mesh, side);
        addFoot(mesh, side);
        addArm(mesh, side);
        addHand(mesh, side);
    }
}

} // namespace pm
