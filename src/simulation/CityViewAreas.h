#pragma once
// The rectangles of a city's view, in city units with y up ((x, y) the bottom-left corner): the layer's view at
// a zoom or clock time, the playable area kept clear of the screen edges and toolbars, its central half, the
// pause and clock corners and the whole screen at a zoom. One source for the camera (`CityView`, its own zoom
// and screen) and for station placement, which asks with the engine's screen: the view's camera is not
// consulted then, so the answers hold for headless games too, and the safe-area insets of notched screens count
// as 0. Main thread only.

#include "engine/Rect.h"
#include "engine/Vector2.h"

class City;
class ICityGame;
struct CityViewScreen;

namespace CityViewAreas {

// What the rectangles are worked out from. Without a game the zoom is `zoom` and the scale `layerScale`; with
// one, the game's zoom at the clock time asked.
struct Frame {
    const City& city;
    const ICityGame* game;
    const CityViewScreen& screen;
    float zoom;
    float layerScale;
};

// The frame station placement uses: the engine's screen (the scale that fits 1024 x 768 into it), the city's
// game, zoom 1 without one.
CityViewScreen EngineScreen();

// The screen fitted to the default 4:3 aspect, over the aspect scale and zoom, placed by `origin`.
Rect GetLayerRectAtZoom(const Frame& frame, float zoom, Vector2 origin);
// Time negative: now.
Rect GetLayerRectAtTime(const Frame& frame, float time, Vector2 origin);
Rect GetPlayableArea(const Frame& frame, float time);
Rect GetCentrePlayableArea(const Frame& frame, float time);
Rect GetPauseArea(const Frame& frame, float time);
Rect GetClockArea(const Frame& frame, float time);
// The whole screen (not fitted to 4:3) at the zoom, centred as the layer's rectangle.
Rect GetSafeVisibleArea(const Frame& frame, float zoom);

// The same with the engine's screen.
Rect GetLayerRectAtZoom(const City& city, float zoom);
Rect GetLayerRectAtTime(const City& city, float time);
Rect GetPlayableArea(const City& city, float time);
Rect GetCentrePlayableArea(const City& city, float time);
Rect GetPauseArea(const City& city, float time);
Rect GetClockArea(const City& city, float time);
Rect GetSafeVisibleArea(const City& city, float zoom);

} // namespace CityViewAreas
