/*
 * Tests points against a triangle, measures it, picks random points in it and reads or writes its
 * corners. The constructor derives the edges and their tangents, which Contains and
 * SquaredDistanceToPoint rely on; only the corners are stored in a stream, and FromStream rebuilds
 * the rest through the constructor.
 */
#include "math/Triangle.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "engine/Engine.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"

#include <algorithm>
#include <cmath>

Triangle::Triangle(Vector2 a, Vector2 b, Vector2 c)
    : points{a, b, c}, edges{LineSegment(a, b), LineSegment(b, c), LineSegment(c, a)} {
    for (std::size_t i = 0; i < 3; ++i) {
        edgeTangents[i] = Vector2Extensions::GetTangent(edges[i].Direction());
    }
}

bool Triangle::Contains(Vector2 point) const {
    float signs[3];
    for (std::size_t i = 0; i < 3; ++i) {
        float side = Vector2::Dot(edgeTangents[i], point - points[i]);
        signs[i] = side >= 0.0f ? 1.0f : -1.0f;
    }
    // Inside means on the same side of all three edges; comparing the signs with each other rather
    // than with a fixed one accepts either winding.
    return signs[0] == signs[1] && signs[1] == signs[2];
}

float Triangle::SquaredDistanceToPoint(Vector2 point) const {
    if (Contains(point)) {
        return 0.0f;
    }
    float best = Geometry::GetSquaredDistance(edges[0], point);
    best = std::min(best, Geometry::GetSquaredDistance(edges[1], point));
    return std::min(best, Geometry::GetSquaredDistance(edges[2], point));
}

float Triangle::Area() const {
    // Zero doubles as "not computed yet", so a degenerate triangle is worked out again on each
    // call. Sides 3, 4 and 5 give s = 6, a product of 36 and an area of 6.
    if (area == 0.0f) {
        float ab = (points[1] - points[0]).Magnitude();
        float bc = (points[2] - points[1]).Magnitude();
        float ca = (points[0] - points[2]).Magnitude();
        float s = (ab + bc + ca) * 0.5f;
        // Rounding can make the product of a degenerate triangle slightly negative.
        float product = s * (s - ab) * (s - bc) * (s - ca);
        area = product > 0.0f ? std::sqrt(product) : 0.0f;
    }
    return area;
}

Vector2 Triangle::RandomPoint() const {
    EngineRandom& random = Engine::Get().Random();
    float u = random.Value();
    float v = random.Value();
    // A sum above 1 lies in the far half of the parallelogram and is mirrored back: (0.9, 0.6)
    // becomes (0.4, 0.1).
    if (u + v > 1.0f) {
        float oldU = u;
        u = 1.0f - v;
        v = 1.0f - oldU;
    }
    return points[0] + (points[1] - points[0]) * u + (points[2] - points[0]) * v;
}

bool Triangle::ToStream(BinaryWriter& writer) const {
    for (const Vector2& p : points) {
        writer.WriteSingle(p.x);
        writer.WriteSingle(p.y);
    }
    return true;
}

std::optional<Triangle> Triangle::FromStream(BinaryReader& reader) {
    float v[6];
    for (float& f : v) {
        f = reader.ReadSingle();
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return Triangle({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
}
