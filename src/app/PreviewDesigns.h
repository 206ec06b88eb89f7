#pragma once

#include "app/PreviewImages.h"
#include "kit/RiderKit.h"

#include <QString>
#include <QStringList>

// "--design-previews": the built-in design presets as studio stills, and for "Aurora" the
// garage's pages and the rider on the road.
namespace pm::app {

// The eighteen fields laid over every preset.
pm::RiderKit::Design designPreviewBase();
// The files of a run, in the order they are written.
QStringList designPreviewFiles();
// Writes every file of designPreviewFiles() into the folder (created when missing). Throws
// PreviewError on the first failure (a design that does not apply, an image that could not be
// rendered or written); the files written before it stay.
void renderDesignPreviews(const QString &folder);

} // namespace pm::app
