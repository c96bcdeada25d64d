#pragma once
// Hue, saturation and luminance, each 0..1 (KQColor's form; HSLColor has the hue in degrees).

class KQColorHSL {
public:
    KQColorHSL() = default;
    KQColorHSL(float hue, float saturation, float luminance) : h(hue), s(saturation), l(luminance) {}

    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
};
