#pragma once

#include <QString>

namespace pm::ui {

// The effects (blurs, glows, shadows) bake their shaders once and keep them in the user's cache
// folder, in Qt's shader builder's own folder. The builder takes any file it finds under a
// shader's name as that shader: one it could not finish (a full disk, a crash, a power cut while
// it wrote), other bytes, or no regular file (a FIFO, which no read gets past, or a link to a
// file without end, which takes the memory it is read into). Every later start then draws the
// effect with no shader and logs it again, hangs, or runs out of memory. Deletes every entry with
// a shader's name that is not a whole shader, so that the effect bakes it again; returns how many
// it deleted. Whole: a regular file of its own of at most 256 kB
// that uncompresses to the length it announces (at most 4 MB) and, in the folder of Qt 6.4's
// builder, reads as one shader to its last byte. Nothing is read past those caps and no link is
// followed. `cacheFolder` is the application's cache folder (QStandardPaths::CacheLocation).
int dropUnfinishedShaders(const QString &cacheFolder);

} // namespace pm::ui
