#pragma once
// Where the network's drawings go: partitions of the current scene (-1, drawn nowhere, without one, as in the
// headless player and most tests), and whether removed drawings may tween out (only while a scene shows them,
// since the tweens run with the application's frame).

#include "framework/Scene.h"

namespace NetworkScene {

inline int Partition(int (Scene::*id)() const) {
    const Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

inline bool CanTweenOut() {
    return Scene::Current() != nullptr;
}

} // namespace NetworkScene
