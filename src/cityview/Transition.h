#pragma once
// One camera flight along a drawn path: the front end's moves between its screens and into and out of games,
// and the pause screen's swing out of the city and back.
//
// The path's control points make one Bezier curve (de Casteljau), bent at both ends so that it starts exactly at
// `start` and ends exactly at `end`: the first control point goes to `start` and the second moves with it, the
// last goes to `end` and the second-last with it (a two-point path is then the straight line between them). The
// curve is sampled once, at construction, into CurveResolution points; the flight walks it by arc length.
//
// Over time, after a Delay (0.25 s unless the starter sets it) in which rotation and scale hold their start:
//   p = sin(t / Duration x pi/2)^1.2, e = SineInOut(p)
//   position: the point e x length along the curve; rotation: start + e x (end - start)
//   scale: phase (t - 0.25 (Duration - ScaleDuration)) / ScaleDuration (or p with SyncScale), eased SineInOut
//          (QuartIn with a quartic scale); so by default it moves between 8.5 % and 74.5 % of the flight
//   fade (only with a fade duration): SineIn of (t / Duration - fadeOffset) / fadeDuration, from 0 up, or from
//          1 down on a reversed flight; it keeps its last value at the end
// A flight of no given duration (0 or less) lasts its curve's length / 900 s, at most MaxDurationTime. Flights
// run on real time: they ignore the game's pause and speed.
//
// The starter sets RotationStart/End and ScaleStart/End after construction and may overwrite the delay and the
// durations (the pause screen does). The curve is copied; the path need not outlive the flight.

#include "engine/Vector2.h"
#include "math/LineSegment.h"

#include <vector>

class FPath;

class Transition {
public:
    static constexpr float MaxDurationTime = 2.6f;
    static constexpr int CurveResolution = 128;
    // Curve units flown per second when the duration comes from the length.
    static constexpr float DerivedSpeed = 900.0f;
    static constexpr float DefaultDelay = 0.25f;
    static constexpr float ScaleDurationFactor = 0.66f;

    // `curve` needs more than three points to be the smooth path content draws (fewer is asserted and still
    // flown). A fade duration above 0 turns the fade on; `duration` above 0 is the flight time.
    Transition(const FPath& curve, bool reverse, Vector2 start, Vector2 end, float fadeOffset, float fadeDuration,
               float duration, float rotationDurationScale, bool quarticScale);

    // One frame of `unsyncedDeltaTime` seconds of real time.
    void Update(float unsyncedDeltaTime);
    // The same with the frame's time step (anything with UnsyncedDelta(), as the simulation's TimeInterval).
    template <class TimeStep> void Update(const TimeStep& step) { Update(static_cast<float>(step.UnsyncedDelta())); }

    bool IsComplete() const { return time >= duration; }

    Vector2 Position() const { return position; }
    float Rotation() const { return rotation; } // degrees
    float Scale() const { return scale; }
    float Fade() const { return fade; }

    float RotationStart() const { return rotationStart; }
    void SetRotationStart(float value) { rotationStart = value; }
    float RotationEnd() const { return rotationEnd; }
    void SetRotationEnd(float value) { rotationEnd = value; }
    float ScaleStart() const { return scaleStart; }
    void SetScaleStart(float value) { scaleStart = value; }
    float ScaleEnd() const { return scaleEnd; }
    void SetScaleEnd(float value) { scaleEnd = value; }
    // Scale follows the position's progress p instead of its own phase.
    bool SyncScale() const { return syncScale; }
    void SetSyncScale(bool value) { syncScale = value; }

    float Delay() const { return delay; }
    void SetDelay(float value) { delay = value; }
    float Duration() const { return duration; }
    void SetDuration(float value) { duration = value; }
    // Kept for the starter; the rotation follows the position's progress.
    float RotationDuration() const { return rotationDuration; }
    void SetRotationDuration(float value) { rotationDuration = value; }
    float ScaleDuration() const { return scaleDuration; }
    void SetScaleDuration(float value) { scaleDuration = value; }

    // Seconds flown since the delay ended.
    float Time() const { return time; }
    bool IsReversed() const { return reverse; }
    float CurveLength() const { return curveLength; }
    // The sampled curve without its zero-length steps; its first start is `start`, its last end `end`.
    const std::vector<LineSegment>& Curve() const { return curve; }
    Vector2 CurveEnd() const { return curveEnd; }
    // The point `distance` along the sampled curve (clamped to its ends).
    Vector2 PointAtDistance(float distance) const;

private:
    std::vector<LineSegment> curve;
    Vector2 curveStart;
    Vector2 curveEnd;
    float curveLength = 0.0f;

    float rotationStart = 0.0f;
    float rotationEnd = 0.0f;
    float scaleStart = 1.0f;
    float scaleEnd = 1.0f;
    bool syncScale = false;

    Vector2 position;
    float rotation = 0.0f;
    float scale = 1.0f;
    float fade = 1.0f;

    float delay = DefaultDelay;
    float duration = 0.0f;
    float rotationDuration = 0.0f;
    float scaleDuration = 0.0f;
    float fadeDuration = 0.0f;
    float fadeOffset = 0.0f;
    float time = 0.0f;
    bool reverse = false;
    bool quarticScale = false;
};
