/*
 * Derives a segment's direction and length from its ends and caches them. The constructor fills
 * the cache at once; later reads call Update once a setter has marked it stale, which works on
 * const segments because the cache is mutable.
 */
#include "math/LineSegment.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Vector2Extensions.h"
#include "engine/Mathf.h"

LineSegment::LineSegment(Vector2 startPoint, Vector2 endPoint) : start(startPoint), end(endPoint), dirty(true) {
    Update();
}

const LineSegment& LineSegment::Null() {
    static const LineSegment nullLineSegment(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    return nullLineSegment;
}

void LineSegment::Update() const {
    // Returning early keeps the null segment, which is allowed, from failing the assertion below.
    if (IsNull()) {
        direction = Vector2();
        length = 0.0f;
        dirty = false;
        return;
    }
    direction = end - start;
    length = direction.Magnitude();
    if (!(length > 0.0f)) {
        // Formatted only on failure: segments are made in per-frame paths.
        Veldra::Debug::Assert(false, "LineSegment: zero length at {0}", Vector2Extensions::ToString(start));
    }
    dirty = false;
    // A zero-length segment away from the origin keeps a zero direction rather than NaN.
    direction = length > 0.0f ? direction / length : Vector2();
}

Vector2 LineSegment::Normal() const {
    // Direction() refreshes a stale cache first; the bare field would not.
    return Vector2Extensions::GetTangent(Direction());
}

// Uses the ends, not the cache, and does not clamp: from (2, 0) to (6, 8), x = 3 gives 0.25 and x
// = 8 gives 1.5.
float LineSegment::GetParametricCoordinate(Vector2 point) const {
    if (Mathf::Approximately(start.x, end.x)) {
        if (Mathf::Approximately(start.y, end.y)) {
            return 0.0f;
        }
        return (point.y - start.y) / (end.y - start.y);
    }
    return (point.x - start.x) / (end.x - start.x);
}

std::string LineSegment::ToString() const {
    return Veldra::FormatV("[LineSegment: Start={0}, End={1}]", Vector2Extensions::ToString(start),
                           Vector2Extensions::ToString(end));
}
