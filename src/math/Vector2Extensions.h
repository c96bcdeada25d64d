#pragma once
// Operations on 2D vectors the engine's Vector2 does not offer. Angles in degrees, counter-clockwise with y up.

#include "engine/Vector2.h"

#include <string>

class Vector2Extensions {
public:
    // The vector turned a quarter clockwise: (y, -x).
    static constexpr Vector2 GetTangent(Vector2 v) { return {v.y, -v.x}; }
    // The vector turned `degrees` counter-clockwise.
    static Vector2 GetRotatedVector(Vector2 v, float degrees);
    // z of the 3D cross product: positive when `rhs` lies counter-clockwise of `lhs`.
    static constexpr float Cross(Vector2 lhs, Vector2 rhs) { return lhs.x * rhs.y - lhs.y * rhs.x; }
    // "(x, y)" with each float in its shortest round-trip form.
    static std::string ToString(Vector2 v);
};
