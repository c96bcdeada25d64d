#pragma once
// A cubic Bezier timing curve from (0, 0) to (1, 1) with control points (p1x, p1y) and (p2x, p2y): given an
// x (time fraction) it solves for the curve parameter and returns y (progress).

class UnitBezier {
public:
    UnitBezier(float p1x, float p1y, float p2x, float p2y);

    float SampleCurveX(float t) const { return ((_ax * t + _bx) * t + _cx) * t; }
    float SampleCurveY(float t) const { return ((_ay * t + _by) * t + _cy) * t; }
    float SampleCurveDerivativeX(float t) const { return (3.0f * _ax * t + 2.0f * _bx) * t + _cx; }
    // The parameter t whose x is within `epsilon` of x: Newton's method, then bisection over 0..1.
    float SolveCurveX(float x, float epsilon) const;
    float Solve(float x, float epsilon) const { return SampleCurveY(SolveCurveX(x, epsilon)); }

    // The precision suited to an animation of `duration` seconds.
    static float SolveEpsilon(float duration) { return 1.0f / (200.0f * duration); }

private:
    float _cx;
    float _bx;
    float _ax;
    float _cy;
    float _by;
    float _ay;
};
