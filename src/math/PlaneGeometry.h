#pragma once
// Static 2D operations on points, segments and circles: intersections, distances, the offset corner of a
// stroked polyline, clipping a triangle to a rectangle and ear-clipping triangulation. y points up; clockwise
// and "right" are meant with y up. Everything but ClipTriangle, WeldPoints and the ear clipping allocates nothing.

#include "engine/Mathf.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "math/Circle.h"
#include "math/LineSegment.h"

#include <cmath>
#include <vector>

class Geometry {
public:
    // Up to two points where a circle meets a segment; points not found are (0, 0).
    struct CircleLineIntersection {
        Vector2 first;
        Vector2 second;
        int count = 0;

        Vector2 GetIntersection(int index) const { return index == 0 ? first : second; }
    };

    Geometry() = delete;

    // Strictly inside: points on an edge or corner are outside, and a degenerate triangle contains nothing.
    static bool IsPointInTriangle(Vector2 point, Vector2 p0, Vector2 p1, Vector2 p2);

    // Meeting point of two infinite lines through the points in the given directions. False (and (0, 0)) for
    // parallel lines, for two diagonal lines, and for NONE.
    static bool TryLineIntersection(Vector2 line0Point, CardinalDirection line0Direction, Vector2 line1Point,
                                    CardinalDirection line1Direction, Vector2& intersection);

    // Meeting point of two segments; collinear overlapping segments give the middle of the overlap. With
    // `extendToForceIntersection` non-parallel segments are treated as infinite lines.
    static bool TryLineSegmentIntersection(const LineSegment& line0, const LineSegment& line1, Vector2& intersection,
                                           bool extendToForceIntersection);

    // The corner of the polyline line0, line1 offset `extrusion` to the left of travel (mitred). Either segment
    // may be the null segment (an open end).
    static Vector2 GetExtrudedLineSegmentIntersection(const LineSegment& line0, const LineSegment& line1,
                                                      float extrusion);

    static CircleLineIntersection TryCircleLineSegmentIntersection(const Circle& circle,
                                                                   const LineSegment& lineSegment);
    // The same for the segment from `start` along the unit `direction` for `length` (as a LineSegment's
    // Start, Direction and Length give them), for callers that hold those already.
    static CircleLineIntersection TryCircleLineSegmentIntersection(const Circle& circle, Vector2 start,
                                                                   Vector2 direction, float length);

    // Parameter 0..1 of the segment's point closest to `point`.
    static float GetClosestPointOnLineSegment(const LineSegment& lineSegment, Vector2 point);
    static float GetSquaredDistance(const LineSegment& lineSegment, Vector2 point);
    static float GetDistance(const LineSegment& lineSegment, Vector2 point);
    // 0 when the segments intersect.
    static float GetDistance(const LineSegment& segmentA, const LineSegment& segmentB);

    // Appends the clipped part of the triangle (v0, v1, v2) to `clippedTriangles` as triangles of three points,
    // then welds the whole list (WeldPoints). Clipping triangle after triangle into one list stays linear.
    static void ClipTriangle(Vector2 v0, Vector2 v1, Vector2 v2, const Rect& clipRect,
                             std::vector<Vector2>& clippedTriangles);

    // Moves each point, in list order, onto the first earlier point (as already moved) closer than 0.001.
    // Near linear; a list that begins with the points the previous call on this thread produced is searched only
    // past them.
    static void WeldPoints(std::vector<Vector2>& points);

    static constexpr Vector2 Bisector(Vector2 direction) { return {direction.y, -direction.x}; }

    // Ear clipping of a closed outline in either winding: tries the outline's own winding (by its signed
    // area; clockwise when that is zero), then the other. Appends the indices of the triangles (three per
    // triangle). False when neither winding can be triangulated; the list is then as it was before the call.
    static bool TriangulateConcavePath(const std::vector<Vector2>& path, std::vector<int>& triangleIndices);

    // Ear clipping of a closed outline of at least 3 points in the given winding. Appends three indices per
    // triangle; on failure (no ear left) the indices appended so far stay and the result is false. Fewer than
    // 3 points give false and append nothing.
    static bool TryEarClippingTriangulation(const std::vector<Vector2>& path, std::vector<int>& triangleIndices,
                                            bool pathIsClockwise);
};

// Inline: every moving car asks it once or twice a frame.
inline Geometry::CircleLineIntersection Geometry::TryCircleLineSegmentIntersection(const Circle& circle,
                                                                                   const LineSegment& lineSegment) {
    return TryCircleLineSegmentIntersection(circle, lineSegment.Start(), lineSegment.Direction(), lineSegment.Length());
}

inline Geometry::CircleLineIntersection Geometry::TryCircleLineSegmentIntersection(const Circle& circle, Vector2 start,
                                                                                   Vector2 direction, float length) {
    CircleLineIntersection result;
    Vector2 a = start;
    Vector2 d = direction;
    float radius = circle.Radius();
    float t = Vector2::Dot(circle.Origin() - a, d);
    Vector2 closest = a + d * t;
    float dist = (circle.Origin() - closest).Magnitude();
    if (Mathf::Approximately(dist, radius)) {
        if (t >= 0.0f && t <= length) {
            result.first = closest;
            result.count = 1;
        }
        return result;
    }
    if (dist < radius) {
        float gap = radius - dist;
        float half = 0.5f * std::sqrt(8.0f * radius * gap - 4.0f * gap * gap);
        const float candidates[2] = {t - half, t + half};
        for (float c : candidates) {
            if (c >= 0.0f && c <= length) {
                (result.count == 0 ? result.first : result.second) = a + d * c;
                ++result.count;
            }
        }
    }
    return result;
}
