/*
 * Converts between RGB and HSL and unpacks hexadecimal colours, without any shared state. Going
 * from HSL, the largest and smallest components are found first, and the hue's sextant then
 * decides which channel gets which value. Going back, the largest channel picks the third of the
 * hue circle.
 */
#include "framework/KQColor.h"

#include "engine/Mathf.h"

#include <algorithm>
#include <cmath>

Color KQColor::ColorFromHSL(float hue, float sat, float lum, float alpha) {
    float h = hue - std::floor(hue);
    if (!(h < 1.0f)) {
        h = 0.0f; // rounding of a tiny negative hue, or NaN
    }
    // v is the largest component and m, below, the smallest. For hue 0.25, saturation 1, luminance
    // 0.5: v = 1, m = 0, sextant 1, f = 0.5, giving (0.5, 1, 0).
    float v = lum <= 0.5f ? lum * (1.0f + sat) : lum + sat - lum * sat;
    // Also keeps the division by v below away from zero.
    if (v <= 0.0f) {
        return {lum, lum, lum, alpha};
    }
    float m = 2.0f * lum - v;
    float h6 = h * 6.0f;
    int sextant = std::min(5, static_cast<int>(h6));
    float f = h6 - static_cast<float>(sextant);
    float vsf = v * ((v - m) / v) * f;
    float mid1 = m + vsf;
    float mid2 = v - vsf;
    switch (sextant) {
    case 0:
        return {v, mid1, m, alpha};
    case 1:
        return {mid2, v, m, alpha};
    case 2:
        return {m, v, mid1, alpha};
    case 3:
        return {m, mid2, v, alpha};
    case 4:
        return {mid1, m, v, alpha};
    default:
        return {v, m, mid2, alpha};
    }
}

KQColorHSL KQColor::HSLFromColor(const Color& rgb) {
    float lo = std::min({rgb.r, rgb.g, rgb.b});
    float hi = std::max({rgb.r, rgb.g, rgb.b});
    KQColorHSL out;
    out.l = (lo + hi) * 0.5f;
    float d = hi - lo;
    // Nearly equal channels count as grey: hue and saturation stay 0, and nothing is divided by a
    // tiny d.
    if (d <= 0.0001f) {
        return out;
    }
    out.s = out.l < 0.5f ? d / (hi + lo) : d / (2.0f - hi - lo);
    // For (1, 0.5, 0), dg is about 0.583 and db 0.667, so the hue is 0.083, a twelfth of the
    // circle.
    float dr = ((hi - rgb.r) / 6.0f + d / 2.0f) / d;
    float dg = ((hi - rgb.g) / 6.0f + d / 2.0f) / d;
    float db = ((hi - rgb.b) / 6.0f + d / 2.0f) / d;
    if (Mathf::Approximately(rgb.r, hi)) {
        out.h = db - dg;
    } else if (Mathf::Approximately(rgb.g, hi)) {
        out.h = 1.0f / 3.0f + dr - db;
    } else if (Mathf::Approximately(rgb.b, hi)) {
        out.h = 2.0f / 3.0f + dg - dr;
    }
    // Red with more blue than green gives a negative hue, brought back into 0..1 here.
    if (out.h < 0.0f) {
        out.h += 1.0f;
    } else if (out.h > 1.0f) {
        out.h -= 1.0f;
    }
    return out;
}

// Bits above the lowest 24 are masked away.
Color KQColor::GetColorFromHex(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 255u) / 255.0f, static_cast<float>((hex >> 8) & 255u) / 255.0f,
            static_cast<float>(hex & 255u) / 255.0f, 1.0f};
}
