/*
 * Tests a circle for overlap: rectangles go to the shared helper, circles compare squared
 * distances, and touching circles count.
 */
#include "render/KQCircle.h"

#include "render/KQRectExtensions.h"

bool KQCircle::CheckIntersectWithRect(const Rect& rect) const {
    return KQRectExtensions::CheckIntersectWithCircle(rect, *this);
}

bool KQCircle::CheckIntersectWithCircle(const KQCircle& other) const {
    float reach = radius + other.radius;
    return (center - other.center).SqrMagnitude() <= reach * reach;
}
