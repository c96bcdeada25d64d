#pragma once
// A triangle with precomputed edges for point tests. Its record is six little-endian floats, 24 bytes:
// a.x, a.y, b.x, b.y, c.x, c.y.

#include "math/LineSegment.h"
#include "engine/Vector2.h"

#include <array>
#include <optional>

class BinaryReader;
class BinaryWriter;

class Triangle {
public:
    static constexpr std::size_t RecordBytes = 24;

    Triangle(Vector2 a, Vector2 b, Vector2 c);

    // Corner 0, 1 or 2.
    Vector2 GetPoint(int index) const { return points[static_cast<std::size_t>(index)]; }
    const LineSegment& GetEdge(int index) const { return edges[static_cast<std::size_t>(index)]; }

    // A point on an edge counts as inside when the corners run clockwise (y up), and as outside when they run
    // counter-clockwise.
    bool Contains(Vector2 point) const;
    // 0 for a contained point, else the squared distance to the nearest edge.
    float SquaredDistanceToPoint(Vector2 point) const;
    // Heron's formula, cached once non-zero.
    float Area() const;
    // A point uniformly distributed over the triangle, from the engine's random source.
    Vector2 RandomPoint() const;

    bool ToStream(BinaryWriter& writer) const;
    // Nothing when the record does not fit in what is left of the reader (the reader is then failed).
    static std::optional<Triangle> FromStream(BinaryReader& reader);

private:
    std::array<Vector2, 3> points;
    std::array<LineSegment, 3> edges;
    std::array<Vector2, 3> edgeTangents;
    mutable float area = 0.0f;
};
