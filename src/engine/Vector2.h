/*
 * Small value type for 2D arithmetic, passed by copy throughout. The operators and the static
 * helpers return new vectors; the compound assignments and Normalize change the vector in place.
 * SignedAngle builds on Angle, which takes its size from the dot product, and adds only the sign.
 */
#pragma once
// 2D vector of floats with the engine's conventions: normalising a vector not longer than 1e-5 gives zero;
// angles in degrees; SignedAngle is positive counter-clockwise (y up).

#include <cmath>

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison; geometry code uses its own tolerances.
    constexpr bool operator==(Vector2 o) const { return x == o.x && y == o.y; }
    // Follows ==, so a vector holding a NaN differs even from itself.
    constexpr bool operator!=(Vector2 o) const { return !(*this == o); }

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root where lengths are only compared with each other.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    Vector2 Normalized() const {
        float m = Magnitude();
        // The limit also keeps a zero vector from being divided by its own length. (3, 4) has
        // length 5 and gives (0.6, 0.8).
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    // Progress outside 0..1 is clamped, so the result stays between the two ends.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Progress of 1.2 from (0, 0) to (10, 0) gives (12, 0), where Lerp would stop at (10, 0).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // fmin and fmax return the other operand when one of them is a NaN.
    static Vector2 Min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
    // Unsigned angle between two vectors in degrees (0 when either is too short).
    static float Angle(Vector2 from, Vector2 to) {
        // The product of both lengths, found with one square root instead of two.
        float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) {
            return 0.0f;
        }
        float c = Dot(from, to) / denom;
        // Rounding can carry the quotient slightly past 1 for parallel vectors, and acos would
        // then return NaN.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        return std::acos(c) * 57.29578f;
    }
    // Signed angle in degrees: positive when `to` lies counter-clockwise of `from`.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign of the cross product: (1, 0) to (0, 1) gives 1, so +90, and the reverse gives
        // -90. Zero counts as positive, so opposite vectors give 180 and not -180.
        float sign = (from.x * to.y - from.y * to.x) >= 0.0f ? 1.0f : -1.0f;
        return Angle(from, to) * sign;
    }
};

// Allows the factor on the left, which a member operator cannot.
constexpr Vector2 operator*(float s, Vector2 v) {
    return {v.x * s, v.y * s};
}
