/*
 * Builds the fade-out band along a mesh's edge and picks the grid points where a station may go,
 * in both cases writing straight into the caller's buffers. The fringe call reduces the path to
 * distinct points, checks that everything fits, finds which side of the path the mesh is on by
 * probing its triangles, then appends vertex pairs and joins them with triangles. Its counts rise
 * only at the end, so a refused call leaves the mesh as it was. The position filter makes one pass
 * over the grid, testing the rectangles first and the distances after.
 */
#include "native/QuelmirX.h"

#include "engine/Mathf.h"

#include <cmath>
#include <limits>
#include <vector>

namespace quelmirx {
namespace {

// Longest mitre of a fringe normal, in units of the fringe width: sharper corners are bevelled to this.
constexpr float MaxMitre = 4.0f;

// The path without its consecutive repeats; reused between calls, one per thread (no call here calls another).
std::vector<Vector2>& DistinctPoints() {
    thread_local std::vector<Vector2> points;
    return points;
}

// A quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1).
constexpr Vector2 LeftOf(Vector2 direction) {
    return {-direction.y, direction.x};
}

Vector2 UnitDirection(Vector2 from, Vector2 to) {
    Vector2 d = to - from;
    float length = d.Magnitude();
    return length > 0.0f ? d / length : Vector2();
}

// Inside or on the edge of the triangle, in either winding; degenerate triangles contain nothing.
bool TriangleContains(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    auto cross = [](Vector2 o, Vector2 u, Vector2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    float area = cross(a, b, c);
    if (std::fabs(area) < 1e-12f) {
        return false;
    }
    float d0 = cross(a, b, p);
    float d1 = cross(b, c, p);
    float d2 = cross(c, a, p);
    // Inside, the three values share one sign, whichever the winding is; a zero counts for
    // neither, which lets edge points in. For (0, 0), (1, 0), (0, 1) and p = (0.25, 0.25) they are
    // 0.25, 0.5 and 0.25.
    bool hasNegative = d0 < 0.0f || d1 < 0.0f || d2 < 0.0f;
    bool hasPositive = d0 > 0.0f || d1 > 0.0f || d2 > 0.0f;
    return !(hasNegative && hasPositive);
}

// Newest triangles first: the outline being fringed was usually just drawn.
bool MeshContains(Vector2 p, const Vector2* vertices, std::int32_t vertexCount, const std::int32_t* indices,
                  std::int32_t indexCount) {
    for (std::int32_t t = indexCount / 3 - 1; t >= 0; --t) {
        std::int32_t i0 = indices[3 * t];
        std::int32_t i1 = indices[3 * t + 1];
        std::int32_t i2 = indices[3 * t + 2];
        // An index outside the vertices skips its triangle rather than reading past the array.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
            continue;
        }
        if (TriangleContains(p, vertices[i0], vertices[i1], vertices[i2])) {
            return true;
        }
    }
    return false;
}

// +1 when the fringe goes to the left of travel (the mesh lies on the right, or cannot be told), -1 when the
// mesh lies on the left. Probes just beside the middle of the longest edge.
float OutsideSign(const std::vector<Vector2>& points, bool looping, const Vector2* vertices, std::int32_t vertexCount,
                  const std::int32_t* indices, std::int32_t indexCount) {
    if (vertexCount <= 0 || indexCount < 3) {
        return 1.0f;
    }
    std::size_t n = points.size();
    std::size_t edges = looping ? n : n - 1;
    std::size_t longest = 0;
    float longestSquared = -1.0f;
    for (std::size_t e = 0; e < edges; ++e) {
        float sq = (points[(e + 1) % n] - points[e]).SqrMagnitude();
        if (sq > longestSquared) {
            longestSquared = sq;
            longest = e;
        }
    }
    Vector2 a = points[longest];
    Vector2 b = points[(longest + 1) % n];
    Vector2 middle = (a + b) * 0.5f;
    // A twentieth of the edge, at most 0.01: an edge of length 0.1 is probed 0.005 away, one of
    // length 2 only 0.01, so the probe stays close to the edge.
    float probeDistance = std::fmin(std::sqrt(longestSquared) * 0.05f, 0.01f);
    Vector2 offset = LeftOf(UnitDirection(a, b)) * probeDistance;
    // The right side is asked first, so mesh on both sides also gives +1.
    if (MeshContains(middle - offset, vertices, vertexCount, indices, indexCount)) {
        return 1.0f;
    }
    return MeshContains(middle + offset, vertices, vertexCount, indices, indexCount) ? -1.0f : 1.0f;
}

std::int32_t FindAlpha(Vector2 point, const Vector2* vertices, const std::int32_t* alphas, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (Mathf::PointsEqual(vertices[i], point)) {
            return alphas[i];
        }
    }
    return 255;
}

} // namespace

void addAlphaFringe(Vector2* vertices, Vector2* fringeNormals, std::int32_t* alphas, std::int32_t& vertexCount,
                    std::int32_t* indices, std::int32_t& indexCount, const Vector2* pathPoints,
                    std::int32_t pathPointCount, std::int32_t isPathLooping, std::int32_t matchAlpha) {
    if (vertices == nullptr || fringeNormals == nullptr || alphas == nullptr || indices == nullptr ||
        pathPoints == nullptr || pathPointCount <= 0 || vertexCount < 0 || indexCount < 0 ||
        vertexCount > FringeBufferCapacity || indexCount > FringeBufferCapacity) {
        return;
    }
    bool looping = isPathLooping != 0;
    std::vector<Vector2>& points = DistinctPoints();
    points.clear();
    for (std::int32_t i = 0; i < pathPointCount; ++i) {
        if (points.empty() || !Mathf::PointsEqual(points.back(), pathPoints[i])) {
            points.push_back(pathPoints[i]);
        }
    }
    // An outline that repeats its first point at the end would otherwise get a closing edge of no
    // length.
    if (looping && points.size() > 1 && Mathf::PointsEqual(points.back(), points.front())) {
        points.pop_back();
    }
    std::size_t n = points.size();
    if (n < (looping ? 3u : 2u)) {
        return;
    }
    std::size_t edgeCount = looping ? n : n - 1;
    // A looping square needs 8 vertices and 24 indices, an open path of 3 points 6 and 12. The
    // sums are 64-bit, so they cannot overflow before the comparison.
    std::int64_t neededVertices = 2 * static_cast<std::int64_t>(n);
    std::int64_t neededIndices = 6 * static_cast<std::int64_t>(edgeCount);
    if (vertexCount + neededVertices > FringeBufferCapacity || indexCount + neededIndices > FringeBufferCapacity) {
        return;
    }

    // Decided before anything is appended, so the probes see only the existing mesh.
    float side = OutsideSign(points, looping, vertices, vertexCount, indices, indexCount);
    std::int32_t meshVertexCount = vertexCount;
    std::int32_t base = vertexCount;
    for (std::size_t i = 0; i < n; ++i) {
        bool hasPrevious = looping || i > 0;
        bool hasNext = looping || i + 1 < n;
        Vector2 previous = hasPrevious ? UnitDirection(points[(i + n - 1) % n], points[i]) : Vector2();
        Vector2 next = hasNext ? UnitDirection(points[i], points[(i + 1) % n]) : Vector2();
        Vector2 normal;
        if (!hasPrevious) {
            normal = LeftOf(next) * side;
        } else if (!hasNext) {
            normal = LeftOf(previous) * side;
        } else {
            // The unit normals of both edges sum to a vector along the corner's bisector.
            Vector2 n0 = LeftOf(previous);
            Vector2 sum = n0 + LeftOf(next);
            if (sum.SqrMagnitude() < 1e-6f) {
                // The path turns back on itself: the fringe caps the tip.
                normal = previous;
            } else {
                Vector2 mitre = sum / sum.Magnitude();
                float cosine = Vector2::Dot(mitre, n0);
                // Stretching by 1 / cosine keeps the band one unit wide on both edges: at a right
                // angle the cosine is about 0.707 and the length 1.414. From a cosine of 0.25 down
                // the length stays 4.
                float length = cosine > 1.0f / MaxMitre ? 1.0f / cosine : MaxMitre;
                normal = mitre * (length * side);
            }
        }
        // Point i owns the pair base + 2i (inner) and base + 2i + 1 (outer); the triangles below
        // rely on this.
        std::int32_t inner = base + static_cast<std::int32_t>(2 * i);
        vertices[inner] = points[i];
        fringeNormals[inner] = Vector2();
        alphas[inner] = matchAlpha != 0 ? FindAlpha(points[i], vertices, alphas, meshVertexCount) : 255;
        vertices[inner + 1] = points[i];
        fringeNormals[inner + 1] = normal;
        alphas[inner + 1] = 0;
    }
    std::int32_t index = indexCount;
    for (std::size_t e = 0; e < edgeCount; ++e) {
        std::int32_t innerA = base + static_cast<std::int32_t>(2 * e);
        // The remainder leads the last edge of a loop back to pair 0. With base 0 the first edge
        // gives triangles 0, 1, 3 and 0, 3, 2.
        std::int32_t innerB = base + static_cast<std::int32_t>(2 * ((e + 1) % n));
        indices[index++] = innerA;
        indices[index++] = innerA + 1;
        indices[index++] = innerB + 1;
        indices[index++] = innerA;
        indices[index++] = innerB + 1;
        indices[index++] = innerB;
    }
    vertexCount = base + static_cast<std::int32_t>(neededVertices);
    indexCount = index;
}

namespace {

bool Inside(NativeRect r, Vector2 p) {
    // A negative size is turned round: x = 5 with width -2 covers 3 <= x < 5.
    float xMin = std::fmin(r.x, r.x + r.width);
    float yMin = std::fmin(r.y, r.y + r.height);
    float xMax = std::fmax(r.x, r.x + r.width);
    float yMax = std::fmax(r.y, r.y + r.height);
    return p.x >= xMin && p.x < xMax && p.y >= yMin && p.y < yMax;
}

// The squared distance to the nearest centre, stopping early once below `stopBelow`.
float NearestSquared(Vector2 p, const Vector2* centres, std::int32_t count, float stopBelow) {
    // Returned unchanged when there are no centres; filterPositions looks for this value again at
    // the end.
    float nearest = std::numeric_limits<float>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        float dx = p.x - centres[i].x;
        float dy = p.y - centres[i].y;
        float d = dx * dx + dy * dy;
        if (d < nearest) {
            nearest = d;
            if (nearest < stopBelow) {
                break;
            }
        }
    }
    return nearest;
}

} // namespace

void filterPositions(Vector2* filteredGrid, std::int32_t& filteredGridCount, std::int32_t& fallbackIndex,
                     float& fallbackDistance, const Vector2* grid, std::int32_t gridCount, const Vector2* dmzs,
                     std::int32_t dmzCount, float radius, std::int32_t, std::int32_t generateFallback,
                     NativeRect spawnArea, NativeRect pauseArea, NativeRect clockArea) {
    // Reset before the early return, so the outputs are defined for an empty grid too.
    filteredGridCount = 0;
    fallbackIndex = -1;
    fallbackDistance = 0.0f;
    if (!grid || gridCount <= 0) {
        return;
    }
    if (!dmzs || dmzCount < 0) {
        dmzCount = 0;
    }
    // Squares are compared to spare a root per centre: radius 3 gives 9, and a point exactly 3
    // away passes.
    float radiusSquared = radius > 0.0f ? radius * radius : 0.0f; // NaN fails the test: 0
    float bestSquared = -1.0f;
    for (std::int32_t i = 0; i < gridCount; ++i) {
        Vector2 p = grid[i];
        if (!Inside(spawnArea, p) || Inside(pauseArea, p) || Inside(clockArea, p)) {
            continue;
        }
        // A fallback needs the true nearest distance; a plain filtering can stop at the first centre too close.
        float nearest = NearestSquared(p, dmzs, dmzCount, generateFallback ? -1.0f : radiusSquared);
        if (nearest >= radiusSquared) {
            filteredGrid[filteredGridCount++] = p;
        }
        // Strictly greater, so the first of equally distant points wins; starting from -1 lets a
        // point lying on a centre count too.
        if (generateFallback && nearest > bestSquared) {
            bestSquared = nearest;
            fallbackIndex = i;
        }
    }
    if (fallbackIndex >= 0) {
        // The largest float means there was no centre to measure from, so it is passed on without
        // taking a root.
        fallbackDistance = bestSquared == std::numeric_limits<float>::max() ? bestSquared : std::sqrt(bestSquared);
    }
}

} // namespace quelmirx
