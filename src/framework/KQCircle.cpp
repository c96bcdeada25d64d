/*
 * Tests overlap by comparing squared distances, which needs no square root; the rect case is
 * handed to KQRectExtensions.
 */
#include "framework/KQCircle.h"

#include "framework/KQRectExtensions.h"

bool KQCircle::CheckIntersectWithRect(const Rect& rect) const {
    return KQRectExtensions::CheckIntersectWithCircle(rect, *this);
}

bool KQCircle::CheckIntersectWithCircle(const KQCircle& other) const {
    float reach = radius + other.radius;
    return (center - other.center).SqrMagnitude() <= reach * reach;
}
