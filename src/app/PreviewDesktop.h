#pragma once

#include "app/PreviewImages.h"

#include <QSize>
#include <QString>
#include <QStringList>

// "--desktop-previews": still images of the floating HUD over a ride scene, of the HUD alone on
// a transparent background, and of its controls panel.
namespace pm::app {

inline constexpr QSize desktopPreviewSize{1440, 850};
inline constexpr int desktopPreviewBar = 106;

// The files, in the order they are written.
QStringList desktopPreviewFiles();

// Renders the five images into the folder (created when missing). Throws PreviewError on the
// first failure; the images written before it stay. The transparent image is skipped when it
// does not render.
QStringList renderDesktopPreviews(const QString &folder, const SceneRender &renderScene = renderSceneView);

} // namespace pm::app
