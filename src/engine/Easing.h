#pragma once
// Easing curves for tweens: Robert Penner's standard equations on a normalised time t in 0..1, each giving
// 0 at t = 0 and 1 at t = 1. "In" accelerates from rest, "Out" decelerates to rest, "InOut" does both, the
// halves meeting at (0.5, 0.5).
//
//   Quad    t^2                                   Cubic   t^3
//   Sine    1 - cos(t pi/2)                       Expo    2^(10 (t - 1))        (exactly 0 at t = 0)
//   Circ    1 - sqrt(1 - t^2)
//   Back    t^2 ((s + 1) t - s), s = 1.70158: overshoots by 10 % (InOut uses s x 1.525)
//   Elastic -2^(10 (t - 1)) sin((t - 1 - p/4) 2 pi / p), p = 0.3 (InOut: p = 0.45), amplitude 1
//
// The Out form of each is 1 - In(1 - t); InOut is In(2t) / 2 for t < 0.5 and 1 - In(2 - 2t) / 2 after.

#include "engine/EnumTable.h"

enum class EaseType : int {
    Linear = 0,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
};

template <> struct EnumInfo<EaseType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<EaseType> entries[] = {
        {EaseType::Linear, "Linear"},         {EaseType::QuadIn, "QuadIn"},
        {EaseType::QuadOut, "QuadOut"},       {EaseType::QuadInOut, "QuadInOut"},
        {EaseType::CubicIn, "CubicIn"},       {EaseType::CubicOut, "CubicOut"},
        {EaseType::CubicInOut, "CubicInOut"}, {EaseType::SineIn, "SineIn"},
        {EaseType::SineOut, "SineOut"},       {EaseType::SineInOut, "SineInOut"},
        {EaseType::ExpoIn, "ExpoIn"},         {EaseType::ExpoOut, "ExpoOut"},
        {EaseType::ExpoInOut, "ExpoInOut"},   {EaseType::CircIn, "CircIn"},
        {EaseType::CircOut, "CircOut"},       {EaseType::CircInOut, "CircInOut"},
        {EaseType::BackIn, "BackIn"},         {EaseType::BackOut, "BackOut"},
        {EaseType::BackInOut, "BackInOut"},   {EaseType::ElasticIn, "ElasticIn"},
        {EaseType::ElasticOut, "ElasticOut"}, {EaseType::ElasticInOut, "ElasticInOut"},
    };
};

// A custom curve: normalised time in, progress out.
using EaseFunction = float (*)(float);

class Easing {
public:
    // The curve of `type` at t (t is clamped to 0..1).
    static float Evaluate(EaseType type, float t);
    static EaseFunction Function(EaseType type);

    static float Linear(float t) { return t; }
    static float QuadIn(float t);
    static float QuadOut(float t);
    static float QuadInOut(float t);
    static float CubicIn(float t);
    static float CubicOut(float t);
    static float CubicInOut(float t);
    static float SineIn(float t);
    static float SineOut(float t);
    static float SineInOut(float t);
    static float ExpoIn(float t);
    static float ExpoOut(float t);
    static float ExpoInOut(float t);
    static float CircIn(float t);
    static float CircOut(float t);
    static float CircInOut(float t);
    static float BackIn(float t);
    static float BackOut(float t);
    static float BackInOut(float t);
    static float ElasticIn(float t);
    static float ElasticOut(float t);
    static float ElasticInOut(float t);
};
