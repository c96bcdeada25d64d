#pragma once
// Float colours from and to HSL (all components 0..1) and from 24-bit hexadecimal values.

#include "engine/Color.h"
#include "framework/KQColorHSL.h"

#include <cstdint>

class KQColor {
public:
    // The hue wraps (any value; 1.25 is 0.25); alpha 1 unless given.
    static Color ColorFromHSL(const KQColorHSL& hsl) { return ColorFromHSL(hsl.h, hsl.s, hsl.l, 1.0f); }
    static Color ColorFromHSL(float hue, float sat, float lum) { return ColorFromHSL(hue, sat, lum, 1.0f); }
    static Color ColorFromHSL(float hue, float sat, float lum, float alpha);
    static KQColorHSL HSLFromColor(const Color& rgb);
    // 0xRRGGBB, alpha 1.
    static Color GetColorFromHex(std::uint32_t hex);
};
