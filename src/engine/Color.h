/*
 * Holds colours as floats for arithmetic and as bytes for compact storage. Color's operators act
 * on all four components, alpha included, and don't clamp, so sums and differences may leave 0..1
 * until ToColor32 brings them back through FromUnit.
 */
#pragma once
// Colours: Color with float components 0..1, Color32 with 8-bit components. Conversions round as the engine
// does (component x 255, rounded to nearest, clamped).

#include <cmath>
#include <cstdint>

struct Color32;

// A default Color is transparent black, equal to Clear(), whereas giving three components makes it
// opaque.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float pr, float pg, float pb, float pa = 1.0f) : r(pr), g(pg), b(pb), a(pa) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Compares floats exactly, so colours reached by different arithmetic may differ in the last
    // bit.
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }

    // Mixes each component separately, alpha too: from 0.2 to 0.6 at t = 0.25 gives 0.3. Clamping
    // t prevents extrapolation past either colour.
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    inline Color32 ToColor32() const;
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t pr, std::uint8_t pg, std::uint8_t pb, std::uint8_t pa = 255)
        : r(pr), g(pg), b(pb), a(pa) {}

    constexpr bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color32& o) const { return !(*this == o); }

    // Dividing by 255 maps 255 to exactly 1, and ToColor32 returns the original bytes.
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Clamps before scaling, so the cast can't wrap: 1.2 gives 255. lround takes halves away from
    // zero: 0.5 becomes 127.5, then 128.
    static std::uint8_t FromUnit(float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<std::uint8_t>(std::lround(v * 255.0f));
    }
};

// Defined down here because it needs the complete Color32.
inline Color32 Color::ToColor32() const {
    return {Color32::FromUnit(r), Color32::FromUnit(g), Color32::FromUnit(b), Color32::FromUnit(a)};
}
