#pragma once
// Small helpers of the widgets that draw into the scene's named partitions: the current scene's partition of a
// kind (-1 without a scene, as in headless tests), and a layout value by the build's device class.

#include "base/BuildFlags.h"
#include "framework/Scene.h"

inline int CurrentPartition(int (Scene::*id)() const) {
    const Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

template <typename T> constexpr T ByDeviceClass(T desktop, T mobile) {
    return BuildFlags::IsMobile ? mobile : desktop;
}
