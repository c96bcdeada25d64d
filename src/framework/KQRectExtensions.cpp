/*
 * Derives new rects and answers overlap and nearest-point questions. The circle test builds on
 * GetClosestInteriorPoint, and the others stand alone. Except in CheckIntersectComplex, sizes are
 * expected not to be negative.
 */
#include "framework/KQRectExtensions.h"

#include "framework/KQCircle.h"

#include <algorithm>
#include <cmath>

// Grows every side by e, so the centre stays put and the size changes by 2e; a negative e shrinks
// the rect.
Rect KQRectExtensions::CloneWithExpansion(const Rect& rect, float e) {
    return {rect.x - e, rect.y - e, rect.width + 2 * e, rect.height + 2 * e};
}

// The position is multiplied too, so the rect scales about the origin, not about its own corner.
Rect KQRectExtensions::CloneAndMultiply(const Rect& rect, float m) {
    return {rect.x * m, rect.y * m, rect.width * m, rect.height * m};
}

Rect KQRectExtensions::CloneAndOffset(const Rect& rect, float offsetX, float offsetY) {
    return {rect.x + offsetX, rect.y + offsetY, rect.width, rect.height};
}

// The offset is added after scaling and is not scaled itself: x = 10, scale 2, offset 3 gives 23.
Rect KQRectExtensions::CloneAndScaleThenOffset(const Rect& rect, float scaleX, float scaleY, float offsetX,
                                               float offsetY) {
    return {rect.x * scaleX + offsetX, rect.y * scaleY + offsetY, rect.width * scaleX, rect.height * scaleY};
}

bool KQRectExtensions::CheckIntersect(const Rect& a, const Rect& b) {
    return a.x + a.width >= b.x && a.x <= b.x + b.width && a.y + a.height >= b.y && a.y <= b.y + b.height;
}

bool KQRectExtensions::CheckIntersectComplex(const Rect& a, const Rect& b) {
    // Orders the ends of each span before comparing; position 10 with extent -4 covers 6 to 10.
    auto overlaps = [](float p0, float e0, float p1, float e1) {
        float lo0 = std::min(p0, p0 + e0), hi0 = std::max(p0, p0 + e0);
        float lo1 = std::min(p1, p1 + e1), hi1 = std::max(p1, p1 + e1);
        return hi0 >= lo1 && lo0 <= hi1;
    };
    return overlaps(a.x, a.width, b.x, b.width) && overlaps(a.y, a.height, b.y, b.height);
}

Vector2 KQRectExtensions::GetClosestInteriorPoint(const Rect& rect, Vector2 target) {
    // std::clamp needs its upper bound not below the lower one. The max ensures that, so a
    // negative size collapses to the rect's x or y.
    return {std::clamp(target.x, rect.x, std::max(rect.x, rect.x + rect.width)),
            std::clamp(target.y, rect.y, std::max(rect.y, rect.y + rect.height))};
}

Vector2 KQRectExtensions::GetClosestInteriorPointAlongDeltaVector(const Rect& rect, Vector2 target) {
    // This test uses the rect's actual position; the code after it uses only its size.
    if (target.x >= rect.x && target.x <= rect.x + rect.width && target.y >= rect.y &&
        target.y <= rect.y + rect.height) {
        return target;
    }
    Vector2 n = target.Normalized();
    if (n.x == 0.0f && n.y == 0.0f) {
        return target;
    }
    float hw = rect.width * 0.5f;
    float hh = rect.height * 0.5f;
    // Compares the direction's slope with the box diagonal's by cross-multiplying, so n.x may be
    // 0. With half-sizes 2 and 1, target (6, 6) outside the rect leaves through a horizontal edge
    // at (1, 1).
    if (std::fabs(n.y) * hw > std::fabs(n.x) * hh) {
        return n * (hh / std::fabs(n.y));
    }
    return n * (hw / std::fabs(n.x));
}

// A centre inside the rect is its own closest point, so the distance is 0; touching counts as
// intersecting.
bool KQRectExtensions::CheckIntersectWithCircle(const Rect& rect, const KQCircle& circle) {
    return (circle.center - GetClosestInteriorPoint(rect, circle.center)).SqrMagnitude() <= circle.radiusSquared;
}
