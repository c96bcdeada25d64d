#pragma once
// The rectangles of a game's city view at a clock time that station placement needs, in city units with y up:
// the layer's view, the playable area kept clear of the screen edges and toolbars, its central half and the
// pause and clock corners. They follow the game's automatic zoom (`ICityGame::GetZoomAtTime`) and the
// engine's screen; the view's own camera is not consulted, so they hold for headless games too. The safe-area
// insets of notched screens are not known at this level and count as 0. Main thread only.

#include "engine/Rect.h"
#include "engine/Vector2.h"

class City;

namespace CityViewAreas {

// The screen fitted to the default 4:3 aspect, over the aspect scale and zoom, placed by the city's origin.
Rect GetLayerRectAtZoom(const City& city, float zoom);
// Time negative: now. Without a game the zoom is 1.
Rect GetLayerRectAtTime(const City& city, float time);
Rect GetPlayableArea(const City& city, float time);
Rect GetCentrePlayableArea(const City& city, float time);
Rect GetPauseArea(const City& city, float time);
Rect GetClockArea(const City& city, float time);

} // namespace CityViewAreas
