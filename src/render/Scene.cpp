/*
 * Compiles the scene's default constructor here, outside the header.
 */
#include "render/Scene.h"

Scene::Scene() = default;
