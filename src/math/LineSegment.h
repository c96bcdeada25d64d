#pragma once
// A straight segment that caches its unit direction and length. Changing an end marks the cache dirty; the
// next read of Direction, Normal, Length or GetPosition recomputes it. The segment (0, 0) to (0, 0) is the null
// segment, with a zero direction and length; any other segment must have a non-zero length.

#include "engine/Vector2.h"

#include <string>

class LineSegment {
public:
    LineSegment() = default;
    LineSegment(Vector2 startPoint, Vector2 endPoint);

    static const LineSegment& Null();
    bool IsNull() const { return start.x == 0.0f && start.y == 0.0f && end.x == 0.0f && end.y == 0.0f; }

    Vector2 Start() const { return start; }
    Vector2 End() const { return end; }
    void SetStart(Vector2 value) {
        start = value;
        dirty = true;
    }
    void SetEnd(Vector2 value) {
        end = value;
        dirty = true;
    }

    Vector2 Direction() const {
        if (dirty) {
            Update();
        }
        return direction;
    }
    // The direction turned a quarter clockwise (to the right of travel, y up).
    Vector2 Normal() const;
    float Length() const {
        if (dirty) {
            Update();
        }
        return length;
    }

    // Recomputes the cached direction and length.
    void Update() const;

    // The point `distance` units from the start along the segment's line (not a fraction). Inline: every car
    // placement asks for several.
    Vector2 GetPosition(float distance) const { return start + Direction() * distance; }
    // The fraction 0..1 along the segment of a point on it, measured in x, or in y for a vertical segment;
    // 0 for a segment whose ends coincide.
    float GetParametricCoordinate(Vector2 point) const;

    std::string ToString() const;

private:
    Vector2 start;
    Vector2 end;
    mutable Vector2 direction;
    mutable float length = 0.0f;
    mutable bool dirty = false;
};
