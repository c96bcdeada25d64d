#include "framework/Scene.h"

Scene::Scene() = default;
