#pragma once

#include <QString>

class QSettings;

namespace pm::app {

// Runs the preview switch into the folder and returns the process's exit status: 0 when every
// image was written, 1 after printing the error on standard error. The switches whose images
// are not built here answer that they are not available. The snapshots take their weather
// settings from `settings`.
int runPreview(const QString &previewSwitch, const QString &folder, const QSettings &settings);

} // namespace pm::app
