/*
 * Turns outlines in points into convex pieces, triangles and extruded meshes in metres.
 * FPPolygonalData drives it: with decomposition on, FPDecomposer runs Partition and then
 * CollinearSimplify on each piece, and BuildMeshes makes one mesh per piece, calling Triangulate
 * where no triangles were supplied. Partition needs counterclockwise corners, while the
 * constructor takes clockwise ones, hence its reversals.
 */
#include "framework/FPPolygon.h"

#include "framework/FPhysics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Points = std::vector<Vector2>;

// --- Triangulation ---

float ShoelaceArea(const Points& p) {
    // Positive for counterclockwise outlines: (0, 0), (1, 0), (1, 1) gives 0.5. Starting j at the
    // last point closes the outline.
    float area = 0.0f;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        area += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return area * 0.5f;
}

// Needs a, b, c counterclockwise. The three values test edges b-c, a-b and c-a in that order, and
// a point on an edge counts as inside.
bool InsideTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 p) {
    const float ab = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float ca = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float bc = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    return ab >= 0.0f && bc >= 0.0f && ca >= 0.0f;
}

// Tells whether the corner at v can be cut off as a triangle. u, v and w are positions in V, which
// holds the indexes of the corners still left. A flat or inward corner fails the first test;
// another remaining corner inside or on the triangle fails the second.
bool Snip(const Points& points, int u, int v, int w, int n, const std::vector<int>& V) {
    const Vector2 a = points[static_cast<std::size_t>(V[static_cast<std::size_t>(u)])];
    const Vector2 b = points[static_cast<std::size_t>(V[static_cast<std::size_t>(v)])];
    const Vector2 c = points[static_cast<std::size_t>(V[static_cast<std::size_t>(w)])];
    if (std::numeric_limits<float>::denorm_min() > (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) {
        return false;
    }
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) {
            continue;
        }
        if (InsideTriangle(a, b, c, points[static_cast<std::size_t>(V[static_cast<std::size_t>(p)])])) {
            return false;
        }
    }
    return true;
}

// --- Decomposition ---

float Area(Vector2 a, Vector2 b, Vector2 c) {
    // Twice the signed area, positive when c lies left of the line from a to b: (0, 0), (1, 0),
    // (0, 1) gives 1.
    return a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
}
bool Left(Vector2 a, Vector2 b, Vector2 c) {
    return Area(a, b, c) > 0.0f;
}
bool LeftOn(Vector2 a, Vector2 b, Vector2 c) {
    return Area(a, b, c) >= 0.0f;
}
bool Right(Vector2 a, Vector2 b, Vector2 c) {
    return Area(a, b, c) < 0.0f;
}
bool RightOn(Vector2 a, Vector2 b, Vector2 c) {
    return Area(a, b, c) <= 0.0f;
}
float SquareDistance(Vector2 a, Vector2 b) {
    return (a - b).SqrMagnitude();
}

// Treats the outline as a ring: with five corners, -1 gives corner 4 and 7 gives corner 2. The
// outline must not be empty.
Vector2 At(const Points& v, int i) {
    const int n = static_cast<int>(v.size());
    return v[static_cast<std::size_t>(i < 0 ? n - 1 - ((-i - 1) % n) : i % n)];
}

bool Reflex(const Points& v, int i) {
    return Right(At(v, i - 1), At(v, i), At(v, i + 1));
}

// The two infinite lines' meeting point, or (0, 0) when parallel.
Vector2 LineIntersect(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2) {
    const float a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = a1 * p1.x + b1 * p1.y;
    const float a2 = q2.y - q1.y, b2 = q1.x - q2.x, c2 = a2 * q1.x + b2 * q1.y;
    const float det = a1 * b2 - a2 * b1;
    if (std::fabs(det) <= 1e-12f) {
        return Vector2(0.0f, 0.0f);
    }
    return Vector2((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
}

// ua and ub are the meeting point's fractions along each segment, ends included. (0, 0)-(2, 0)
// against (1, -1)-(1, 1) gives 0.5 for both. Parallel segments give false, even when they overlap.
bool SegmentsIntersect(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4) {
    const float denominator = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
    if (std::fabs(denominator) < 1e-12f) {
        return false;
    }
    const float ua = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / denominator;
    const float ub = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / denominator;
    return ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f;
}

// Takes the corners from i forward to j, both included, wrapping past the end: 3 to 1 among five
// gives 3, 4, 0, 1.
Points Copy(int i, int j, const Points& v) {
    const int n = static_cast<int>(v.size());
    while (j < i) {
        j += n;
    }
    Points p;
    for (; i <= j; ++i) {
        p.push_back(At(v, i));
    }
    return p;
}

// Each end must first have the other within its interior angle: a reflex corner refuses when both
// tests hold, a convex one when either does. The tests include points on the edge's line, so i
// itself and its neighbours are refused. After that, no other edge may meet the segment.
bool CanSee(int i, int j, const Points& v) {
    const int n = static_cast<int>(v.size());
    if (Reflex(v, i)) {
        if (LeftOn(At(v, i), At(v, i - 1), At(v, j)) && RightOn(At(v, i), At(v, i + 1), At(v, j))) {
            return false;
        }
    } else if (RightOn(At(v, i), At(v, i + 1), At(v, j)) || LeftOn(At(v, i), At(v, i - 1), At(v, j))) {
        return false;
    }
    if (Reflex(v, j)) {
        if (LeftOn(At(v, j), At(v, j - 1), At(v, i)) && RightOn(At(v, j), At(v, j + 1), At(v, i))) {
            return false;
        }
    } else if (RightOn(At(v, j), At(v, j + 1), At(v, i)) || LeftOn(At(v, j), At(v, j - 1), At(v, i))) {
        return false;
    }
    // Partition can pass an index past n, so both are wrapped before the comparison. Edges
    // touching i or j are skipped, as the shared end would count as an intersection.
    const int ii = ((i % n) + n) % n;
    const int jj = ((j % n) + n) % n;
    for (int k = 0; k < n; ++k) {
        if ((k + 1) % n == ii || k == ii || (k + 1) % n == jj || k == jj) {
            continue;
        }
        if (SegmentsIntersect(At(v, i), At(v, j), At(v, k), At(v, k + 1))) {
            return false;
        }
    }
    return true;
}

Points CollinearSimplify(const Points& v) {
    if (v.size() < 3) {
        return v;
    }
    Points out;
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
        // Neighbours come from the input, not from the corners kept so far. An outline lying
        // wholly on one line comes out empty.
        if (Area(At(v, i - 1), At(v, i), At(v, i + 1)) != 0.0f) {
            out.push_back(At(v, i));
        }
    }
    return out;
}

constexpr int MaxDepth = 64;

// Cuts at the first reflex corner and recurses on both parts, which share the cut. A part without
// reflex corners goes out as a piece once it is small enough. Past MaxDepth a part goes out as it
// is, convex or not.
void Partition(const Points& v, int depth, std::vector<Points>& out) {
    const int n = static_cast<int>(v.size());
    if (n < 3 || depth > MaxDepth) {
        out.push_back(v);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!Reflex(v, i)) {
            continue;
        }
        float lowerDistance = std::numeric_limits<float>::max();
        float upperDistance = std::numeric_limits<float>::max();
        Vector2 lowerPoint, upperPoint;
        int lowerIndex = 0, upperIndex = 0;
        for (int j = 0; j < n; ++j) {
            // Where the extension of the edge into i meets edge (j - 1, j).
            if (Left(At(v, i - 1), At(v, i), At(v, j)) && RightOn(At(v, i - 1), At(v, i), At(v, j - 1))) {
                const Vector2 p = LineIntersect(At(v, i - 1), At(v, i), At(v, j), At(v, j - 1));
                if (Right(At(v, i + 1), At(v, i), p)) {
                    const float d = SquareDistance(At(v, i), p);
                    if (d < lowerDistance) {
                        lowerDistance = d;
                        lowerPoint = p;
                        lowerIndex = j;
                    }
                }
            }
            // Where the extension of the edge out of i meets edge (j, j + 1).
            if (Left(At(v, i + 1), At(v, i), At(v, j + 1)) && RightOn(At(v, i + 1), At(v, i), At(v, j))) {
                const Vector2 p = LineIntersect(At(v, i + 1), At(v, i), At(v, j), At(v, j + 1));
                if (Left(At(v, i - 1), At(v, i), p)) {
                    const float d = SquareDistance(At(v, i), p);
                    if (d < upperDistance) {
                        upperDistance = d;
                        upperPoint = p;
                        upperIndex = j;
                    }
                }
            }
        }
        Points lower, upper;
        // lowerIndex is the far end of the edge that was hit and upperIndex the near end, so this
        // holds when both extensions hit the same edge.
        if (lowerIndex == (upperIndex + 1) % n) {
            // No corner between the two meeting points: cut to their midpoint.
            const Vector2 p = (lowerPoint + upperPoint) * 0.5f;
            lower = Copy(i, upperIndex, v);
            lower.push_back(p);
            upper = Copy(lowerIndex, i, v);
            upper.push_back(p);
        } else {
            float bestScore = 0.0f;
            int best = lowerIndex;
            // Keeps the range running forward: with six corners, 4 to 1 becomes 4 to 7 and visits
            // 4, 5, 0, 1.
            while (upperIndex < lowerIndex) {
                upperIndex += n;
            }
            for (int j = lowerIndex; j <= upperIndex; ++j) {
                if (!CanSee(i, j, v)) {
                    continue;
                }
                // The distance part is at most 1, and the kind of corner adds 1 to 3. A convex
                // corner at squared distance 1 scores 0.5 + 1 = 1.5 and loses to a reflex one at
                // squared distance 9 with 0.1 + 2 = 2.1. The 3 goes to a cut that also resolves
                // the reflex corner at j.
                float score = 1.0f / (SquareDistance(At(v, i), At(v, j)) + 1.0f);
                if (Reflex(v, j)) {
                    score += RightOn(At(v, j - 1), At(v, j), At(v, i)) && LeftOn(At(v, j + 1), At(v, j), At(v, i))
                                 ? 3.0f
                                 : 2.0f;
                } else {
                    score += 1.0f;
                }
                if (score > bestScore) {
                    best = j;
                    bestScore = score;
                }
            }
            lower = Copy(i, best, v);
            upper = Copy(best, i, v);
        }
        if (lower.size() >= v.size() || upper.size() >= v.size()) {
            out.push_back(v); // a cut that splits nothing off: the outline crosses itself
            return;
        }
        Partition(lower, depth + 1, out);
        Partition(upper, depth + 1, out);
        return;
    }
    // No reflex corner is left, only too many corners. The halves share the cut: ten corners give
    // 0 to 5 and 5 round to 0, six each.
    if (n > FPDecomposer::MAX_POLYGON_VERTICES) {
        Partition(Copy(0, n / 2, v), depth + 1, out);
        Partition(Copy(n / 2, 0, v), depth + 1, out);
        return;
    }
    out.push_back(v);
}

} // namespace

// Cuts off one corner at a time from the ring V until two are left, and returns index triples into
// `points`. Fewer than three points give no triangles.
std::vector<std::int32_t> FPUtils::Triangulate(const std::vector<Vector2>& points) {
    std::vector<std::int32_t> indices;
    const int n = static_cast<int>(points.size());
    if (n < 3) {
        return indices;
    }
    std::vector<int> V(static_cast<std::size_t>(n));
    const bool counterClockwise = ShoelaceArea(points) > 0.0f;
    for (int v = 0; v < n; ++v) {
        V[static_cast<std::size_t>(v)] = counterClockwise ? v : n - 1 - v;
    }
    int nv = n;
    // Limits the attempts between two cuts. Without it, an outline with no removable corner would
    // keep the loop running forever.
    int count = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (count-- <= 0) {
            return indices;
        }
        int u = v;
        if (nv <= u) {
            u = 0;
        }
        v = u + 1;
        if (nv <= v) {
            v = 0;
        }
        int w = v + 1;
        if (nv <= w) {
            w = 0;
        }
        if (Snip(points, u, v, w, nv, V)) {
            indices.push_back(V[static_cast<std::size_t>(u)]);
            indices.push_back(V[static_cast<std::size_t>(v)]);
            indices.push_back(V[static_cast<std::size_t>(w)]);
            V.erase(V.begin() + v);
            --nv;
            count = 2 * nv;
        }
    }
    // V ran counterclockwise, so reversing the whole list makes each triple clockwise. A
    // counterclockwise unit square goes from 3, 0, 1, 1, 2, 3 to 3, 2, 1, 1, 0, 3.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

// Fails only when the outline turns both ways, so either winding passes and straight corners don't
// matter.
bool FPUtils::CheckIfConvex(const std::vector<Vector2>& points) {
    const std::size_t n = points.size();
    if (n < 3) {
        return true;
    }
    bool negative = false;
    bool positive = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % n];
        const Vector2 c = points[(i + 2) % n];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        negative = negative || cross < 0.0f;
        positive = positive || cross > 0.0f;
    }
    return !(negative && positive);
}

Vector2 FPUtils::ToVector2InPoints(Vector3 m) {
    return Vector2(m.x * FPhysics::METERS_TO_POINTS, m.y * FPhysics::METERS_TO_POINTS);
}

Vector3 FPUtils::ToVector3InMeters(Vector2 p) {
    return Vector3(p.x * FPhysics::POINTS_TO_METERS, p.y * FPhysics::POINTS_TO_METERS, 0.0f);
}

// Corners must run counterclockwise. A piece that simplifies to nothing is dropped.
std::vector<std::vector<Vector2>> FPDecomposer::Decompose(const std::vector<Vector2>& vertices) {
    std::vector<Points> pieces;
    Partition(vertices, 0, pieces);
    std::vector<Points> out;
    for (const Points& piece : pieces) {
        Points simplified = CollinearSimplify(piece);
        if (!simplified.empty()) {
            out.push_back(std::move(simplified));
        }
    }
    return out;
}

FPPolygonalData::FPPolygonalData(const std::vector<Vector2>& vertices, bool decompose)
    : shouldDecomposeIntoConvexPolygons(decompose), sourceVertices(vertices) {
    if (decompose) {
        std::vector<Vector2> reversed(vertices.rbegin(), vertices.rend());
        vertexPolygons = FPDecomposer::Decompose(reversed);
        for (auto& polygon : vertexPolygons) {
            std::reverse(polygon.begin(), polygon.end());
        }
    } else {
        vertexPolygons.push_back(vertices);
    }
    BuildMeshes();
}

FPPolygonalData::FPPolygonalData(std::vector<std::vector<Vector2>> polygons,
                                 std::vector<std::vector<std::int32_t>> triangles)
    : vertexPolygons(std::move(polygons)), trianglePolygons(std::move(triangles)) {
    BuildMeshes();
}

void FPPolygonalData::BuildMeshes() {
    // Supplied triangles are kept; missing entries become empty lists, which CreateMeshFromPolygon
    // fills.
    trianglePolygons.resize(vertexPolygons.size());
    meshes.clear();
    for (int i = 0; i < static_cast<int>(vertexPolygons.size()); ++i) {
        meshes.push_back(CreateMeshFromPolygon(i));
    }
}

// An index out of range gives an empty mesh. Vertices j and j + n are the same corner at z 0 and
// at the full thickness.
FPMesh FPPolygonalData::CreateMeshFromPolygon(int polygonIndex) {
    FPMesh mesh;
    if (polygonIndex < 0 || polygonIndex >= static_cast<int>(vertexPolygons.size())) {
        return mesh;
    }
    if (trianglePolygons.size() < vertexPolygons.size()) {
        trianglePolygons.resize(vertexPolygons.size());
    }
    const std::vector<Vector2>& polygon = vertexPolygons[static_cast<std::size_t>(polygonIndex)];
    std::vector<std::int32_t>& triangles = trianglePolygons[static_cast<std::size_t>(polygonIndex)];
    if (triangles.empty()) {
        triangles = FPUtils::Triangulate(polygon);
    }
    const int n = static_cast<int>(polygon.size());
    const float s = FPhysics::POINTS_TO_METERS;
    for (int z = 0; z < 2; ++z) {
        for (const Vector2& p : polygon) {
            mesh.vertices.emplace_back(p.x * s, p.y * s, static_cast<float>(z) * FPhysics::DEFAULT_Z_THICKNESS);
        }
    }
    mesh.triangles = triangles;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        mesh.triangles.push_back(triangles[t] + n);
        // The second and third corners are swapped so the far face looks the opposite way from the
        // near one.
        mesh.triangles.push_back(triangles[t + 2] + n);
        mesh.triangles.push_back(triangles[t + 1] + n);
    }
    for (int j = 0; j < n; ++j) {
        // Each outline edge becomes two side triangles. With four corners the last edge wraps
        // round and gives 3, 7, 4 and 3, 4, 0.
        const int next = (j + 1) % n;
        mesh.triangles.insert(mesh.triangles.end(), {j, n + j, n + next, j, n + next, next});
    }
    return mesh;
}
