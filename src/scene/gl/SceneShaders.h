#pragma once

#include <QByteArray>

namespace pm::SceneShaders {

// GLSL 330 core sources of the scene programs: sky, shadow (depth only), scene and ghost.
QByteArray skyVertex();
QByteArray skyFragment();
QByteArray shadowVertex();
QByteArray shadowFragment();
QByteArray sceneVertex();
QByteArray sceneFragment();
QByteArray ghostFragment();

} // namespace pm::SceneShaders
