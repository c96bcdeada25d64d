#pragma once
// How a city is seen: the world is 2048 x 1536 city units centred on (0, 0), y up, and the view is the city
// layer's scale and position. The view turns the city's zoom, origin and pan offset into that transform, grows
// stations and passengers on small phone screens when zoomed out, and answers the rectangles (in city units,
// (x, y) the bottom-left corner) that the game asks for: what the view shows at a zoom or clock time, where new
// stations may appear clear of the screen edges and the interface, and what is visible now.
//
// Every change of the transform goes to the city's layer (its root scale and position), so that what the city
// draws follows the view.
//
// The screen it is drawn on is given as plain values (CityViewScreen), read from the framework, the application
// and the platform by Current(), so that the geometry can be checked on any screen. Main thread only.

#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "simulation/CityViewAreas.h"

class City;
class Game;

struct CityViewScreen {
    // Size in points.
    float width = 1024.0f;
    float height = 768.0f;
    float aspectRatio = 4.0f / 3.0f;
    // Points of the screen per city unit at zoom 1.
    float aspectScale = 1.0f;
    bool isPhone = false;
    bool isMobile = true;
    // The platform's safe-area offsets towards the south (its y), west and east (their x), in points.
    float safeSouth = 0.0f;
    float safeWest = 0.0f;
    float safeEast = 0.0f;

    // The running application's screen (the framework's size, Main's aspect values, the platform's safe area);
    // the defaults above for whatever is not running.
    static CityViewScreen Current();
};

class CityView {
public:
    static constexpr float DefaultAspectRatio = 4.0f / 3.0f;
    // City units kept clear of the view's edges for new stations.
    static constexpr float PlayableMargin = 81.0f;

    // `city` must outlive the view; `game` (may be null) supplies the automatic zoom-out over time.
    CityView(City& city, const Game* game, const CityViewScreen& screen);

    const CityViewScreen& Screen() const { return screen; }
    void SetScreen(const CityViewScreen& value);

    float Zoom() const { return zoom; }
    void SetZoom(float value);
    Vector2 Origin() const;
    void SetOrigin(Vector2 value);
    Vector2 Offset() const { return offset; }
    void SetOffset(Vector2 value);
    // Both at once (the camera's frame step), applied once.
    void SetZoomAndOffset(float zoomValue, Vector2 offsetValue);
    // A screen (stage) point to the city's coordinates through the layer's transform, and back.
    Vector2 ScreenToCity(Vector2 screenPosition) const;
    Vector2 CityToScreen(Vector2 cityPosition) const;
    Vector2 CanonicalPosition() const { return canonicalPosition; }
    float LayerScale() const { return layerScale; }
    Vector2 LayerPosition() const { return layerPosition; }

    // City point `position` to the screen centre; `canonical` also makes it the canonical position.
    void MoveTo(Vector2 position, bool canonical);
    // Moves the layer by `delta` (screen units).
    void Scroll(Vector2 delta);

    // The free margin of the world at scale `offsetZoom`, times the origin: the view never leaves the world.
    Vector2 GetOffsetAtZoom(float offsetZoom) const;
    void UpdateZoomScales(float cityZoom);

    // The screen fitted to 4:3.
    float NativeWidth() const;
    float NativeHeight() const;

    Rect GetLayerRectAtZoom(float atZoom) const;
    Rect GetLayerRectAtZoom(float atZoom, Vector2 atOrigin) const;
    // `time` negative: now.
    Rect GetLayerRectAtTime(float time) const;
    Rect GetLayerRectAtTime(float time, Vector2 atOrigin) const;
    Rect GetPlayableArea(float time) const;
    Rect GetCentrePlayableArea(float time) const;
    Rect GetPauseArea(float time) const;
    Rect GetClockArea(float time) const;
    Rect GetSafeVisibleArea(float atZoom) const;
    // What the layer shows now, ignoring rotation.
    Rect VisibleRect() const;
    // 0..1: the alpha of the city layer's background layer (x 255, truncated).
    void SetFade(float value);

private:
    void ApplyZoom();
    void ApplyToLayer();
    CityViewAreas::Frame MakeFrame() const;

    City& city;
    const Game* game;
    CityViewScreen screen;
    float zoom = 1.0f;
    Vector2 offset;
    Vector2 canonicalPosition;
    float layerScale = 1.0f;
    Vector2 layerPosition;
};
