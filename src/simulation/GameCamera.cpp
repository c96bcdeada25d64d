// The game's camera: the zoom and the pan position as springy values, the one-finger pan, the pinch, the
// double tap back to the whole view, the focus point, the mouse wheel and the scrolling along the screen's edge
// while a line is drawn. Each frame the result becomes the view's zoom and offset.

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "engine/Engine.h"
#include "engine/Mathf.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/network/LineEditing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double Game::GestureNow() const {
    return Engine::Get().Time().RealtimeSinceStartup();
}

float Game::ConstrainedZoom() const {
    // A floor above the ceiling (a scenario's zoom past the definition's) shows the ceiling, as a clamp would.
    return zoom.Min() <= zoom.Max() ? zoom.ConstrainedValue() : zoom.Max();
}

void Game::GetDefaultOffsetPosition(Vector2& position, float& scale) const {
    scale = zoom.Min();
    position = view->GetOffsetAtZoom(zoom.Min() * view->Screen().aspectScale);
}

void Game::RestoreZoom(bool updateZoomScales) {
    zoom.SetRawValue(zoom.Min());
    isGesturing = false;
    isScrolling = false;
    if (updateZoomScales) {
        view->UpdateZoomScales(zoom.Min());
    }
}

Rect Game::GetSafeVisibleArea(float atTime) const {
    return view->GetSafeVisibleArea(GetZoomAtTime(atTime < 0.0f ? city->Clock().ZoomTime() : atTime));
}

void Game::UpdateGestureBounds() {
    gestureBounds = view->GetLayerRectAtZoom(zoom.Min());
    const Rect visible = view->GetLayerRectAtZoom(ConstrainedZoom());
    const float hw = std::max(0.0f, gestureBounds.width - visible.width) / 2.0f;
    const float hh = std::max(0.0f, gestureBounds.height - visible.height) / 2.0f;
    const float m = AdditionalMarginBounds();
    const Vector2 c = gestureBounds.Center();
    x.SetMin(c.x - (hw + m));
    x.SetMax(c.x + (hw + m));
    y.SetMin(c.y - (hh + m));
    y.SetMax(c.y + (hh + m));
}

// ---- Gestures ----

void Game::BeginGesture(Vector2 screenPosition) {
    isGesturing = true;
    hasGestureMoved = false;
    currentGestureStartTime = GestureNow();
    zoom.Hold();
    x.Hold();
    y.Hold();
    gestureScreenCentre = screenPosition;
    constrainedZoomAtStartOfGesture = ConstrainedZoom();
    rawOffsetAtStartOfGesture = {x.RawValue(), y.RawValue()};
}

void Game::BeginPanGesture(Vector2 screenPosition) {
    BeginGesture(screenPosition);
    isPanning = true;
}

void Game::UpdateGesture(Vector2 screenPosition) {
    const float z0 = constrainedZoomAtStartOfGesture;
    const float z = ConstrainedZoom();
    // Screen points per city unit at zoom 1, so that the city point under the finger stays under it.
    const float k = view->Screen().aspectScale;
    if (z0 <= 0.0f || z <= 0.0f || k <= 0.0f) {
        return;
    }
    const Vector2 c = gestureScreenCentre;
    const float newX = (c.x / z0 - screenPosition.x / z) / k + rawOffsetAtStartOfGesture.x;
    const float newY = (c.y / z0 - screenPosition.y / z) / k + rawOffsetAtStartOfGesture.y;
    if (std::fabs(newX - x.RawValue()) > GestureMoveThreshold ||
        std::fabs(newY - y.RawValue()) > GestureMoveThreshold) {
        hasGestureMoved = true;
    }
    x.SetRawValue(newX);
    y.SetRawValue(newY);
}

void Game::EndGesture() {
    const bool isTapLike = !hasGestureMoved && !isZooming;
    const double now = GestureNow();
    const double duration = now - currentGestureStartTime;
    const Vector2 centre = gestureBounds.Center();
    if (isTapLike && duration <= DoubleTapLength && previousGestureEndTime >= 0.0 &&
        previousGestureLength <= DoubleTapLength && currentGestureStartTime - previousGestureEndTime <= DoubleTapGap) {
        didDoubleTap = true;
        zoom.SpringToMin();
        x.SpringTo(centre.x);
        y.SpringTo(centre.y);
    } else {
        didDoubleTap = false;
        if (zoom.RawValue() <= zoom.Min()) {
            zoom.SpringToMin();
            x.SpringTo(centre.x);
            y.SpringTo(centre.y);
        } else {
            zoom.SpringBackToExtents();
            x.SpringBackToExtents();
            y.SpringBackToExtents();
        }
    }
    if (isTapLike) {
        previousGestureLength = duration;
        previousGestureEndTime = now;
    }
}

void Game::ZoomAbout(Vector2 screenPosition, float factor) {
    if (isOver || isLocked || mode == GameMode::FAQ || isPanning || isZooming || !(factor > 0.0f)) {
        return;
    }
    const float k = view->Screen().aspectScale;
    const float before = ConstrainedZoom();
    const float low = std::min(zoom.Min(), zoom.Max());
    zoom.Hold();
    zoom.SetRawValue(std::clamp(zoom.RawValue() * factor, low, zoom.Max()));
    const float after = ConstrainedZoom();
    if (before <= 0.0f || after <= 0.0f || k <= 0.0f) {
        return;
    }
    // The city point under the pointer: the camera's point plus the pointer's distance at the zoom shown.
    x.Hold();
    y.Hold();
    x.SetRawValue(x.RawValue() + screenPosition.x / k * (1.0f / before - 1.0f / after));
    y.SetRawValue(y.RawValue() + screenPosition.y / k * (1.0f / before - 1.0f / after));
    UpdateGestureBounds();
    if (zoom.RawValue() <= zoom.Min()) {
        x.SpringTo(gestureBounds.Center().x);
        y.SpringTo(gestureBounds.Center().y);
    } else {
        x.SpringBackToExtents();
        y.SpringBackToExtents();
    }
    isGesturing = true;
}

// ---- Focus point ----

void Game::SetFocusPoint(Vector2 point, bool overwritePreviousZoom) {
    if ((point - focusPoint).SqrMagnitude() < 1e-10f) {
        return;
    }
    focusPoint = point;
    if (overwritePreviousZoom) {
        previousZoom = zoom.RawValue();
    }
    isFocusing = true;
    shouldReturnZoom = previousZoom <= Constants::FOCUS_ZOOM_AMOUNT;
}

void Game::ResetFocusPoint() {
    focusPoint = Vector2();
    if (shouldReturnZoom) {
        x.SpringTo(gestureBounds.Center().x);
        y.SpringTo(gestureBounds.Center().y);
    }
    isFocusing = false;
}

// ---- Edge scrolling ----

void Game::DetectEdgeScroll(Vector2 p) {
    const CityViewScreen& screen = view->Screen();
    const float left = -screen.width / 2.0f;
    const float right = screen.width / 2.0f;
    const float bottom = -screen.height / 2.0f;
    const float top = screen.height / 2.0f;
    const float band = EdgeBandFraction * screen.width;
    bufferDistance =
        std::max({0.0f, (left + band) - p.x, p.x - (right - band), (bottom + band) - p.y, p.y - (top - band)});
    if (bufferDistance <= 0.0f) {
        scrollingDirection = Vector2();
        cachePosition = Vector2();
        return;
    }
    if (cachePosition.x == 0.0f && cachePosition.y == 0.0f) {
        cachePosition = p;
    }
    const bool outwards = (p.x < left + band && p.x < cachePosition.x) ||
                          (p.x > right - band && p.x > cachePosition.x) ||
                          (p.y < bottom + band && p.y < cachePosition.y) || (p.y > top - band && p.y > cachePosition.y);
    if (outwards) {
        hasMovedFinger = true;
    }
    if (hasMovedFinger) {
        scrollingDirection = p.Normalized();
        isScrolling = true;
        cachePosition = p;
    }
}

void Game::StopEdgeScroll() {
    hasMovedFinger = false;
    if (!isScrolling) {
        return;
    }
    isScrolling = false;
    scrollingDirection = Vector2();
    cachePosition = Vector2();
    bufferDistance = 0.0f;
    x.SpringBackToExtents();
    y.SpringBackToExtents();
    // The springs run while the camera counts as gesturing.
    isGesturing = true;
}

// ---- The frame ----

void Game::UpdateCamera(const TimeInterval& interval) {
    // 1. The automatic zoom-out raises the floor; a camera resting on the floor goes down with it.
    if (!reachedEndZoom) {
        const float z = GetZoomAtTime(city->Clock().ZoomTime());
        if (z != zoom.Min()) {
            if (std::fabs(zoom.RawValue() - zoom.Min()) <= 0.001f && !isZooming) {
                zoom.SetRawValue(z);
            }
            zoom.SetMin(z);
        }
        if (z <= zoomEnd) {
            reachedEndZoom = true;
        }
    }

    // 2. Towards the focus point, or back from it.
    const Vector2 centre = gestureBounds.Center();
    if (isFocusing) {
        if (!Mathf::Approximately(x.RawValue(), focusPoint.x) || !Mathf::Approximately(y.RawValue(), focusPoint.y)) {
            x.SetRawValue(x.RawValue() + (focusPoint.x - x.RawValue()) * 0.1f);
            y.SetRawValue(y.RawValue() + (focusPoint.y - y.RawValue()) * 0.1f);
            if (zoom.RawValue() < Constants::FOCUS_ZOOM_AMOUNT) {
                zoom.SetRawValue(zoom.RawValue() + (Constants::FOCUS_ZOOM_AMOUNT - zoom.RawValue()) * 0.1f);
            }
        } else {
            x.SetRawValue(focusPoint.x);
            y.SetRawValue(focusPoint.y);
        }
    } else if (shouldReturnZoom) {
        x.SetRawValue(x.RawValue() + (centre.x - x.RawValue()) * 0.1f);
        y.SetRawValue(y.RawValue() + (centre.y - y.RawValue()) * 0.1f);
        zoom.SetRawValue(zoom.RawValue() + (previousZoom - zoom.RawValue()) * 0.2f);
        if (Mathf::Approximately(zoom.RawValue(), previousZoom)) {
            zoom.SetRawValue(previousZoom);
            shouldReturnZoom = false;
        }
    }

    // 3. Scrolling along the edge the finger is pressed against, slowing as the pan overshoots its limit.
    if (isScrolling) {
        auto overshoot = [](const InertialValue& v, float direction) {
            if (direction < 0.0f && v.RawValue() < v.Min()) {
                return v.Min() - v.RawValue();
            }
            if (direction > 0.0f && v.RawValue() > v.Max()) {
                return v.RawValue() - v.Max();
            }
            return 0.0f;
        };
        auto damping = [](float e) {
            return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * std::min(1.0f, e / ScrollDamping)));
        };
        const float z = ConstrainedZoom();
        if (z > 0.0f) {
            const float ex = overshoot(x, scrollingDirection.x);
            const float ey = overshoot(y, scrollingDirection.y);
            x.SetRawValue(x.RawValue() + damping(ex) * scrollingDirection.x * bufferDistance * 0.2f / z);
            y.SetRawValue(y.RawValue() + damping(ey) * scrollingDirection.y * bufferDistance * 0.2f / z);
        }
    }

    // 4. Springs and limits.
    if (!isLocked) {
        const float dt = interval.UnsyncedDelta();
        const bool moving = isGesturing || isScrolling;
        if (moving) {
            zoom.Update(dt);
        }
        UpdateGestureBounds();
        const Vector2 boundsCentre = gestureBounds.Center();
        if (moving) {
            x.SetSpringTargetAbsolute(boundsCentre.x);
            y.SetSpringTargetAbsolute(boundsCentre.y);
            x.Update(dt);
            y.Update(dt);
            isGesturing = isPanning || isZooming || zoom.IsSpringing() || x.IsSpringing() || y.IsSpringing() ||
                          !zoom.IsWithinConstraints() || !x.IsWithinConstraints() || !y.IsWithinConstraints();
        } else if (!isFocusing && !shouldReturnZoom && zoom.RawValue() <= zoom.Min()) {
            // At rest on the whole view, the camera stays on its centre (a focus moves it itself).
            x.SetRawValue(boundsCentre.x);
            y.SetRawValue(boundsCentre.y);
        }
    }

    // The view takes the zoom and the offset that puts the camera's point at the screen's centre; while the game
    // is locked its screens move the camera themselves.
    if (isLocked) {
        return;
    }
    const float shown = ConstrainedZoom();
    const float s = shown * view->Screen().aspectScale;
    const Vector2 v = view->GetOffsetAtZoom(s);
    const Vector2 offset{(x.ConstrainedValue() - v.x) * s, (y.ConstrainedValue() - v.y) * s};
    if (shown != view->Zoom() || !(offset == view->Offset())) {
        view->SetZoomAndOffset(shown, offset);
    }
    if (isScrolling && (cachePosition.x != 0.0f || cachePosition.y != 0.0f)) {
        // The line's loose end keeps following the finger over the moving map (told once the view has moved,
        // so that it lands under the finger and not where the finger was on the map a frame ago).
        LineEditorOfGame().HandleTouchMove(cachePosition);
    }
}
