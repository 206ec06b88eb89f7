#pragma once

#include <QByteArray>

namespace pm::SceneShaders {

// GLSL 330 core sources of the scene programs: sky, shadow (depth only), scene and ghost.
QByteArray skyVertex();
// The outdoor sky, or with `studio` the studio's backdrop and floor: two programs, as a software
// rasteriser pays for the code of both sides of a branch.
QByteArray skyFragment(bool studio = false);
QByteArray shadowVertex();
QByteArray shadowFragment();
QByteArray sceneVertex();
QByteArray sceneFragment();
// The scene's fragment shader without the riders' surfaces, for meshes with no rider parts
// (joints 0-3), and, beyond shadows, without the shadow maps, for meshes out of their reach
// (pieceBeyondShadows): the same pixels for less work on a software rasteriser, where code a
// branch skips still costs (on llvmpipe the distant program saves about 7 % of the scene's
// raster time).
QByteArray landscapeFragment(bool beyondShadows = false);
QByteArray ghostFragment();

} // namespace pm::SceneShaders
