#pragma once

#include "app/PreviewImages.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pm {
class RideWorld;
struct PackPose;
}

// "--world-previews": the eight built-in worlds as full scene images and world-picker cards,
// then the first world with a pack and with the green jersey. Only the 3D scene is drawn.
namespace pm::app {

struct SceneOutfit;

struct WorldPreviewOptions
{
    SceneRender renderScene = renderSceneView;
    // Dresses the view's rider; empty: dressSceneView.
    std::function<void(pm::RideSceneView &view, const SceneOutfit &outfit)> dress;
};

// The kit the world images are taken in (the body of a default rider).
SceneOutfit worldPreviewOutfit();

// The files of a run, in the order they are written.
QStringList worldPreviewFiles();

// Writes every file of worldPreviewFiles() into the folder (created when missing). Throws
// PreviewError on the first failure; the files written before it stay.
void renderWorldPreviews(const QString &folder, const WorldPreviewOptions &options = {});

// The 480 x 216 card of a 1280 x 720 world image: its band at y 42 ... 618 scaled down onto
// the interface's background colour (opaque; cards are JPEG).
QImage worldCard(const QImage &scene);

// The pack of the "Pack" image: seven demo riders placed around a viewer at `viewer` metres.
std::vector<pm::PackPose> worldPreviewPack(const pm::RideWorld &world, double viewer);

// Metres along the course at which each world's image is taken, by world id.
double worldPreviewDistance(const QString &worldId);

} // namespace pm::app
