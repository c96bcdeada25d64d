/*
 * Builds a flight's sampled curve once in the constructor, then turns elapsed time into position,
 * rotation, scale and fade, one Update a frame. The constructor moves the path's ends onto the
 * requested points, measures the curve and derives the timings from its length where none is
 * given. Update first uses up the delay, then maps time to an eased share of the curve length,
 * which PointAtDistance turns into a point.
 */
#include "cityview/Transition.h"

#include "base/Debug.h"
#include "engine/Easing.h"
#include "framework/FPath.h"
#include "math/Spline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Transition::Transition(const FPath& path, bool isReversed, Vector2 start, Vector2 end, float fadeOffsetFraction,
                       float fadeDurationFraction, float givenDuration, float rotationDurationScale,
                       bool isQuarticScale)
    : reverse(isReversed), quarticScale(isQuarticScale) {
    const int count = path.Count();
    Veldra::Debug::Assert(count > 3, "Transition: a flight's path needs more than 3 points, not {0}", count);

    Spline spline(Spline::Type::Casteljau, false);
    for (int i = 0; i < count; ++i) {
        spline.AddControlPoint(path.Points()[static_cast<std::size_t>(reverse ? count - 1 - i : i)]);
    }
    // Pads an empty or one-point path to two points, so that indices 1 and last - 1 below exist.
    if (count == 0) {
        spline.AddControlPoint(start);
        spline.AddControlPoint(end);
    } else if (count == 1) {
        spline.AddControlPoint(spline.GetControlPoint(0));
    }
    // The neighbours of the ends move with them first, so that on a two-point path the ends are set last and the
    // curve is the straight line from start to end.
    const int last = spline.ControlPointCount() - 1;
    // Both offsets are measured before any point moves. On a three-point path the middle point
    // neighbours both ends and takes both offsets.
    const Vector2 startOffset = start - spline.GetControlPoint(0);
    const Vector2 endOffset = end - spline.GetControlPoint(last);
    spline.SetControlPoint(1, spline.GetControlPoint(1) + startOffset);
    spline.SetControlPoint(last - 1, spline.GetControlPoint(last - 1) + endOffset);
    spline.SetControlPoint(0, start);
    spline.SetControlPoint(last, end);

    curve.reserve(CurveResolution - 1);
    curveStart = start;
    Vector2 previous = start;
    for (int i = 1; i < CurveResolution; ++i) {
        // The last sample is `end` itself, so rounding in the spline cannot leave the flight
        // beside its target.
        const Vector2 sample = i == CurveResolution - 1
                                   ? end
                                   : spline.GetPointAt(static_cast<float>(i) / static_cast<float>(CurveResolution - 1));
        // Zero-length steps add nothing to the walk and are no segment.
        if (sample.x != previous.x || sample.y != previous.y) {
            curve.emplace_back(previous, sample);
            curveLength += curve.back().Length();
            previous = sample;
        }
    }
    curveEnd = previous;

    position = start;
    fadeDuration = fadeDurationFraction;
    if (fadeDuration > 0.0f) {
        fadeOffset = fadeOffsetFraction;
        fade = reverse ? 1.0f : 0.0f;
    }
    // A duration that is not a finite positive number of seconds would never end: it comes from the length.
    duration = givenDuration > 0.0f && std::isfinite(givenDuration)
                   ? givenDuration
                   : std::min(MaxDurationTime, curveLength / DerivedSpeed);
    rotationDuration = duration * rotationDurationScale;
    scaleDuration = duration * ScaleDurationFactor;
}

Vector2 Transition::PointAtDistance(float distance) const {
    float left = distance;
    // Uses up the distance segment by segment; a remainder left by rounding after the last one
    // gives the curve's end.
    for (const LineSegment& segment : curve) {
        const float length = segment.Length();
        if (left <= length) {
            return segment.GetPosition(std::max(left, 0.0f));
        }
        left -= length;
    }
    return curveEnd;
}

void Transition::Update(float dt) {
    if (delay > 0.0f) {
        delay -= dt;
        // The frame that ends the delay passes its surplus on to the flight: 0.01 s left and a
        // 0.03 s frame start it at 0.02 s.
        if (delay >= 0.0f) {
            rotation = rotationStart;
            scale = scaleStart;
            return;
        }
        time = -delay;
        delay = 0.0f;
    } else {
        time += dt;
    }

    // Returning here also keeps a flight of zero duration away from the divisions below.
    if (time >= duration) {
        position = curveEnd;
        rotation = rotationEnd;
        scale = scaleEnd;
        return;
    }

    // Halfway through the time, sin is 0.707 and p about 0.66.
    const float p = std::pow(std::sin(time / duration * std::numbers::pi_v<float> * 0.5f), 1.2f);
    const float e = Easing::SineInOut(p);
    position = PointAtDistance(e * curveLength);
    rotation = p >= 1.0f ? rotationEnd : rotationStart + e * (rotationEnd - rotationStart);

    float q;
    if (syncScale) {
        q = p;
    } else {
        // With a duration of 2 s and a scale duration of 1.32 s, scaling starts at 0.25 x 0.68 =
        // 0.17 s and ends at 1.49 s. A scale duration of 0 makes it a jump at a quarter of the
        // flight.
        const float scaleStartTime = 0.25f * (duration - scaleDuration);
        q = scaleDuration > 0.0f ? (time - scaleStartTime) / scaleDuration : (time >= scaleStartTime ? 1.0f : 0.0f);
    }
    if (q <= 0.0f) {
        scale = scaleStart;
    } else if (q >= 1.0f) {
        scale = scaleEnd;
    } else {
        const float f = quarticScale ? q * q * q * q : Easing::SineInOut(q);
        scale = scaleStart + f * (scaleEnd - scaleStart);
    }

    if (fadeDuration > 0.0f) {
        const float c = Easing::SineIn(std::clamp((time / duration - fadeOffset) / fadeDuration, 0.0f, 1.0f));
        fade = reverse ? 1.0f - c : c;
    }
}
