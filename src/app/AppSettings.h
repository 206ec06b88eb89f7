#pragma once

#include <QString>

namespace pm::app {

// The application's names, which place its settings file: ~/.config/Rolvanter/pedalmoor.conf,
// beside the data folder Rolvanter.
inline const QString organizationName = QStringLiteral("Rolvanter");
inline const QString applicationName = QStringLiteral("pedalmoor");

// Gives the application its names. Settings that an earlier version wrote without an
// organization ("~/.config/Unknown Organization/pedalmoor.conf") are moved into the new file
// once, while that file does not exist yet; the old file is removed after a successful copy.
void useSettingsFolder();

} // namespace pm::app
