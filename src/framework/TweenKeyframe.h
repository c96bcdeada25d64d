#pragma once
// One pose of a keyframe tween: an offset from the node's base position, a rotation (degrees, as nodes turn)
// and a scale.

#include "engine/Vector2.h"

class TweenKeyframe {
public:
    TweenKeyframe() = default;
    TweenKeyframe(float x, float y, float keyRotation, float keyScale)
        : position(x, y), rotation(keyRotation), scale(keyScale) {}

    Vector2 position;
    float rotation = 0.0f;
    float scale = 1.0f;
};
