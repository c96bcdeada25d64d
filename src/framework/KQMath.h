#pragma once
// Angle arithmetic and wrapping of the framework, in single precision. Angles in degrees unless named radians.

#include "engine/Vector2.h"

class KQMath {
public:
    static constexpr float RTOD = 57.2957763671875f;
    static constexpr float DTOR = 0.017453292f;
    static constexpr float DOUBLE_PI = 6.2831855f;
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float PI = 3.1415927f;
    static constexpr float INVERSE_PI = 0.31830987f;
    static constexpr float INVERSE_DOUBLE_PI = 0.15915494f;

    // The signed shortest turn from start to end, in [-180, 180): a difference of exactly +180 gives -180
    // and of -180 gives +180.
    static float GetDegreeDelta(float startAngle, float endAngle);
    static float GetRadianDelta(float startAngle, float endAngle);
    // The two points coincide (squared distance approximately 0).
    static bool Approximately(Vector2 lhs, Vector2 rhs);
    // Into [0, range) for any input. A zero range gives 0 (and an assertion).
    static int Wrap(int input, int range);
    static float Wrap(float input, float range);
    // Rises 0 to 1 over the first half of each range and falls back to 0 over the second.
    static float PingPong(float input, float range);
};
