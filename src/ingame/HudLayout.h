#pragma once
// The measures the heads-up display's pieces share: interface units with the origin at the screen's centre and y
// up (W and H the screen's half width and half height), the aspect delta that grows corner widgets on wide
// screens, and the corner distance of the HUD's corner widgets.

#include "engine/Vector2.h"

namespace HudLayout {

// The application's aspect delta (1 without an application).
float AspectDelta();
// 37 x the aspect delta: how far the corner widgets sit from the screen's edges.
float SideOffset();
// The screen's half width and half height in interface units (0 without a framework).
float HalfWidth();
float HalfHeight();
// The platform's safe-area inset towards the east or west edge (0 on this platform).
float EastSafeOffset();
float WestSafeOffset();

} // namespace HudLayout
