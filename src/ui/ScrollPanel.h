#pragma once
// Turns one finger's drag into a scroll position along one straight axis, with flick inertia, snap points,
// rubber-band overscroll at both ends and a last short "docking" onto a snap point. It draws nothing: its owner
// listens to SignalPosition and moves its own content.
//
// Two parallel tracks: the touch track (touchStart to touchEnd, in the stage coordinates touches arrive in),
// where the scroll state lives, and the local track (localStart to localEnd, the owner's coordinates), onto
// which reported positions are mapped by their fraction along the axis. A horizontal track runs left to right
// and a vertical one top to bottom; every boundary test assumes it. A track of zero length leaves the panel
// inert. The owner calls Update once per frame; touches come from the touch manager while the panel is on a
// stage (only the first touch of a frame is looked at).

#include "engine/Easing.h"
#include "engine/Rect.h"
#include "engine/Signal.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FTouch.h"
#include "ui/Element.h"

#include <vector>

class TimeInterval;

class ScrollPanel : public Element, public FMultiTouchableInterface {
public:
    enum class Direction : int { HORIZONTAL = 0, VERTICAL = 1 };
    // The rubber band's curve: SINE_PI goes from the target out to the peak and back, SINE_HALF_PI from the
    // peak to the target.
    enum class TWEEN : int { SINE_PI = 0, SINE_HALF_PI = 1 };

    static constexpr int MAX_NUM_VELOCITIES = 5;
    static constexpr float Threshold = 15.0f;       // touch units of drag above which listeners hear "over"
    static constexpr float acceleration = -8.0f;    // the deceleration a flick is projected with
    static constexpr float dockingDistance = 40.0f; // touch units from the target snap point
    static constexpr float dockingDuration = 0.15f; // seconds
    static constexpr float SnapDuration = 0.6f;     // seconds, half way between two snap points

    ScrollPanel(Vector2 localStart, Vector2 localEnd);
    ~ScrollPanel() override;

    void SetTouchCoordinates(Vector2 start, Vector2 end);
    void SetLocalCoordinates(Vector2 start, Vector2 end);
    // The all-zero rectangle lets a touch begin anywhere.
    void SetTouchableArea(const Rect& rect) { touchableArea = rect; }
    // Only the count matters: n points spread evenly from the start to the end of the current touch track (a
    // lone point lies at the start).
    void SetSnapPoints(const std::vector<float>& points) { SetNumSnapPoints(static_cast<int>(points.size())); }
    void SetNumSnapPoints(int count);
    int GetNumSnapPoints() const { return static_cast<int>(snapPoints.size()); }
    Vector2 SnapPoint(int index) const { return snapPoints[static_cast<std::size_t>(index)]; }

    // Back at the start, without a signal.
    void Reset();
    // Jumps to the touch point of a local position, without a signal.
    void SetLocalPosition(Vector2 local);
    Vector2 LocalToTouch(Vector2 local) const;
    Vector2 TouchToLocal(Vector2 touch) const;
    float LocalScrollPercentage(Vector2 local) const;

    // The fraction along the touch track; setting it moves through the overscroll rule and raises
    // SignalPosition.
    float Position() const;
    void SetPosition(float value);

    void ScrollToSnapPoint(int snapPoint, float duration, bool isOrganic);
    void AutoScroll(float target, float duration, float delay);
    void CancelAutoScroll();
    void CancelPress();
    void Update(const TimeInterval& time);

    bool IsPressed() const { return isPressed; }
    bool IsConfigured() const { return isConfigured; }
    bool IsRubberBanding() const { return isRubberBanding; }
    int TargetSnapPoint() const { return targetSnapPoint; }
    bool IsStopped() const { return ReleaseVelocity() == 0.0f && !isRubberBanding; }
    // A snap, docking or automatic scroll still moves the position.
    bool IsTweening() const { return scrollTween.IsRunning() || autoScrollTween.IsRunning(); }
    bool InputBlocked() const { return inputBlocked; }
    void SetInputBlocked(bool value) { inputBlocked = value; }
    int IgnoreInputOnFrame() const { return ignoreInputOnFrame; }
    void SetIgnoreInputOnFrame(int frame) { ignoreInputOnFrame = frame; }
    Vector2 LogicalPosition() const { return logicalPosition; }
    void SetLogicalPosition(Vector2 value) { logicalPosition = value; }
    Vector2 VisualPosition() const { return visualPosition; }
    void SetVisualPosition(Vector2 value) { visualPosition = value; }
    Direction GetDirection() const { return direction; }
    bool HasCrossedStartBoundary(float margin) const;
    bool HasCrossedEndBoundary(float margin) const;
    // Touch units per touch update along the axis coordinate (positive: increasing x or y); 0 without samples.
    float ReleaseVelocity() const;

    virtual void HandleMultiTouch(const std::vector<FTouch>& touches) override;
    // Stops touch delivery.
    virtual void Release();
    void HandleLockChanged() override;

    // Visual position on the local track, its scroll percentage, and whether the last drag passed Threshold.
    Signal<Vector2, float, bool> SignalPosition;
    Signal<int> SignalDocking;
    Signal<> SignalScrollStart;
    Signal<bool> SignalScrollEnd; // organic
    Signal<> SignalAutoScrollEnd;

private:
    float Axis(Vector2 v) const { return direction == Direction::HORIZONTAL ? v.x : v.y; }
    Vector2 AxisUnit() const { return direction == Direction::HORIZONTAL ? Vector2(1.0f, 0.0f) : Vector2(0.0f, 1.0f); }
    // Along the track from start to end, whatever the axis's orientation.
    float Along(Vector2 v) const { return direction == Direction::HORIZONTAL ? v.x : -v.y; }
    bool BeyondStart(Vector2 p, float margin) const { return Along(p) < Along(touchStart) - margin; }
    bool BeyondEnd(Vector2 p, float margin) const { return Along(p) > Along(touchEnd) + margin; }
    float FractionOf(Vector2 touch) const;
    // Index steps of increasing axis coordinate: +1 for a horizontal track, -1 for a vertical one.
    int IndexStepFor(float axisSign) const;
    int NearestSnapPoint(Vector2 p) const;
    void ApplyLogicalPosition(Vector2 value);
    void HandleTouchEnd();
    void StartRubberBand(Vector2 peak, Vector2 target, float duration, TWEEN curve);
    void StopScrollTween() { scrollTween.Stop(); }
    void TweenPositionTo(float fraction, float duration, EaseType ease, bool isDocking);

    bool organic = true;
    Direction direction = Direction::HORIZONTAL;
    Vector2 localStart;
    Vector2 localEnd;
    Vector2 touchStart;
    Vector2 touchEnd;
    Rect touchableArea;
    Vector2 logicalPosition;
    Vector2 visualPosition;
    Vector2 directionToStart;
    Vector2 directionToEnd;
    bool inputBlocked = false;
    bool isPressed = false;
    Vector2 touchOrigin;
    Vector2 touchPosition;
    std::vector<float> velocities;
    Vector2 movementSinceTouchBegan;
    bool isConfigured = false;
    bool isRubberBanding = false;
    Vector2 rubberBandPeak;
    Vector2 rubberBandTarget;
    float rubberBandDuration = 0.0f;
    float rubberBandTotalDuration = 0.0f;
    TWEEN rubberBandTweenType = TWEEN::SINE_PI;
    TweenHandle scrollTween;
    int targetSnapPoint = -1;
    TweenHandle autoScrollTween;
    int ignoreInputOnFrame = -1;
    std::vector<Vector2> snapPoints;
    bool scrollStarted = false;
};
