#pragma once

#include <QString>

namespace pm::ui {

// The effects (blurs, glows, shadows) bake their shaders once and keep them in the user's cache
// folder, in Qt's shader builder's own folder. A file the builder could not finish (a full disk,
// a crash, a power cut while it wrote) is taken as good by every later start, which then draws
// the effect with no shader and logs it again and again. Deletes every kept shader that is not a
// whole one, so that the effect bakes it again; returns how many it deleted. `cacheFolder` is
// the application's cache folder (QStandardPaths::CacheLocation).
int dropUnfinishedShaders(const QString &cacheFolder);

} // namespace pm::ui
