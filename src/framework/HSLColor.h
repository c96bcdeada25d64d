#pragma once
// A colour as hue (degrees, 0..360), saturation, luminance and alpha (0..1), converting both ways with Color.

#include "engine/Color.h"

struct HSLColor {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
    float a = 1.0f;

    HSLColor() = default;
    HSLColor(float hue, float saturation, float luminance, float alpha = 1.0f)
        : h(hue), s(saturation), l(luminance), a(alpha) {}
    HSLColor(const Color& c) : HSLColor(FromRGBA(c)) {} // implicit, as the conversion to Color

    static HSLColor FromRGBA(const Color& c);
    Color ToRGBA() const;
    operator Color() const { return ToRGBA(); }

    // One channel of the conversion: the hue (any value) wraps into [0, 360).
    static float Value(float n1, float n2, float hue);
};
