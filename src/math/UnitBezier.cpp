/*
 * Turns two control points into polynomial coefficients and inverts the x polynomial, so that
 * Solve can evaluate y at the parameter found.
 */
#include "math/UnitBezier.h"

#include <cmath>

UnitBezier::UnitBezier(float p1x, float p1y, float p2x, float p2y) {
    // Each coefficient needs the ones before it, so the order matters. The three sum to 1, which
    // puts the end of the curve at 1.
    _cx = 3.0f * p1x;
    _bx = 3.0f * (p2x - p1x) - _cx;
    _ax = 1.0f - _cx - _bx;
    _cy = 3.0f * p1y;
    _by = 3.0f * (p2y - p1y) - _cy;
    _ay = 1.0f - _cy - _by;
}

float UnitBezier::SolveCurveX(float x, float epsilon) const {
    float t = x;
    for (int i = 0; i < 8; ++i) {
        float error = SampleCurveX(t) - x;
        if (std::fabs(error) < epsilon) {
            return t;
        }
        float derivative = SampleCurveDerivativeX(t);
        // A nearly flat curve would throw the Newton step far off, so bisection takes over.
        if (std::fabs(derivative) < 1e-6f) {
            break;
        }
        t -= error / derivative;
    }
    if (x < 0.0f) {
        return 0.0f;
    }
    if (x > 1.0f) {
        return 1.0f;
    }
    // Halving relies on x rising with t, as it does when p1x and p2x lie in 0..1.
    float lo = 0.0f;
    float hi = 1.0f;
    t = x;
    // Bounded: once the interval stops shrinking (an epsilon finer than float precision) the best t is kept.
    for (int i = 0; i < 64 && lo < hi; ++i) {
        float value = SampleCurveX(t);
        if (std::fabs(value - x) < epsilon) {
            return t;
        }
        if (value < x) {
            lo = t;
        } else {
            hi = t;
        }
        t = lo + (hi - lo) * 0.5f;
    }
    return t;
}
