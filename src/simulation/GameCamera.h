#pragma once
// The game's camera and its gestures: three springy values (the zoom and the pan position x and y, city units)
// and the state of the gesture that moves them (pan, pinch, double tap, focus point, edge scrolling). The game
// drives it from its touches and frame step (GameCamera.cpp); it holds no reference to the view or the city.
// Main thread only.

#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "math/InertialValue.h"

class GameCamera {
public:
    static constexpr float PanRange = 150.0f; // rubber band of x and y (city units)
    static constexpr float ZoomRange = 0.5f;  // rubber band of the zoom

    // The zoom the view shows: the raw zoom held by its rubber band. A floor above the ceiling (a scenario's
    // zoom past the definition's) shows the ceiling, as a clamp would.
    float ConstrainedZoom() const { return zoom.Min() <= zoom.Max() ? zoom.ConstrainedValue() : zoom.Max(); }

    // The zoom's limits are the automatic zoom-out's floor and the definition's MaxZoom.
    InertialValue zoom{0.0f, 1.0f, ZoomRange};
    InertialValue x{0.0f, 0.0f, PanRange};
    InertialValue y{0.0f, 0.0f, PanRange};
    Rect gestureBounds; // the city area the pan may show, at the zoom floor
    bool isGesturing = false;
    bool hasGestureMoved = false;
    bool isPanning = false;
    bool isZooming = false;
    bool isScrolling = false;
    // Gestures are timed by the engine's real time since start-up (seconds).
    double currentGestureStartTime = 0.0;
    double previousGestureLength = -1.0;
    double previousGestureEndTime = -1.0;
    Vector2 gestureScreenCentre;
    Vector2 rawOffsetAtStartOfGesture;
    float constrainedZoomAtStartOfGesture = 1.0f;
    float pinchZoomScreenDistance = 0.0f;
    float rawZoomAtStartOfPinchZoom = 1.0f;
    bool didDoubleTap = false;
    bool isFocusing = false;
    Vector2 focusPoint;
    bool shouldReturnZoom = false;
    float previousZoom = 1.0f;
    float bufferDistance = 0.0f;
    Vector2 scrollingDirection;
    Vector2 cachePosition;
    bool hasMovedFinger = false;
};
