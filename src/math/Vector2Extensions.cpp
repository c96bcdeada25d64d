/*
 * Rotates vectors and formats them as text.
 */
#include "math/Vector2Extensions.h"

#include "base/Format.h"

#include <cmath>

Vector2 Vector2Extensions::GetRotatedVector(Vector2 v, float degrees) {
    // Converts to radians for the standard functions; 90 degrees turns (1, 0) into about (0, 1).
    float r = degrees * 0.017453292f;
    float c = std::cos(r);
    float s = std::sin(r);
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

std::string Vector2Extensions::ToString(Vector2 v) {
    std::string out = "(";
    out += Veldra::FloatToString(v.x);
    out += ", ";
    out += Veldra::FloatToString(v.y);
    out += ')';
    return out;
}
