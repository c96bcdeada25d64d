#pragma once
// Rect operations of the framework. They read a rect as x, y, width, height with xMin = x and
// xMax = x + width (no normalising of negative sizes, unlike Rect's own accessors), and return new values.

#include "engine/Rect.h"
#include "engine/Vector2.h"

class KQCircle;

class KQRectExtensions {
public:
    static Rect CloneWithExpansion(const Rect& rect, float expansionAmount);
    static Rect CloneAndMultiply(const Rect& rect, float multiplier);
    static Rect CloneAndOffset(const Rect& rect, float offsetX, float offsetY);
    static Rect CloneAndScaleThenOffset(const Rect& rect, float scaleX, float scaleY, float offsetX, float offsetY);
    // Touching edges intersect.
    static bool CheckIntersect(const Rect& rect, const Rect& otherRect);
    // The same for rects whose width or height may be negative.
    static bool CheckIntersectComplex(const Rect& rect, const Rect& otherRect);
    static Vector2 GetClosestInteriorPoint(const Rect& rect, Vector2 targetPoint);
    // The target when inside (edges included); otherwise where the ray from the origin towards the target
    // leaves a box of the rect's half-size centred on the origin. The origin itself for a zero target.
    static Vector2 GetClosestInteriorPointAlongDeltaVector(const Rect& rect, Vector2 targetPoint);
    static bool CheckIntersectWithCircle(const Rect& rect, const KQCircle& circle);
};
