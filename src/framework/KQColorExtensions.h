/*
 * Copies a colour with its alpha replaced or scaled, leaving red, green and blue as they are. The
 * Color overloads store the float result unclamped, while the Color32 ones pass theirs through
 * ToByte.
 */
#pragma once
// Alpha operations on colours. Byte alphas multiply in integer arithmetic (value x alpha / 255, truncating),
// the result kept within 0..255.

#include "engine/Color.h"

#include <algorithm>
#include <cstdint>

class KQColorExtensions {
public:
    static Color CloneWithNewAlpha(const Color& color, float alpha) { return {color.r, color.g, color.b, alpha}; }
    static Color32 CloneWithNewAlpha(const Color32& color, int alpha) {
        return {color.r, color.g, color.b, ToByte(alpha)};
    }
    static Color CloneWithMultipliedAlpha(const Color& color, float alpha) {
        return {color.r, color.g, color.b, color.a * alpha};
    }
    static Color32 CloneWithMultipliedAlpha(const Color32& color, int alpha) {
        // The product is formed in int before dividing: 200 with alpha 128 gives 25600 / 255 =
        // 100.
        return {color.r, color.g, color.b, ToByte(color.a * alpha / 255)};
    }
    // Overwrites all of targetColor, not only its alpha. Passing the same object twice works, but
    // repeated calls then compound the alpha.
    static void ApplyMultipliedAlpha(const Color& color, Color& targetColor, float alpha) {
        targetColor = CloneWithMultipliedAlpha(color, alpha);
    }
    static void ApplyMultipliedAlpha(const Color32& color, Color32& targetColor, int alpha) {
        targetColor = CloneWithMultipliedAlpha(color, alpha);
    }

private:
    static std::uint8_t ToByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }
};
