#pragma once
// The engine's scalar helpers and its two tolerances: Approximately for floats and PointsEqual for points.
// Everything that needs "approximately equal" uses one of these so that the tolerance is written down once.

#include "engine/Vector2.h"

#include <algorithm>
#include <cmath>

struct Mathf {
    // The smallest positive (subnormal) float.
    static constexpr float Epsilon = 1.40129846e-45f;
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.2957802f;
    // Squared distance below which two points are the same point.
    static constexpr float PointEqualitySquaredDistance = 9.99999944e-11f;

    // |a - b| < max(1e-6 x max(|a|, |b|), 8 x Epsilon): relative for large values; against 0 only an exact
    // (or subnormal) zero passes.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    static bool PointsEqual(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < PointEqualitySquaredDistance; }

    // 0 for x < 0 (and NaN), else min(x, 1).
    static constexpr float Clamp01(float x) { return !(x >= 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x); }
    static constexpr float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr float Sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }
};
