/*
 * Converts colours between RGB and hue, saturation and luminance, passing alpha through unchanged.
 */
#include "framework/HSLColor.h"

#include <algorithm>
#include <cmath>

namespace {

float WrapDegrees(float hue) {
    float w = std::fmod(hue, 360.0f);
    if (w < 0.0f) {
        w += 360.0f;
    }
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    return w >= 360.0f ? 0.0f : w;
}

} // namespace

HSLColor HSLColor::FromRGBA(const Color& c) {
    float lo = std::min({c.r, c.g, c.b});
    float hi = std::max({c.r, c.g, c.b});
    HSLColor out(0.0f, 0.0f, (lo + hi) * 0.5f, c.a);
    // Greys keep hue and saturation 0; going on would divide by zero.
    if (lo == hi) {
        return out;
    }
    float d = hi - lo;
    out.s = out.l > 0.5f ? d / (2.0f - (hi + lo)) : d / (hi + lo);
    float sector = 0.0f;
    // For (1, 0.5, 0), the sector is 0.5 and the hue 30.
    if (c.r == hi) {
        sector = (c.g - c.b) / d;
    } else if (c.g == hi) {
        sector = (c.b - c.r) / d + 2.0f;
    } else if (c.b == hi) {
        sector = (c.r - c.g) / d + 4.0f;
    }
    out.h = WrapDegrees(sector * 60.0f);
    return out;
}

Color HSLColor::ToRGBA() const {
    float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    if (s == 0.0f) {
        return {l, l, l, a};
    }
    float p = 2.0f * l - q;
    // Hue 30 with p 0 and q 1 samples 150, 30 and 270, giving back 1, 0.5 and 0.
    return {Value(p, q, h + 120.0f), Value(p, q, h), Value(p, q, h - 120.0f), a};
}

float HSLColor::Value(float n1, float n2, float hue) {
    hue = WrapDegrees(hue);
    if (hue < 60.0f) {
        return n1 + (n2 - n1) * hue / 60.0f;
    }
    if (hue < 180.0f) {
        return n2;
    }
    if (hue < 240.0f) {
        return n1 + (n2 - n1) * (240.0f - hue) / 60.0f;
    }
    return n1;
}
