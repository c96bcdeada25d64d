/*
 * Computes easing curves as pure functions; t is not clamped. The in-out forms use one formula per
 * half, and the halves meet at 0.5.
 */
#include "framework/KQEase.h"

#include <cmath>

float KQEase::QuadInOut(float t) {
    if (t < 0.5f) {
        return 2.0f * t * t;
    }
    float u = 2.0f * (t - 0.5f);
    return 0.5f - 0.5f * u * (u - 2.0f);
}

// Starts at 2^-10, about 0.001, rather than exactly 0; ExpoOut likewise ends at about 0.999.
float KQEase::ExpoIn(float t) {
    return std::exp2(10.0f * (t - 1.0f));
}

float KQEase::ExpoOut(float t) {
    return 1.0f - std::exp2(-10.0f * t);
}

float KQEase::ExpoInOut(float t) {
    if (t < 0.5f) {
        return 0.5f * std::exp2(10.0f * (2.0f * t - 1.0f));
    }
    return 0.5f + 0.5f * (1.0f - std::exp2(-20.0f * (t - 0.5f)));
}

// Overshoots before settling: t = 0.5 with b = 1.7 gives 1.0875.
float KQEase::BackOut(float t, float b) {
    float u = t - 1.0f;
    return u * u * ((b + 1.0f) * u + b) + 1.0f;
}

float KQEase::BackInOut(float t, float b) {
    if (t < 0.5f) {
        float u = 2.0f * t;
        return 0.5f * u * u * ((b + 1.0f) * u - b);
    }
    float u = 2.0f * (t - 0.5f) - 1.0f;
    return 0.5f * (u * u * ((b + 1.0f) * u + b) + 1.0f) + 0.5f;
}

float KQEase::SinInOut(float t) {
    return -0.5f * (std::cos(3.1415927f * t) - 1.0f);
}
