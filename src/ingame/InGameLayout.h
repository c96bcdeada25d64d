#pragma once
// What the in-game screens and the HUD measure the screen by: its half size in points, the application's aspect
// scale (points of the screen per interface unit) and its aspect-ratio delta (the scale of corner widgets), each 1
// or 0 while no application or framework is running. Main thread only.

#include "engine/Vector2.h"

namespace InGameLayout {

// W and H: half the screen's width and height in points.
Vector2 HalfScreen();
float AspectScale();
float AspectRatioDelta();
// The skip-transitions setting of the player's profile.
bool IsSkippingTransitions();

} // namespace InGameLayout
