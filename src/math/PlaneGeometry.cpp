#include "math/PlaneGeometry.h"

#include "base/Debug.h"
#include "engine/Mathf.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

float Cross(Vector2 a, Vector2 b) {
    return Vector2Extensions::Cross(a, b);
}

float SignOf(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Clipping works on at most 16 triangles: each side of the rectangle at most doubles the count.
constexpr std::size_t MaxClipTriangles = 16;

struct TriangleBuffer {
    std::array<Vector2, MaxClipTriangles * 3> points;
    std::size_t count = 0; // triangles
};

enum class ClipSide { XMin, XMax, YMin, YMax };

bool IsOutside(Vector2 p, ClipSide side, float bound) {
    switch (side) {
    case ClipSide::XMin:
        return p.x < bound;
    case ClipSide::XMax:
        return p.x > bound;
    case ClipSide::YMin:
        return p.y < bound;
    case ClipSide::YMax:
        return p.y > bound;
    }
    return false;
}

Vector2 Crossing(Vector2 a, Vector2 b, ClipSide side, float bound) {
    bool onX = side == ClipSide::XMin || side == ClipSide::XMax;
    float fraction = onX ? (bound - a.x) / (b.x - a.x) : (bound - a.y) / (b.y - a.y);
    return a + (b - a) * fraction;
}

// Clips every triangle of `in` against one side and fans the kept polygon of each into `out`.
void ClipAgainst(const TriangleBuffer& in, TriangleBuffer& out, ClipSide side, float bound) {
    out.count = 0;
    for (std::size_t t = 0; t < in.count; ++t) {
        Vector2 kept[4];
        int keptCount = 0;
        for (int e = 0; e < 3; ++e) {
            Vector2 a = in.points[t * 3 + static_cast<std::size_t>(e)];
            Vector2 b = in.points[t * 3 + static_cast<std::size_t>((e + 1) % 3)];
            bool aOut = IsOutside(a, side, bound);
            bool bOut = IsOutside(b, side, bound);
            if (!aOut) {
                kept[keptCount++] = a;
                if (bOut) {
                    kept[keptCount++] = Crossing(a, b, side, bound);
                }
            } else if (!bOut) {
                kept[keptCount++] = Crossing(a, b, side, bound);
            }
        }
        for (int k = 2; k < keptCount; ++k) {
            std::size_t base = out.count * 3;
            out.points[base] = kept[0];
            out.points[base + 1] = kept[k - 1];
            out.points[base + 2] = kept[k];
            ++out.count;
        }
    }
}

// Welding: every point moves onto the first earlier point (already moved itself) closer than WeldDistance.
//
// Done literally that is quadratic. It has a shape that makes it near linear: the values left after welding are
// pairwise either bit-identical or at least WeldDistance apart (a value close to an earlier one would have moved
// onto it), so a point moves exactly onto the lowest-indexed "representative" (a point that did not move) close
// to its original position, and a later close value can only be that same value again. Representatives are
// kept in a hash of square cells keyed on quantised positions; a query looks at the few cells that its
// tolerance square touches. Quantising is monotonic (floor of the double, clamped), so every point within the
// tolerance of the query lies in one of those cells, whatever the cell boundaries.
//
// Welding a welded list changes nothing, so the welder also remembers the list it produced last: a list that
// starts with (bitwise) the same points has that prefix welded already, and only the rest is searched. That
// keeps a loop that clips triangle after triangle into one list, welding the whole list each time, linear.
constexpr float WeldDistance = 0.001f;

static_assert(sizeof(Vector2) == 2 * sizeof(float) && std::is_trivially_copyable_v<Vector2>);

class PointWelder {
public:
    void Weld(std::vector<Vector2>& points);

private:
    // Cells four times the tolerance wide; the query reaches 1.5 tolerances out (the float distance test lets a
    // true distance a few ulps above the tolerance through), so it touches at most two cells per axis.
    static constexpr double CellSize = 4.0 * WeldDistance;
    static constexpr double QueryReach = 1.5 * WeldDistance;
    static constexpr double KeyLimit = 4.0e18; // inside int64, far beyond any finite float / CellSize of use

    struct CellSlot {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int32_t first = -1; // lowest representative in the cell (-1: slot empty)
        std::int32_t last = -1;  // highest, where the next one is linked on
    };

    static std::int64_t Key(double coordinate) {
        double q = std::floor(coordinate / CellSize);
        return static_cast<std::int64_t>(std::clamp(q, -KeyLimit, KeyLimit));
    }
    static std::size_t Hash(std::int64_t x, std::int64_t y) {
        std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<std::uint64_t>(y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void Clear();
    CellSlot* FindSlot(std::int64_t x, std::int64_t y);
    void Insert(std::int32_t index, Vector2 p);
    std::int32_t FirstClose(Vector2 p) const;
    void Grow();

    std::vector<Vector2> welded;          // the last list produced: a prefix of it is welded wherever it recurs
    std::vector<std::int32_t> nextInCell; // per point index: the next representative in its cell, or -1
    std::vector<CellSlot> slots;          // open addressing, a power of two long
    std::vector<std::size_t> usedSlots;   // slots holding a cell, for clearing and growing
};

void PointWelder::Clear() {
    for (std::size_t slot : usedSlots) {
        slots[slot] = CellSlot();
    }
    usedSlots.clear();
}

PointWelder::CellSlot* PointWelder::FindSlot(std::int64_t x, std::int64_t y) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = Hash(x, y) & mask;; i = (i + 1) & mask) {
        CellSlot& slot = slots[i];
        if (slot.first < 0 || (slot.x == x && slot.y == y)) {
            return &slot;
        }
    }
}

void PointWelder::Grow() {
    std::vector<CellSlot> old;
    old.swap(slots);
    slots.assign(std::max<std::size_t>(64, old.size() * 2), CellSlot());
    usedSlots.clear();
    for (const CellSlot& cell : old) {
        if (cell.first >= 0) {
            CellSlot* slot = FindSlot(cell.x, cell.y);
            *slot = cell;
            usedSlots.push_back(static_cast<std::size_t>(slot - slots.data()));
        }
    }
}

void PointWelder::Insert(std::int32_t index, Vector2 p) {
    if ((usedSlots.size() + 1) * 2 > slots.size()) {
        Grow();
    }
    CellSlot* slot = FindSlot(Key(p.x), Key(p.y));
    nextInCell[static_cast<std::size_t>(index)] = -1;
    if (slot->first < 0) {
        slot->x = Key(p.x);
        slot->y = Key(p.y);
        slot->first = index;
        usedSlots.push_back(static_cast<std::size_t>(slot - slots.data()));
    } else {
        nextInCell[static_cast<std::size_t>(slot->last)] = index;
    }
    slot->last = index;
}

std::int32_t PointWelder::FirstClose(Vector2 p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || slots.empty()) {
        return -1; // a non-finite point is close to nothing
    }
    const std::int64_t x0 = Key(static_cast<double>(p.x) - QueryReach);
    const std::int64_t x1 = Key(static_cast<double>(p.x) + QueryReach);
    const std::int64_t y0 = Key(static_cast<double>(p.y) - QueryReach);
    const std::int64_t y1 = Key(static_cast<double>(p.y) + QueryReach);
    const std::size_t mask = slots.size() - 1;
    std::int32_t best = -1;
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            std::size_t i = Hash(x, y) & mask;
            while (slots[i].first >= 0 && (slots[i].x != x || slots[i].y != y)) {
                i = (i + 1) & mask;
            }
            // Representatives of a cell are linked in rising order: the first close one is the cell's lowest.
            for (std::int32_t r = slots[i].first; r >= 0 && (best < 0 || r < best);
                 r = nextInCell[static_cast<std::size_t>(r)]) {
                if (Vector2::Distance(welded[static_cast<std::size_t>(r)], p) < WeldDistance) {
                    best = r;
                    break;
                }
            }
        }
    }
    return best;
}

void PointWelder::Weld(std::vector<Vector2>& points) {
    const std::size_t n = points.size();
    // The longest prefix that is bitwise the last list produced.
    std::size_t same = std::min(n, welded.size());
    if (same > 0 && std::memcmp(points.data(), welded.data(), same * sizeof(Vector2)) != 0) {
        std::size_t k = 0;
        while (std::memcmp(&points[k], &welded[k], sizeof(Vector2)) == 0) {
            ++k;
        }
        same = k;
    }
    if (same < welded.size()) {
        // Start again from the prefix that still holds (already welded: its points stay as they are).
        welded.resize(same);
        Clear();
        nextInCell.resize(same);
        for (std::size_t i = 0; i < same; ++i) {
            Vector2 p = welded[i];
            if (std::isfinite(p.x) && std::isfinite(p.y) && FirstClose(p) < 0) {
                Insert(static_cast<std::int32_t>(i), p);
            }
        }
    }
    nextInCell.resize(n);
    welded.reserve(n);
    for (std::size_t j = same; j < n; ++j) {
        const Vector2 p = points[j];
        const std::int32_t anchor = FirstClose(p);
        if (anchor >= 0) {
            points[j] = welded[static_cast<std::size_t>(anchor)];
            welded.push_back(points[j]);
        } else {
            welded.push_back(p);
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                Insert(static_cast<std::int32_t>(j), p);
            }
        }
    }
}

// One per thread: ClipTriangle is a static function callers use from any thread.
PointWelder& Welder() {
    thread_local PointWelder welder;
    return welder;
}

} // namespace

bool Geometry::IsPointInTriangle(Vector2 point, Vector2 p0, Vector2 p1, Vector2 p2) {
    float area = 0.5f * (-p1.y * p2.x + p0.y * (p2.x - p1.x) + p0.x * (p1.y - p2.y) + p1.x * p2.y);
    float sign = area < 0.0f ? -1.0f : 1.0f;
    float s = (p0.y * p2.x - p0.x * p2.y + (p2.y - p0.y) * point.x + (p0.x - p2.x) * point.y) * sign;
    float t = (p0.x * p1.y - p0.y * p1.x + (p0.y - p1.y) * point.x + (p1.x - p0.x) * point.y) * sign;
    return s > 0.0f && t > 0.0f && (s + t) < 2.0f * area * sign;
}

bool Geometry::TryLineIntersection(Vector2 line0Point, CardinalDirection line0Direction, Vector2 line1Point,
                                   CardinalDirection line1Direction, Vector2& intersection) {
    intersection = Vector2();
    if (line0Direction == CardinalDirection::NONE || line1Direction == CardinalDirection::NONE ||
        line0Direction == line1Direction || line0Direction == Direction::Opposite(line1Direction)) {
        return false;
    }
    Vector2 v0 = Direction::ToVector(line0Direction);
    Vector2 v1 = Direction::ToVector(line1Direction);
    Vector2 axisPoint;
    Vector2 axisVector;
    Vector2 otherPoint;
    Vector2 otherVector;
    if (v0.x == 0.0f || v0.y == 0.0f) {
        axisPoint = line0Point;
        axisVector = v0;
        otherPoint = line1Point;
        otherVector = v1;
    } else if (v1.x == 0.0f || v1.y == 0.0f) {
        axisPoint = line1Point;
        axisVector = v1;
        otherPoint = line0Point;
        otherVector = v0;
    } else {
        return false;
    }
    if (axisVector.x != 0.0f) {
        // Horizontal: the other line reaches its y.
        float y = axisPoint.y;
        intersection = {otherPoint.x + (y - otherPoint.y) / otherVector.y * otherVector.x, y};
    } else {
        float x = axisPoint.x;
        intersection = {x, otherPoint.y + (x - otherPoint.x) / otherVector.x * otherVector.y};
    }
    return true;
}

bool Geometry::TryLineSegmentIntersection(const LineSegment& line0, const LineSegment& line1, Vector2& intersection,
                                          bool extendToForceIntersection) {
    intersection = Vector2();
    Vector2 p = line0.Start();
    Vector2 r = line0.Direction() * line0.Length();
    Vector2 q = line1.Start();
    Vector2 s = line1.Direction() * line1.Length();
    Vector2 w = q - p;
    float rxs = Cross(r, s);
    float wxr = Cross(w, r);
    if (rxs != 0.0f) {
        float t = Cross(w, s) / rxs;
        float u = wxr / rxs;
        if (!extendToForceIntersection &&
            (!Mathf::Approximately(t, Mathf::Clamp01(t)) || !Mathf::Approximately(u, Mathf::Clamp01(u)))) {
            return false;
        }
        intersection = p + line0.Direction() * (t * line0.Length());
        return true;
    }
    if (wxr != 0.0f) {
        return false;
    }
    float rr = Vector2::Dot(r, r);
    float t0 = Vector2::Dot(w, r) / rr;
    float t1 = Vector2::Dot(w + s, r) / rr;
    if ((t0 < 0.0f && t1 < 0.0f) || (t0 > 1.0f && t1 > 1.0f)) {
        return false;
    }
    intersection = p + r * ((Mathf::Clamp01(t0) + Mathf::Clamp01(t1)) * 0.5f);
    return true;
}

Vector2 Geometry::GetExtrudedLineSegmentIntersection(const LineSegment& line0, const LineSegment& line1,
                                                     float extrusion) {
    if (line0.IsNull()) {
        return line1.Start() - line1.Normal() * extrusion;
    }
    if (line1.IsNull() ||
        (line0.Direction() - line1.Direction()).SqrMagnitude() < Mathf::PointEqualitySquaredDistance) {
        return line0.End() - line0.Normal() * extrusion;
    }
    // The texts are built only when the check fails: this runs for every corner of every stroke.
    if (!Mathf::PointsEqual(line0.End(), line1.Start())) {
        Veldra::Debug::Assert(false, "Geometry: extruded segments do not meet: {0} and {1}", line0.ToString(),
                              line1.ToString());
    }
    if (extrusion == 0.0f) {
        return line0.End();
    }
    Vector2 shift0 = line0.Normal() * -extrusion;
    Vector2 shift1 = line1.Normal() * -extrusion;
    LineSegment shifted0(line0.Start() + shift0, line0.End() + shift0);
    LineSegment shifted1(line1.Start() + shift1, line1.End() + shift1);
    Vector2 corner;
    if (TryLineSegmentIntersection(shifted0, shifted1, corner, true)) {
        return corner;
    }
    return line0.End() + ((line0.Normal() + line1.Normal()) / 2.0f).Normalized() * -extrusion;
}

float Geometry::GetClosestPointOnLineSegment(const LineSegment& lineSegment, Vector2 point) {
    Vector2 v = lineSegment.End() - lineSegment.Start();
    float lengthSquared = v.SqrMagnitude();
    if (lengthSquared == 0.0f) {
        return 0.0f;
    }
    return Mathf::Clamp01(Vector2::Dot(point - lineSegment.Start(), v) / lengthSquared);
}

float Geometry::GetSquaredDistance(const LineSegment& lineSegment, Vector2 point) {
    Vector2 v = lineSegment.End() - lineSegment.Start();
    Vector2 closest = lineSegment.Start() + v * GetClosestPointOnLineSegment(lineSegment, point);
    return (point - closest).SqrMagnitude();
}

float Geometry::GetDistance(const LineSegment& lineSegment, Vector2 point) {
    return std::sqrt(GetSquaredDistance(lineSegment, point));
}

float Geometry::GetDistance(const LineSegment& segmentA, const LineSegment& segmentB) {
    Vector2 ignored;
    if (TryLineSegmentIntersection(segmentA, segmentB, ignored, false)) {
        return 0.0f;
    }
    float best = GetDistance(segmentA, segmentB.Start());
    best = std::min(best, GetDistance(segmentA, segmentB.End()));
    best = std::min(best, GetDistance(segmentB, segmentA.Start()));
    return std::min(best, GetDistance(segmentB, segmentA.End()));
}

void Geometry::ClipTriangle(Vector2 v0, Vector2 v1, Vector2 v2, const Rect& clipRect,
                            std::vector<Vector2>& clippedTriangles) {
    float xMin = clipRect.x;
    float xMax = clipRect.x + clipRect.width;
    float yMin = clipRect.y;
    float yMax = clipRect.y + clipRect.height;
    bool allOutside = (v0.x < xMin && v1.x < xMin && v2.x < xMin) || (v0.x > xMax && v1.x > xMax && v2.x > xMax) ||
                      (v0.y < yMin && v1.y < yMin && v2.y < yMin) || (v0.y > yMax && v1.y > yMax && v2.y > yMax);
    if (!allOutside) {
        TriangleBuffer a;
        TriangleBuffer b;
        a.points[0] = v0;
        a.points[1] = v1;
        a.points[2] = v2;
        a.count = 1;
        ClipAgainst(a, b, ClipSide::XMin, xMin);
        ClipAgainst(b, a, ClipSide::XMax, xMax);
        ClipAgainst(a, b, ClipSide::YMin, yMin);
        ClipAgainst(b, a, ClipSide::YMax, yMax);
        clippedTriangles.insert(clippedTriangles.end(), a.points.begin(),
                                a.points.begin() + static_cast<std::ptrdiff_t>(a.count * 3));
    }
    // Welding covers the whole list, so triangles of earlier calls share the new triangles' corners.
    WeldPoints(clippedTriangles);
}

void Geometry::WeldPoints(std::vector<Vector2>& points) {
    Welder().Weld(points);
}

bool Geometry::TriangulateConcavePath(const std::vector<Vector2>& path, std::vector<int>& triangleIndices) {
    // Clipping in the wrong winding can "succeed" on a concave outline by taking a reflex corner as an ear
    // (a triangle outside the outline), so the winding the outline actually has is tried first; clockwise
    // first when the area cannot tell.
    double twiceArea = 0.0;
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
        Vector2 p = path[i];
        Vector2 q = path[(i + 1) % n];
        twiceArea += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    const bool clockwiseFirst = twiceArea <= 0.0;
    const std::size_t before = triangleIndices.size();
    if (TryEarClippingTriangulation(path, triangleIndices, clockwiseFirst)) {
        return true;
    }
    triangleIndices.resize(before);
    if (TryEarClippingTriangulation(path, triangleIndices, !clockwiseFirst)) {
        return true;
    }
    triangleIndices.resize(before);
    return false;
}

bool Geometry::TryEarClippingTriangulation(const std::vector<Vector2>& path, std::vector<int>& triangleIndices,
                                           bool pathIsClockwise) {
    const int n = static_cast<int>(path.size());
    if (n < 3) {
        return false;
    }
    std::vector<int> remaining(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        remaining[static_cast<std::size_t>(i)] = i;
    }
    triangleIndices.reserve(triangleIndices.size() + static_cast<std::size_t>(n - 2) * 3);
    auto at = [&path](int index) { return path[static_cast<std::size_t>(index)]; };

    while (remaining.size() > 3) {
        const int m = static_cast<int>(remaining.size());
        int earPosition = -1;
        for (int k = 0; k < m && earPosition < 0; ++k) {
            int c = remaining[static_cast<std::size_t>(k)];
            int b = remaining[static_cast<std::size_t>((k - 1 + m) % m)];
            int a = remaining[static_cast<std::size_t>((k + 1) % m)];
            Vector2 e1 = at(c) - at(b);
            Vector2 e2 = at(a) - at(c);
            Vector2 t1 = Vector2Extensions::GetTangent(e1);
            float turn = Vector2::Dot(t1, e2);
            if (pathIsClockwise ? turn < 0.0f : turn > 0.0f) {
                continue;
            }
            Vector2 t2 = Vector2Extensions::GetTangent(e2);
            Vector2 t3 = Vector2Extensions::GetTangent(at(b) - at(a));
            bool blocked = false;
            for (int o : remaining) {
                if (o == a || o == b || o == c) {
                    continue;
                }
                Vector2 p = at(o);
                float s1 = SignOf(Vector2::Dot(t1, p - at(b)));
                float s2 = SignOf(Vector2::Dot(t2, p - at(c)));
                float s3 = SignOf(Vector2::Dot(t3, p - at(a)));
                if (s1 == s2 && s2 == s3) {
                    blocked = true;
                    break;
                }
            }
            if (!blocked) {
                triangleIndices.push_back(b);
                triangleIndices.push_back(c);
                triangleIndices.push_back(a);
                earPosition = k;
            }
        }
        if (earPosition < 0) {
            return false;
        }
        remaining.erase(remaining.begin() + earPosition);
    }
    triangleIndices.push_back(remaining[0]);
    triangleIndices.push_back(remaining[1]);
    triangleIndices.push_back(remaining[2]);
    return true;
}
