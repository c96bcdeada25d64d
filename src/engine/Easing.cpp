/*
 * Computes the easing curves and selects one by enum value. Evaluate clamps the time, gets the
 * curve's pointer from Function and calls it. A curve called directly, or through the pointer,
 * gets its time unclamped: the Expo and Elastic forms hold at the ends they guard and the Circ
 * forms keep their roots real, but the polynomial ones simply run on past 0 and 1. The functions
 * are pure and share only the constants below.
 */
#include "engine/Easing.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265f;
constexpr float BackAmount = 1.70158f;
// About 2.595. The larger value keeps the overshoot near 10 % although each half of the InOut
// curve is scaled by 0.5.
constexpr float BackInOutAmount = BackAmount * 1.525f;
constexpr float ElasticPeriod = 0.3f;
constexpr float ElasticInOutPeriod = 0.45f;

float Clamp01(float t) {
    // The negated comparison also sends NaN to 0, since every comparison with NaN is false.
    return !(t >= 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
}

} // namespace

float Easing::QuadIn(float t) {
    return t * t;
}
float Easing::QuadOut(float t) {
    // 1 - (1 - t)^2 multiplied out: t = 0.5 gives 0.75.
    return -t * (t - 2.0f);
}
float Easing::QuadInOut(float t) {
    return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
}

float Easing::CubicIn(float t) {
    return t * t * t;
}
float Easing::CubicOut(float t) {
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float Easing::CubicInOut(float t) {
    if (t < 0.5f) {
        return 4.0f * t * t * t;
    }
    // u runs from -1 to 0 over the second half: t = 0.75 gives u = -0.5 and a result of 0.9375.
    float u = 2.0f * t - 2.0f;
    return 0.5f * u * u * u + 1.0f;
}

float Easing::SineIn(float t) {
    return 1.0f - std::cos(t * Pi * 0.5f);
}
float Easing::SineOut(float t) {
    return std::sin(t * Pi * 0.5f);
}
float Easing::SineInOut(float t) {
    return -0.5f * (std::cos(Pi * t) - 1.0f);
}

float Easing::ExpoIn(float t) {
    // The power alone would start at 2^-10, about 0.001, so the start is set to 0 explicitly; at t
    // = 1 it is exactly 1 unaided.
    return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
}
float Easing::ExpoOut(float t) {
    // Here the end needs pinning, as the formula only reaches 1 - 2^-10 at t = 1.
    return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}
float Easing::ExpoInOut(float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
}

float Easing::CircIn(float t) {
    // fmax keeps the root's argument from going negative when t is past 1, which would give NaN. t
    // = 0.6 gives 1 - 0.8 = 0.2.
    return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
}
float Easing::CircOut(float t) {
    float u = t - 1.0f;
    return std::sqrt(std::fmax(0.0f, 1.0f - u * u));
}
float Easing::CircInOut(float t) {
    if (t < 0.5f) {
        return 0.5f * (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * t * t)));
    }
    float u = 2.0f * t - 2.0f;
    return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - u * u)) + 1.0f);
}

float Easing::BackIn(float t) {
    // The bracket is negative until t = s / (s + 1), about 0.63, so the curve dips below 0 first:
    // t = 0.5 gives about -0.088.
    return t * t * ((BackAmount + 1.0f) * t - BackAmount);
}
float Easing::BackOut(float t) {
    float u = t - 1.0f;
    return u * u * ((BackAmount + 1.0f) * u + BackAmount) + 1.0f;
}
float Easing::BackInOut(float t) {
    constexpr float s = BackInOutAmount;
    if (t < 0.5f) {
        float u = 2.0f * t;
        return 0.5f * u * u * ((s + 1.0f) * u - s);
    }
    float u = 2.0f * t - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float Easing::ElasticIn(float t) {
    // The sine formula misses 0 slightly at t = 0, so both ends are returned exactly; Clamp01
    // yields 0 or 1 here.
    if (t <= 0.0f || t >= 1.0f) {
        return Clamp01(t);
    }
    constexpr float p = ElasticPeriod;
    float u = t - 1.0f;
    // The quarter-period shift p / 4 puts the sine at -1 when u = 0, so the curve arrives at 1.
    return -std::exp2(10.0f * u) * std::sin((u - p / 4.0f) * 2.0f * Pi / p);
}
float Easing::ElasticOut(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return Clamp01(t);
    }
    constexpr float p = ElasticPeriod;
    // Swings past the target before settling: at t = 0.15 the sine is 1 and the result is 1 +
    // 2^-1.5, about 1.35.
    return std::exp2(-10.0f * t) * std::sin((t - p / 4.0f) * 2.0f * Pi / p) + 1.0f;
}
float Easing::ElasticInOut(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return Clamp01(t);
    }
    constexpr float p = ElasticInOutPeriod;
    // Stretches t to -1..1 so that the swing grows up to the middle and fades after it. At u = 0
    // the wave is -1 and both branches give 0.5, so the halves join.
    float u = 2.0f * t - 1.0f;
    float wave = std::sin((u - p / 4.0f) * 2.0f * Pi / p);
    if (u < 0.0f) {
        return -0.5f * std::exp2(10.0f * u) * wave;
    }
    return 0.5f * std::exp2(-10.0f * u) * wave + 1.0f;
}

EaseFunction Easing::Function(EaseType type) {
    switch (type) {
    case EaseType::Linear:
        return &Linear;
    case EaseType::QuadIn:
        return &QuadIn;
    case EaseType::QuadOut:
        return &QuadOut;
    case EaseType::QuadInOut:
        return &QuadInOut;
    case EaseType::CubicIn:
        return &CubicIn;
    case EaseType::CubicOut:
        return &CubicOut;
    case EaseType::CubicInOut:
        return &CubicInOut;
    case EaseType::SineIn:
        return &SineIn;
    case EaseType::SineOut:
        return &SineOut;
    case EaseType::SineInOut:
        return &SineInOut;
    case EaseType::ExpoIn:
        return &ExpoIn;
    case EaseType::ExpoOut:
        return &ExpoOut;
    case EaseType::ExpoInOut:
        return &ExpoInOut;
    case EaseType::CircIn:
        return &CircIn;
    case EaseType::CircOut:
        return &CircOut;
    case EaseType::CircInOut:
        return &CircInOut;
    case EaseType::BackIn:
        return &BackIn;
    case EaseType::BackOut:
        return &BackOut;
    case EaseType::BackInOut:
        return &BackInOut;
    case EaseType::ElasticIn:
        return &ElasticIn;
    case EaseType::ElasticOut:
        return &ElasticOut;
    case EaseType::ElasticInOut:
        return &ElasticInOut;
    }
    // Reached only by a value outside the enum, such as a cast integer; the result is therefore
    // never null.
    return &Linear;
}

float Easing::Evaluate(EaseType type, float t) {
    // Only the time is clamped, not the result: Back and Elastic curves still return values
    // outside 0..1.
    return Function(type)(Clamp01(t));
}
