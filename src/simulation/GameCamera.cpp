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

// Every gesture timestamp comes from this one clock, so EndGesture can subtract them from each
// other.
double Game::GestureNow() const {
    return Engine::Get().Time().RealtimeSinceStartup();
}

float Game::ConstrainedZoom() const {
    return camera.ConstrainedZoom();
}

// GetOffsetAtZoom is given the zoom times aspectScale, as in UpdateCamera, while `scale` comes
// back without that factor.
void Game::GetDefaultOffsetPosition(Vector2& position, float& scale) const {
    scale = camera.zoom.Min();
    position = view->GetOffsetAtZoom(camera.zoom.Min() * view->Screen().aspectScale);
}

// Jumps to the zoom floor without a spring. With both flags down, UpdateCamera takes its resting
// branch, which recentres the pan unless a focus or the return from one is under way.
void Game::RestoreZoom(bool updateZoomScales) {
    camera.zoom.SetRawValue(camera.zoom.Min());
    camera.isGesturing = false;
    camera.isScrolling = false;
    if (updateZoomScales) {
        view->UpdateZoomScales(camera.zoom.Min());
    }
}

Rect Game::GetSafeVisibleArea(float atTime) const {
    // A negative time stands for the present moment on the city's zoom clock.
    return view->GetSafeVisibleArea(GetZoomAtTime(atTime < 0.0f ? city->Clock().ZoomTime() : atTime));
}

// The pan may move half the difference between the whole view and the part visible now, plus the
// margin. With bounds 100 wide, 60 visible and a margin of 5, x reaches 25 either side of the
// centre. On the floor only the margin is left. The limits follow the zoom, so call this after
// changing it.
void Game::UpdateGestureBounds() {
    camera.gestureBounds = view->GetLayerRectAtZoom(camera.zoom.Min());
    const Rect visible = view->GetLayerRectAtZoom(ConstrainedZoom());
    const float hw = std::max(0.0f, camera.gestureBounds.width - visible.width) / 2.0f;
    const float hh = std::max(0.0f, camera.gestureBounds.height - visible.height) / 2.0f;
    const float m = AdditionalMarginBounds();
    const Vector2 c = camera.gestureBounds.Center();
    camera.x.SetMin(c.x - (hw + m));
    camera.x.SetMax(c.x + (hw + m));
    camera.y.SetMin(c.y - (hh + m));
    camera.y.SetMax(c.y + (hh + m));
}

// ---- Gestures ----

void Game::BeginGesture(Vector2 screenPosition) {
    camera.isGesturing = true;
    camera.hasGestureMoved = false;
    camera.currentGestureStartTime = GestureNow();
    camera.zoom.Hold();
    camera.x.Hold();
    camera.y.Hold();
    camera.gestureScreenCentre = screenPosition;
    // UpdateGesture works from this snapshot and not from the previous move, so rounding errors
    // don't add up during a long drag.
    camera.constrainedZoomAtStartOfGesture = ConstrainedZoom();
    camera.rawOffsetAtStartOfGesture = {camera.x.RawValue(), camera.y.RawValue()};
}

// The panning flag keeps the camera gesturing while the finger rests, and makes ZoomAbout ignore
// its input.
void Game::BeginPanGesture(Vector2 screenPosition) {
    BeginGesture(screenPosition);
    camera.isPanning = true;
}

// A screen position p shows the city point camera + p / (zoom * k); the camera is solved so that
// this point is the same as at the start. With k = 2 and zoom 1 throughout, a finger going from x
// = 100 to 60 moves the camera by (100 - 60) / 2 = 20. If the zoom doubles under a still finger at
// 100, it moves by (100 - 50) / 2 = 25.
void Game::UpdateGesture(Vector2 screenPosition) {
    const float z0 = camera.constrainedZoomAtStartOfGesture;
    const float z = ConstrainedZoom();
    // Screen points per city unit at zoom 1, so that the city point under the finger stays under it.
    const float k = view->Screen().aspectScale;
    if (z0 <= 0.0f || z <= 0.0f || k <= 0.0f) {
        return;
    }
    const Vector2 c = camera.gestureScreenCentre;
    const float newX = (c.x / z0 - screenPosition.x / z) / k + camera.rawOffsetAtStartOfGesture.x;
    const float newY = (c.y / z0 - screenPosition.y / z) / k + camera.rawOffsetAtStartOfGesture.y;
    if (std::fabs(newX - camera.x.RawValue()) > GestureMoveThreshold ||
        std::fabs(newY - camera.y.RawValue()) > GestureMoveThreshold) {
        // Stays set until the next BeginGesture, so a drag that returns to its starting point is
        // still no tap.
        camera.hasGestureMoved = true;
    }
    camera.x.SetRawValue(newX);
    camera.y.SetRawValue(newY);
}

// Chooses where the springs go once the fingers lift. It reads isZooming, so clear that flag only
// after this call, or a pinch with little movement could pass for a tap.
void Game::EndGesture() {
    const bool isTapLike = !camera.hasGestureMoved && !camera.isZooming;
    const double now = GestureNow();
    const double duration = now - camera.currentGestureStartTime;
    const Vector2 centre = camera.gestureBounds.Center();
    // A double tap needs two short taps and a short gap from the end of the first to the start of
    // the second. A negative end time means there has been no tap yet.
    if (isTapLike && duration <= DoubleTapLength && camera.previousGestureEndTime >= 0.0 &&
        camera.previousGestureLength <= DoubleTapLength &&
        camera.currentGestureStartTime - camera.previousGestureEndTime <= DoubleTapGap) {
        camera.didDoubleTap = true;
        camera.zoom.SpringToMin();
        camera.x.SpringTo(centre.x);
        camera.y.SpringTo(centre.y);
    } else {
        camera.didDoubleTap = false;
        // On or below the floor the whole city is in view, so the pan goes back to the centre;
        // closer in, it only returns within its limits.
        if (camera.zoom.RawValue() <= camera.zoom.Min()) {
            camera.zoom.SpringToMin();
            camera.x.SpringTo(centre.x);
            camera.y.SpringTo(centre.y);
        } else {
            camera.zoom.SpringBackToExtents();
            camera.x.SpringBackToExtents();
            camera.y.SpringBackToExtents();
        }
    }
    // Drags and pinches leave the last tap's record alone. A long still press is recorded, but its
    // length then fails the test above. The second tap of a pair is recorded too, so a quick third
    // one counts as another double tap.
    if (isTapLike) {
        camera.previousGestureLength = duration;
        camera.previousGestureEndTime = now;
    }
}

void Game::ZoomAbout(Vector2 screenPosition, float factor) {
    // Written as a negated comparison so that a NaN factor is turned away along with zero and
    // negative ones.
    if (isOver || isLocked || mode == GameMode::FAQ || camera.isPanning || camera.isZooming || !(factor > 0.0f)) {
        return;
    }
    const float k = view->Screen().aspectScale;
    const float before = ConstrainedZoom();
    // std::clamp is undefined when its lower bound exceeds the upper one, so the floor is capped
    // at the maximum.
    const float low = std::min(camera.zoom.Min(), camera.zoom.Max());
    camera.zoom.Hold();
    camera.zoom.SetRawValue(std::clamp(camera.zoom.RawValue() * factor, low, camera.zoom.Max()));
    const float after = ConstrainedZoom();
    if (before <= 0.0f || after <= 0.0f || k <= 0.0f) {
        return;
    }
    // The city point under the pointer: the camera's point plus the pointer's distance at the zoom shown.
    camera.x.Hold();
    camera.y.Hold();
    // With k = 1, the pointer at x = 100 and the zoom going from 1 to 2, the camera moves by 100 *
    // (1 - 0.5) = 50. The point under the pointer was camera + 100 and is now camera + 50 + 50. If
    // a limit swallows the factor, the two zooms match and the pan stays put.
    camera.x.SetRawValue(camera.x.RawValue() + screenPosition.x / k * (1.0f / before - 1.0f / after));
    camera.y.SetRawValue(camera.y.RawValue() + screenPosition.y / k * (1.0f / before - 1.0f / after));
    // The pan limits depend on the zoom just set, so they are refreshed before the springs are
    // aimed.
    UpdateGestureBounds();
    if (camera.zoom.RawValue() <= camera.zoom.Min()) {
        camera.x.SpringTo(camera.gestureBounds.Center().x);
        camera.y.SpringTo(camera.gestureBounds.Center().y);
    } else {
        camera.x.SpringBackToExtents();
        camera.y.SpringBackToExtents();
    }
    // UpdateCamera runs the springs only while this is set, and clears it once they have settled
    // within the limits.
    camera.isGesturing = true;
}

// ---- Focus point ----

void Game::SetFocusPoint(Vector2 point, bool overwritePreviousZoom) {
    // Asking again for the same point is ignored; otherwise previousZoom would be overwritten with
    // a zoom already on its way to the focus.
    if ((point - camera.focusPoint).SqrMagnitude() < 1e-10f) {
        return;
    }
    camera.focusPoint = point;
    if (overwritePreviousZoom) {
        camera.previousZoom = camera.zoom.RawValue();
    }
    camera.isFocusing = true;
    // The focus only ever zooms in, so a camera that was already closer than the focus zoom has no
    // zoom to get back.
    camera.shouldReturnZoom = camera.previousZoom <= Constants::FOCUS_ZOOM_AMOUNT;
}

// Clearing isFocusing hands over to the return branch of UpdateCamera, which runs only if
// shouldReturnZoom was set.
void Game::ResetFocusPoint() {
    camera.focusPoint = Vector2();
    if (camera.shouldReturnZoom) {
        camera.x.SpringTo(camera.gestureBounds.Center().x);
        camera.y.SpringTo(camera.gestureBounds.Center().y);
    }
    camera.isFocusing = false;
}

// ---- Edge scrolling ----

void Game::DetectEdgeScroll(Vector2 p) {
    const CityViewScreen& screen = view->Screen();
    const float left = -screen.width / 2.0f;
    const float right = screen.width / 2.0f;
    const float bottom = -screen.height / 2.0f;
    const float top = screen.height / 2.0f;
    // All four sides use a band taken from the width. Positions are measured from the screen's
    // centre.
    const float band = EdgeBandFraction * screen.width;
    // How deep the finger is in the deepest band, which also sets the scrolling speed. On a screen
    // 1000 wide with a band of 50, x = 480 gives 480 - 450 = 30.
    camera.bufferDistance =
        std::max({0.0f, (left + band) - p.x, p.x - (right - band), (bottom + band) - p.y, p.y - (top - band)});
    // Outside the bands the map stands still, though isScrolling stays set until StopEdgeScroll.
    // The zeroed cachePosition means that no finger position is held.
    if (camera.bufferDistance <= 0.0f) {
        camera.scrollingDirection = Vector2();
        camera.cachePosition = Vector2();
        return;
    }
    // The first position in a band is only remembered; being equal to itself, it can't count as an
    // outward move.
    if (camera.cachePosition.x == 0.0f && camera.cachePosition.y == 0.0f) {
        camera.cachePosition = p;
    }
    // Starting a line near the edge must not scroll by itself: the finger first has to move
    // further towards that edge. After that, hasMovedFinger lets inward moves within the band
    // scroll too.
    const bool outwards =
        (p.x < left + band && p.x < camera.cachePosition.x) || (p.x > right - band && p.x > camera.cachePosition.x) ||
        (p.y < bottom + band && p.y < camera.cachePosition.y) || (p.y > top - band && p.y > camera.cachePosition.y);
    if (outwards) {
        camera.hasMovedFinger = true;
    }
    if (camera.hasMovedFinger) {
        // Points from the screen's centre to the finger, so a finger near a corner scrolls
        // diagonally.
        camera.scrollingDirection = p.Normalized();
        camera.isScrolling = true;
        camera.cachePosition = p;
    }
}

void Game::StopEdgeScroll() {
    // Cleared even if no scroll began, so that the next line needs its own outward move.
    camera.hasMovedFinger = false;
    if (!camera.isScrolling) {
        return;
    }
    camera.isScrolling = false;
    camera.scrollingDirection = Vector2();
    camera.cachePosition = Vector2();
    camera.bufferDistance = 0.0f;
    // Scrolling may have pushed the pan past its limits; the springs bring it back.
    camera.x.SpringBackToExtents();
    camera.y.SpringBackToExtents();
    // The springs run while the camera counts as gesturing.
    camera.isGesturing = true;
}

// ---- The frame ----

void Game::UpdateCamera(const TimeInterval& interval) {
    // 1. The automatic zoom-out raises the floor; a camera resting on the floor goes down with it.
    if (!zoomSchedule.reachedEndZoom) {
        const float z = GetZoomAtTime(city->Clock().ZoomTime());
        if (z != camera.zoom.Min()) {
            // Compared with the old floor, so this has to come before SetMin. A camera zoomed in
            // further keeps its own zoom.
            if (std::fabs(camera.zoom.RawValue() - camera.zoom.Min()) <= 0.001f && !camera.isZooming) {
                camera.zoom.SetRawValue(z);
            }
            camera.zoom.SetMin(z);
        }
        if (z <= zoomSchedule.zoomEnd) {
            zoomSchedule.reachedEndZoom = true;
        }
    }

    // 2. Towards the focus point, or back from it.
    const Vector2 centre = camera.gestureBounds.Center();
    if (camera.isFocusing) {
        if (!Mathf::Approximately(camera.x.RawValue(), camera.focusPoint.x) ||
            !Mathf::Approximately(camera.y.RawValue(), camera.focusPoint.y)) {
            // Covers a tenth of the remaining way on each call: a distance of 100 becomes 90, then
            // 81. Since that only creeps closer, the branch below snaps to the point once the two
            // are approximately equal.
            camera.x.SetRawValue(camera.x.RawValue() + (camera.focusPoint.x - camera.x.RawValue()) * 0.1f);
            camera.y.SetRawValue(camera.y.RawValue() + (camera.focusPoint.y - camera.y.RawValue()) * 0.1f);
            if (camera.zoom.RawValue() < Constants::FOCUS_ZOOM_AMOUNT) {
                camera.zoom.SetRawValue(camera.zoom.RawValue() +
                                        (Constants::FOCUS_ZOOM_AMOUNT - camera.zoom.RawValue()) * 0.1f);
            }
        } else {
            camera.x.SetRawValue(camera.focusPoint.x);
            camera.y.SetRawValue(camera.focusPoint.y);
        }
    } else if (camera.shouldReturnZoom) {
        camera.x.SetRawValue(camera.x.RawValue() + (centre.x - camera.x.RawValue()) * 0.1f);
        camera.y.SetRawValue(camera.y.RawValue() + (centre.y - camera.y.RawValue()) * 0.1f);
        camera.zoom.SetRawValue(camera.zoom.RawValue() + (camera.previousZoom - camera.zoom.RawValue()) * 0.2f);
        // The zoom alone decides when the return is over; if it ends on the floor, the resting
        // branch in step 4 then centres the pan.
        if (Mathf::Approximately(camera.zoom.RawValue(), camera.previousZoom)) {
            camera.zoom.SetRawValue(camera.previousZoom);
            camera.shouldReturnZoom = false;
        }
    }

    // 3. Scrolling along the edge the finger is pressed against, slowing as the pan overshoots its limit.
    if (camera.isScrolling) {
        // Counts only overshoot in the direction of travel, so scrolling back inwards is never
        // slowed.
        auto overshoot = [](const InertialValue& v, float direction) {
            if (direction < 0.0f && v.RawValue() < v.Min()) {
                return v.Min() - v.RawValue();
            }
            if (direction > 0.0f && v.RawValue() > v.Max()) {
                return v.RawValue() - v.Max();
            }
            return 0.0f;
        };
        // Falls smoothly from 1 with no overshoot through 0.5 at half of ScrollDamping to 0 at
        // ScrollDamping and beyond, where the pan stops.
        auto damping = [](float e) {
            return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * std::min(1.0f, e / ScrollDamping)));
        };
        const float z = ConstrainedZoom();
        if (z > 0.0f) {
            const float ex = overshoot(camera.x, camera.scrollingDirection.x);
            const float ey = overshoot(camera.y, camera.scrollingDirection.y);
            // Dividing by the zoom keeps the speed on screen the same. Undamped, with direction 1
            // and a depth of 30, the step is 6 city units at zoom 1 and 3 at zoom 2.
            camera.x.SetRawValue(camera.x.RawValue() +
                                 damping(ex) * camera.scrollingDirection.x * camera.bufferDistance * 0.2f / z);
            camera.y.SetRawValue(camera.y.RawValue() +
                                 damping(ey) * camera.scrollingDirection.y * camera.bufferDistance * 0.2f / z);
        }
    }

    // 4. Springs and limits.
    if (!isLocked) {
        const float dt = interval.UnsyncedDelta();
        const bool moving = camera.isGesturing || camera.isScrolling;
        if (moving) {
            // The zoom moves first, because the limits are worked out from it and the pan is then
            // updated against them.
            camera.zoom.Update(dt);
        }
        UpdateGestureBounds();
        const Vector2 boundsCentre = camera.gestureBounds.Center();
        if (moving) {
            camera.x.SetSpringTargetAbsolute(boundsCentre.x);
            camera.y.SetSpringTargetAbsolute(boundsCentre.y);
            camera.x.Update(dt);
            camera.y.Update(dt);
            // Stays true until no finger is down, the springs have stopped and all three values
            // are within their limits; ending earlier would leave the camera stuck part way.
            camera.isGesturing = camera.isPanning || camera.isZooming || camera.zoom.IsSpringing() ||
                                 camera.x.IsSpringing() || camera.y.IsSpringing() ||
                                 !camera.zoom.IsWithinConstraints() || !camera.x.IsWithinConstraints() ||
                                 !camera.y.IsWithinConstraints();
        } else if (!camera.isFocusing && !camera.shouldReturnZoom && camera.zoom.RawValue() <= camera.zoom.Min()) {
            // At rest on the whole view, the camera stays on its centre (a focus moves it itself).
            camera.x.SetRawValue(boundsCentre.x);
            camera.y.SetRawValue(boundsCentre.y);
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
    // With s = 2, the camera at x = 30 and v.x = 10, the offset is (30 - 10) * 2 = 40. The
    // constrained values are used here, while the gestures work on the raw ones.
    const Vector2 offset{(camera.x.ConstrainedValue() - v.x) * s, (camera.y.ConstrainedValue() - v.y) * s};
    if (shown != view->Zoom() || !(offset == view->Offset())) {
        view->SetZoomAndOffset(shown, offset);
    }
    if (camera.isScrolling && (camera.cachePosition.x != 0.0f || camera.cachePosition.y != 0.0f)) {
        // The line's loose end keeps following the finger over the moving map (told once the view has moved,
        // so that it lands under the finger and not where the finger was on the map a frame ago).
        LineEditorOfGame().HandleTouchMove(camera.cachePosition);
    }
}
