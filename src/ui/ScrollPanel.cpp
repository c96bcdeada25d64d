/*
 * Turns drags into a position on a straight track and carries the movement on after release. The
 * logical position may run past the track's ends, while the visual position is held back there
 * and, mapped to the local track, goes out through SignalPosition. HandleMultiTouch follows the
 * finger, and HandleTouchEnd picks a rubber band, a fling or a snap. Update then plays the band,
 * catches flings that leave the track and docks at the target snap point. A targetSnapPoint of -1
 * means no target. The touch track must be set before input or Update has effect.
 */
#include "ui/ScrollPanel.h"

#include "engine/Engine.h"
#include "engine/Mathf.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "simulation/common/TimeInterval.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
// Squared track lengths below this count as no track.
constexpr float ZeroLengthSquared = 1e-10f;
// The visual overshoot grows to this many units, reached at twice as much logical overshoot.
constexpr float MaxOvershoot = 250.0f;

int CurrentFrame() {
    return Engine::Get().Time().FrameCount();
}

} // namespace

ScrollPanel::ScrollPanel(Vector2 start, Vector2 end) {
    SetLocalCoordinates(start, end);
    EnableMultiTouch();
}

ScrollPanel::~ScrollPanel() {
    // Both tweens call back into this object through captured pointers, so they are stopped before
    // it goes.
    scrollTween.Stop();
    autoScrollTween.Stop();
}

// Puts the position back at the start of the new track. Snap points are not recomputed, so call
// SetNumSnapPoints afterwards. A track whose ends coincide is refused before the division by its
// length.
void ScrollPanel::SetTouchCoordinates(Vector2 start, Vector2 end) {
    touchStart = start;
    touchEnd = end;
    const Vector2 span = end - start;
    if (span.SqrMagnitude() < ZeroLengthSquared) {
        isConfigured = false;
        return;
    }
    const float length = span.Magnitude();
    directionToEnd = span / length;
    directionToStart = -directionToEnd;
    logicalPosition = start;
    visualPosition = start;
    // Vertical needs exactly equal x values; a slanted track counts as horizontal and is measured
    // by x.
    direction = start.x == end.x ? Direction::VERTICAL : Direction::HORIZONTAL;
    isConfigured = true;
}

void ScrollPanel::SetLocalCoordinates(Vector2 start, Vector2 end) {
    localStart = start;
    localEnd = end;
    if ((end - start).SqrMagnitude() < ZeroLengthSquared) {
        isConfigured = false;
    }
}

// Spreads the points evenly with the first and last on the track's ends: 5 points on a track from
// 0 to 400 lie at 0, 100, 200, 300 and 400. A single point sits at the start, and a count of 0 or
// less leaves none.
void ScrollPanel::SetNumSnapPoints(int count) {
    snapPoints.clear();
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        snapPoints.push_back(touchStart * (1.0f - t) + touchEnd * t);
    }
}

void ScrollPanel::Reset() {
    targetSnapPoint = -1;
    isRubberBanding = false;
    logicalPosition = touchStart;
    visualPosition = touchStart;
}

// Moves silently: unlike SetPosition, it raises no SignalPosition and applies no overshoot curve.
void ScrollPanel::SetLocalPosition(Vector2 local) {
    logicalPosition = LocalToTouch(local);
    visualPosition = logicalPosition;
}

namespace {

// The point of the track b0..b1 whose axis coordinate is at the same fraction as `p`'s on a0..a1.
Vector2 MapAlong(Vector2 p, Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, bool horizontal) {
    const float from = horizontal ? a1.x - a0.x : a1.y - a0.y;
    if (from == 0.0f) {
        return b0;
    }
    // Not clamped, so an overshoot carries over to the other track. With tracks 0..400 and
    // 0..-800, a coordinate of 100 gives t = 0.25 and maps to -200, and -40 maps to 80.
    const float t = horizontal ? (p.x - a0.x) / from : (p.y - a0.y) / from;
    return b0 + (b1 - b0) * t;
}

} // namespace

Vector2 ScrollPanel::LocalToTouch(Vector2 local) const {
    return MapAlong(local, localStart, localEnd, touchStart, touchEnd, direction == Direction::HORIZONTAL);
}

Vector2 ScrollPanel::TouchToLocal(Vector2 touch) const {
    return MapAlong(touch, touchStart, touchEnd, localStart, localEnd, direction == Direction::HORIZONTAL);
}

float ScrollPanel::LocalScrollPercentage(Vector2 local) const {
    const float span = Axis(localStart) - Axis(localEnd);
    return span == 0.0f ? 0.0f : (Axis(localStart) - Axis(local)) / span;
}

float ScrollPanel::FractionOf(Vector2 touch) const {
    const float span = Axis(touchEnd) - Axis(touchStart);
    return span == 0.0f ? 0.0f : (Axis(touch) - Axis(touchStart)) / span;
}

float ScrollPanel::Position() const {
    return FractionOf(logicalPosition);
}

// Takes a fraction of the track, where values below 0 or above 1 mean overshoot. The tweens move
// the panel through here, so each of their steps also raises SignalPosition.
void ScrollPanel::SetPosition(float value) {
    ApplyLogicalPosition(touchStart + (touchEnd - touchStart) * value);
}

bool ScrollPanel::HasCrossedStartBoundary(float margin) const {
    return BeyondStart(logicalPosition, margin);
}

bool ScrollPanel::HasCrossedEndBoundary(float margin) const {
    return BeyondEnd(logicalPosition, margin);
}

float ScrollPanel::ReleaseVelocity() const {
    if (velocities.empty()) {
        return 0.0f;
    }
    const float last = velocities.back();
    // A finger often rests for one last event before it lifts. Samples of 12 and then 0 still
    // count as a release at 12.
    if (velocities.size() >= 2 && std::fabs(last) < 0.001f) {
        return velocities[velocities.size() - 2];
    }
    return last;
}

// Converts a direction on the axis into a step through the snap points. It fits horizontal tracks
// whose x grows and vertical tracks whose y falls from start to end.
int ScrollPanel::IndexStepFor(float axisSign) const {
    const int step = axisSign > 0.0f ? 1 : -1;
    return direction == Direction::HORIZONTAL ? step : -step;
}

// Returns -1 when there are no snap points. On a tie the lower index wins, because a later point
// has to be strictly nearer.
int ScrollPanel::NearestSnapPoint(Vector2 p) const {
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < GetNumSnapPoints(); ++i) {
        const float d = std::fabs(Axis(snapPoints[static_cast<std::size_t>(i)]) - Axis(p));
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void ScrollPanel::ApplyLogicalPosition(Vector2 value) {
    logicalPosition = value;
    visualPosition = value;
    const bool beyondStart = BeyondStart(value, 0.0f);
    if (beyondStart || BeyondEnd(value, 0.0f)) {
        const Vector2 endPoint = beyondStart ? touchStart : touchEnd;
        const Vector2 outward = beyondStart ? directionToStart : directionToEnd;
        const float d = Vector2::Distance(value, endPoint);
        // Past an end the visual position lags more and more behind the logical one: 100 units
        // over shows about 77, 250 shows about 177, and from 500 on it stays at 250.
        const float overshoot =
            MaxOvershoot * std::sin(std::min(2.0f, std::min(2.0f * MaxOvershoot, d) / MaxOvershoot) * Pi / 4.0f);
        visualPosition = endPoint + outward * overshoot;
    }
    const Vector2 local = TouchToLocal(visualPosition);
    SignalPosition.Raise(local, LocalScrollPercentage(local),
                         movementSinceTouchBegan.SqrMagnitude() > Threshold * Threshold);
}

void ScrollPanel::HandleMultiTouch(const std::vector<FTouch>& touches) {
    // Blocking input in mid-press ends the press as if the finger had lifted. On the ignored frame
    // itself HandleTouchEnd returns at once, so no fling or snap starts.
    if (inputBlocked || ignoreInputOnFrame == CurrentFrame()) {
        if (isPressed) {
            isPressed = false;
            HandleTouchEnd();
        }
        return;
    }
    if (IsLocked() || !isConfigured || touches.empty()) {
        return;
    }
    const FTouch& touch = touches.front();
    if (!isPressed) {
        if (touch.phase != FTouchPhase::Began) {
            return;
        }
        // A default rectangle means that no area was set and a touch anywhere counts. Otherwise
        // the touch must lie strictly inside the edges.
        const bool anywhere = touchableArea == Rect();
        const bool inside = touch.position.x > touchableArea.xMin() && touch.position.x < touchableArea.xMax() &&
                            touch.position.y > touchableArea.yMin() && touch.position.y < touchableArea.yMax();
        if (!anywhere && !inside) {
            return;
        }
        // Movement is measured from this origin and applied to the position held at the press, so
        // rounding does not build up from event to event. Stopping both tweens lets the finger
        // catch a moving panel.
        touchOrigin = touch.position;
        touchPosition = logicalPosition;
        velocities.clear();
        scrollTween.Stop();
        autoScrollTween.Stop();
        isPressed = true;
        return;
    }
    // While pressed, the finger takes over from any snap target or rubber band still pending.
    targetSnapPoint = -1;
    isRubberBanding = false;
    if (touch.phase == FTouchPhase::Ended) {
        isPressed = false;
        HandleTouchEnd();
        return;
    }
    if (!SignalPosition.HasListeners()) {
        return;
    }
    // Origin minus touch, so the position moves against the finger: a drag from x = 300 to 250
    // adds 50 to it.
    movementSinceTouchBegan = touchOrigin - touch.position;
    if (direction == Direction::HORIZONTAL) {
        movementSinceTouchBegan.y = 0.0f;
    } else {
        movementSinceTouchBegan.x = 0.0f;
    }
    if (movementSinceTouchBegan.SqrMagnitude() <= 0.25f) {
        return;
    }
    const Vector2 next = touchPosition + movementSinceTouchBegan;
    // Recorded before the position is applied, since the sample is the step from the old logical
    // position and would be zero afterwards.
    velocities.push_back(Axis(next) - Axis(logicalPosition));
    if (velocities.size() > MAX_NUM_VELOCITIES) {
        velocities.erase(velocities.begin(),
                         velocities.begin() + static_cast<std::ptrdiff_t>(velocities.size() - MAX_NUM_VELOCITIES));
    }
    // Raised once per scroll; scrollStarted is cleared when docking completes.
    if (!scrollStarted) {
        scrollStarted = true;
        SignalScrollStart.Raise();
    }
    ApplyLogicalPosition(next);
}

// Update blends peak and target by the curve. SINE_HALF_PI starts at the peak and eases to the
// target, while SINE_PI starts at the target, swings out to the peak and returns.
void ScrollPanel::StartRubberBand(Vector2 peak, Vector2 target, float duration, TWEEN curve) {
    isRubberBanding = true;
    rubberBandPeak = peak;
    rubberBandTarget = target;
    rubberBandDuration = 0.0f;
    rubberBandTotalDuration = duration;
    rubberBandTweenType = curve;
}

void ScrollPanel::TweenPositionTo(float fraction, float duration, EaseType ease, bool isDocking) {
    scrollTween.Stop();
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return Position(); }, [this](float v) { SetPosition(v); }, fraction)
        .SetEaseType(ease)
        .OnComplete([this, isDocking] {
            velocities.clear();
            if (isDocking) {
                // The flag is copied and reset before the signal, so a listener that starts
                // another scroll from the handler does not have its own setting overwritten.
                const bool wasOrganic = organic;
                organic = true;
                scrollStarted = false;
                SignalScrollEnd.Raise(wasOrganic);
            }
        });
    scrollTween = TweenManager::Instance().To(duration, std::move(config));
}

void ScrollPanel::HandleTouchEnd() {
    if (ignoreInputOnFrame == CurrentFrame()) {
        return;
    }
    // Released past an end, the panel springs back from where it is. The snap point at that end
    // becomes the target, which Update docks at once the band has finished.
    const bool pastStart = HasCrossedStartBoundary(0.1f);
    if (pastStart || HasCrossedEndBoundary(0.1f)) {
        StartRubberBand(logicalPosition, pastStart ? touchStart : touchEnd, 0.15f, TWEEN::SINE_HALF_PI);
        velocities.clear();
        if (!snapPoints.empty()) {
            targetSnapPoint = pastStart ? 0 : GetNumSnapPoints() - 1;
        }
        return;
    }
    float v = ReleaseVelocity();
    if (v != 0.0f) {
        const float sign = v > 0.0f ? 1.0f : -1.0f;
        // Stopping distance under constant deceleration, v * v / 2a: with a release speed of 20
        // and an acceleration of 2 the panel would coast 100 units.
        const Vector2 projection = logicalPosition + AxisUnit() * (sign * v * v / (2.0f * std::fabs(acceleration)));
        Vector2 target = projection;
        // A fling that would leave the track gets no snap target and is not shortened. It runs
        // past the end, where Update stops it and starts the rubber band.
        if (BeyondStart(projection, 0.0f) || BeyondEnd(projection, 0.0f) || snapPoints.empty()) {
            targetSnapPoint = -1;
        } else {
            const int d = NearestSnapPoint(projection);
            const int g = NearestSnapPoint(logicalPosition);
            int index = d;
            const float here = Axis(logicalPosition);
            const float at = Axis(snapPoints[static_cast<std::size_t>(d)]);
            // A weak fling whose nearest point is one already reached or passed would be pulled
            // back against its direction, so it goes to the neighbour instead. With points at 0,
            // 100 and 200 on a horizontal track, a release at 110 that projects to 130 goes on to
            // 200. At the last point the clamp keeps the index.
            if (d == g && (sign > 0.0f ? here >= at : here <= at)) {
                index = std::clamp(d + IndexStepFor(sign), 0, GetNumSnapPoints() - 1);
                if (index != d) {
                    const float between = std::fabs(Axis(snapPoints[static_cast<std::size_t>(index)]) - at);
                    // Replaces the release speed so that the duration suits the distance to the
                    // neighbour; 100 units apart gives 40.
                    v = std::sqrt(16.0f * between);
                }
            }
            targetSnapPoint = index;
            target = snapPoints[static_cast<std::size_t>(index)];
        }
        TweenPositionTo(FractionOf(target), std::max(std::fabs(v / acceleration) / 10.0f, 0.25f), EaseType::ExpoOut,
                        false);
        return;
    }
    if (targetSnapPoint == -1 && !snapPoints.empty()) {
        const int s = NearestSnapPoint(logicalPosition);
        const float c = std::fabs(Axis(snapPoints[static_cast<std::size_t>(s)]) - Axis(logicalPosition));
        float h = 0.0f;
        if (snapPoints.size() >= 2) {
            h = std::fabs(Axis(snapPoints[1]) - Axis(snapPoints[0])) * 0.5f;
        }
        // A lone snap point has no spacing to scale by: it is approached in the shortest time.
        const float duration = h > 0.0f ? (0.6f * c + 0.4f * h) / h * SnapDuration : 0.4f * SnapDuration;
        ScrollToSnapPoint(s, duration, true);
    }
}

// An index out of range is ignored. A zero duration jumps there without raising SignalScrollStart,
// yet leaves the target set so that a later Update docks. The organic flag is what SignalScrollEnd
// reports after docking.
void ScrollPanel::ScrollToSnapPoint(int snapPoint, float duration, bool isOrganic) {
    if (snapPoint < 0 || snapPoint >= GetNumSnapPoints()) {
        return;
    }
    targetSnapPoint = snapPoint;
    organic = isOrganic;
    scrollTween.Stop();
    const float fraction = FractionOf(snapPoints[static_cast<std::size_t>(snapPoint)]);
    if (duration == 0.0f) {
        SetPosition(fraction);
        return;
    }
    TweenPositionTo(fraction, duration, EaseType::SineOut, false);
    SignalScrollStart.Raise();
}

// The target is a fraction of the track, as in SetPosition. The tween has its own handle, so
// CancelAutoScroll leaves a fling or snap running.
void ScrollPanel::AutoScroll(float target, float duration, float delay) {
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return Position(); }, [this](float v) { SetPosition(v); }, target)
        .SetEaseType(EaseType::SineInOut)
        .SetDelay(delay)
        .OnComplete([this] { SignalAutoScrollEnd.Raise(); });
    autoScrollTween = TweenManager::Instance().To(duration, std::move(config));
}

void ScrollPanel::CancelAutoScroll() {
    autoScrollTween.Stop();
}

void ScrollPanel::CancelPress() {
    if (isPressed) {
        // Cleared first because Update does nothing while pressed; the release then behaves like a
        // lifted finger, with fling or snap.
        isPressed = false;
        HandleTouchEnd();
    }
}

void ScrollPanel::Update(const TimeInterval& time) {
    if (!isConfigured || IsLocked() || isPressed) {
        return;
    }
    if (isRubberBanding) {
        rubberBandDuration += time.ScaledDelta();
        float t = rubberBandTotalDuration > 0.0f ? rubberBandDuration / rubberBandTotalDuration : 1.0f;
        if (t >= 1.0f) {
            t = 1.0f;
            isRubberBanding = false;
        }
        // The weight of the peak. SINE_PI begins at 0, reaches 1 when (1 - t) squared is 0.5, at
        // about t = 0.29, and falls back to 0, so the swing out is quicker than the return.
        const float f = rubberBandTweenType == TWEEN::SINE_PI ? std::sin((1.0f - t) * (1.0f - t) * Pi)
                                                              : 1.0f - std::sin(t * Pi / 2.0f);
        ApplyLogicalPosition(rubberBandPeak * f + rubberBandTarget * (1.0f - f));
        // Docking waits until the band has ended; its last step falls through to the checks below.
        if (isRubberBanding) {
            return;
        }
    }
    if (targetSnapPoint == -1) {
        const bool pastStart = HasCrossedStartBoundary(0.1f);
        if (pastStart || HasCrossedEndBoundary(0.1f)) {
            scrollTween.Stop();
            const Vector2 target = pastStart ? touchStart : touchEnd;
            const Vector2 outward = pastStart ? directionToStart : directionToEnd;
            // The swing grows with the release speed up to 100 units: 20 gives 50, and 40 or more
            // gives 100. The speed is read before velocities is cleared below.
            const Vector2 peak = target + outward * (100.0f * std::min(std::fabs(ReleaseVelocity()) / 40.0f, 1.0f));
            StartRubberBand(peak, target, 0.5f, TWEEN::SINE_PI);
            velocities.clear();
            if (!snapPoints.empty()) {
                targetSnapPoint = pastStart ? 0 : GetNumSnapPoints() - 1;
            }
        }
        return;
    }
    const Vector2 snap = snapPoints[static_cast<std::size_t>(targetSnapPoint)];
    if (Vector2::Distance(logicalPosition, snap) <= dockingDistance) {
        // The index is kept for the signal, and the target is cleared so that the next frame does
        // not start docking again.
        const int docking = targetSnapPoint;
        targetSnapPoint = -1;
        TweenPositionTo(FractionOf(snap), dockingDuration, EaseType::CubicOut, true);
        SignalDocking.Raise(docking);
    }
}

void ScrollPanel::Release() {
    // Undoes the EnableMultiTouch call made in the constructor.
    DisableMultiTouch();
}

void ScrollPanel::HandleLockChanged() {
    Element::HandleLockChanged();
    if (IsLocked()) {
        // Locking drops the press without going through HandleTouchEnd, so it starts no fling or
        // snap.
        isPressed = false;
    }
}
