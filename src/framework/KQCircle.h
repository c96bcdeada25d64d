#pragma once
// A circle for overlap tests. radiusSquared is fixed at construction; changing radius later does not update it.

#include "engine/Rect.h"
#include "engine/Vector2.h"

class KQCircle {
public:
    KQCircle(Vector2 circleCenter, float circleRadius)
        : center(circleCenter), radius(circleRadius), radiusSquared(circleRadius * circleRadius) {}

    bool CheckIntersectWithRect(const Rect& rect) const;
    // Touching circles intersect.
    bool CheckIntersectWithCircle(const KQCircle& other) const;

    Vector2 center;
    float radius;
    float radiusSquared;
};
