#pragma once
// The framework's own easing formulas on t in 0..1 ("back" amount 1.7 unless given). They differ slightly from
// the tween engine's standard curves (engine/Easing.h), which the tweens use.

class KQEase {
public:
    static constexpr float DefaultBackAmount = 1.7f;

    static float QuadIn(float t) { return t * t; }
    static float QuadOut(float t) { return -t * (t - 2.0f); }
    static float QuadInOut(float t);
    static float ExpoIn(float t);
    static float ExpoOut(float t);
    static float ExpoInOut(float t);
    static float BackIn(float t, float b = DefaultBackAmount) { return t * t * ((b + 1.0f) * t - b); }
    static float BackOut(float t, float b = DefaultBackAmount);
    static float BackInOut(float t, float b = DefaultBackAmount);
    static float SinInOut(float t);
};
