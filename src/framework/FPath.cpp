/*
 * Keeps an outline as one vector of points plus a looping flag and turns it into geometry. The
 * building methods append to that vector, with arcs drawn from a shared point generator and
 * corners fitted between two octilinear segments. Stroke leaves the drawing to a brush, while Fill
 * lays out the triangles itself; when a rectangle is given, both clip before they add a fringe.
 * GetEdges writes into a list shared by all paths on the thread, so a caller must finish with one
 * result before asking for another. ToStream and FromStream must keep the same field order.
 */
#include "framework/FPath.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ScratchList.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"
#include "math/Direction.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr float TwoPi = 2.0f * Mathf::PI;
// Squared lengths below this are zero-length edges.
constexpr float ZeroSquaredLength = 1.1e-44f;
// Pieces of an edge this short or shorter are not made at a cut or at the end of a limited walk.
constexpr float MinEdgePiece = 0.1f;

// Calls add(point) for each point of the arc; at most FPath::MaxCurvePoints points.
template <typename Add>
void ForEachArcPoint(Vector2 centre, float radius, float startAngle, float length, bool skipLastPoint,
                     float resolutionScale, Add add) {
    length = Mathf::Clamp(length, -TwoPi, TwoPi);
    const float stepsPerTurn = static_cast<float>(Constants::CIRCLE_RESOLUTION) * resolutionScale;
    // A scale that gives no positive step count yields the start (and end) point only.
    const bool canStep = stepsPerTurn > 0.0f && std::isfinite(stepsPerTurn);
    float step = canStep ? TwoPi / stepsPerTurn : 0.0f;
    // The step takes the sign of the length, so one loop serves both directions.
    if (length < 0.0f) {
        step = -step;
    }
    const float end = startAngle + length;
    float angle = startAngle;
    int added = 0;
    while (true) {
        add(centre + Vector2(std::cos(angle), std::sin(angle)) * radius);
        ++added;
        const float next = angle + step;
        // The comparison is strict so that a step landing on the end is left to the final add and
        // not doubled. With 8 steps per turn, a quarter turn from 0 adds the points at 0 and pi/4
        // here, then the one at pi/2 below.
        const bool goOn = canStep && ((length > 0.0f && end > next) || (length < 0.0f && end < next));
        // Stopping one short of the bound leaves room for the end point.
        if (!goOn || added >= FPath::MaxCurvePoints - 1) {
            break;
        }
        angle = next;
    }
    if (!skipLastPoint) {
        add(centre + Vector2(std::cos(end), std::sin(end)) * radius);
    }
}

} // namespace

void FPath::EdgeList::AddEdge(const LineSegment& edge) {
    // The list starts with 1024 entries, so doubling always makes room. Clear resets only the
    // count, which lets later walks reuse the storage.
    if (static_cast<std::size_t>(edgeCount) == edges.size()) {
        edges.resize(edges.size() * 2);
    }
    edges[static_cast<std::size_t>(edgeCount++)] = edge;
}

FPath::EdgeList& FPath::SharedEdges() {
    // One list per thread lets const calls to GetEdges on different threads run without sharing a
    // buffer.
    thread_local EdgeList edges;
    return edges;
}

namespace {
struct TriangleIndexTag;
using TriangleIndexList = ScratchList<int, TriangleIndexTag>;
} // namespace

// A negative count gives an empty path.
FPath::FPath(int numPoints, bool isLooping)
    : points(static_cast<std::size_t>(std::max(0, numPoints))), looping(isLooping) {}

FPath::FPath(bool isLooping) : looping(isLooping) {}

void FPath::AddPoints(const std::vector<Vector2>& newPoints) {
    points.insert(points.end(), newPoints.begin(), newPoints.end());
}

void FPath::AddArc(Vector2 centre, float radius, float startAngle, float arcLength, bool skipLastPoint,
                   float resolutionScale) {
    ForEachArcPoint(centre, radius, startAngle, arcLength, skipLastPoint, resolutionScale,
                    [this](Vector2 p) { points.push_back(p); });
}

std::vector<Vector2> FPath::GenerateArc(Vector2 centre, float radius, float startAngle, float length,
                                        bool skipLastPoint, float resolutionScale) {
    std::vector<Vector2> arc;
    ForEachArcPoint(centre, radius, startAngle, length, skipLastPoint, resolutionScale,
                    [&arc](Vector2 p) { arc.push_back(p); });
    return arc;
}

void FPath::AddCircle(Vector2 centre, float radius, float resolutionScale) {
    const float wanted = std::ceil(static_cast<float>(Constants::CIRCLE_RESOLUTION) * resolutionScale);
    // Written as a negated test so that a NaN count is turned away too, before the cast to int.
    if (!(wanted > 0.0f)) {
        return;
    }
    const int n = wanted >= static_cast<float>(MaxCurvePoints) ? MaxCurvePoints : static_cast<int>(wanted);
    points.reserve(points.size() + static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = (static_cast<float>(i) / static_cast<float>(n)) * Mathf::PI;
        // Subtracting the cosine starts the circle on the left, and adding the sine goes up from
        // there: four points come out as left, top, right, bottom. The first point is not
        // repeated, so the path must be looping for the circle to close.
        points.emplace_back(centre.x - std::cos(2.0f * a) * radius, centre.y + std::sin(2.0f * a) * radius);
    }
}

bool FPath::AddCorner(const LineSegment& line0, const LineSegment& line1, float radius) {
    if (!Mathf::PointsEqual(line0.End(), line1.Start())) {
        return false;
    }
    const CardinalDirection d0 = Direction::FromVector(line0.Direction());
    const CardinalDirection d1 = Direction::FromVector(line1.Direction());
    // Straight on or straight back there is no turn to round, and on a reversal the two tangents
    // cancel and leave no bisector, so the corner point alone is added.
    if (d0 == d1 || d0 == Direction::Opposite(d1)) {
        AddPoint(line0.End());
        return true;
    }
    // Taking at most 0.4 of the shorter line keeps the arcs at both ends of a line from meeting.
    // With lines of 10 and 4 and a radius of 3, r is 1.6.
    const float r = std::min(radius, 0.4f * std::min(line0.Length(), line1.Length()));
    const Vector2 t0 = Vector2Extensions::GetTangent(line0.Direction()).Normalized();
    const Vector2 t1 = Vector2Extensions::GetTangent(line1.Direction()).Normalized();
    const Vector2 bisector = (t0 + t1).Normalized();
    // The sign tells whether line1 bends towards t0 or away from it, which puts the centre on the
    // inner side of the corner.
    const int m = Vector2::Dot(t0, line1.Direction()) > 0.0f ? 1 : -1;
    const Vector2 centre = line0.End() + bisector * (r * static_cast<float>(m));
    // r is the distance from the corner to the centre, not the arc's radius. The projection onto
    // t0 gives the centre's distance from line0, so the arc touches the line; at a right angle
    // that is about 0.71 r.
    const float arcRadius = std::fabs(Vector2::Dot(t0, centre - line0.End()));
    const float startAngle = Direction::ToRadians(Direction::Rotate(d0, -2 * m));
    const float endAngle = Direction::ToRadians(Direction::Rotate(d1, -2 * m));
    // Folding the difference into half a turn either way makes the arc take the short way round.
    // From 3pi/2 to 0 the raw sweep is -3pi/2, which becomes pi/2.
    float sweep = std::fmod(endAngle - startAngle, TwoPi);
    if (sweep > Mathf::PI) {
        sweep -= TwoPi;
    } else if (sweep < -Mathf::PI) {
        sweep += TwoPi;
    }
    // At least one step, because the loop divides by this count. Both ends are included, so steps
    // + 1 points are added.
    const int steps = std::max(1, Direction::Difference(d0, d1) * (Constants::CIRCLE_RESOLUTION / 8));
    for (int i = 0; i <= steps; ++i) {
        const float a = startAngle + sweep * static_cast<float>(i) / static_cast<float>(steps);
        AddPoint(centre + Vector2(std::cos(a), std::sin(a)) * arcRadius);
    }
    return true;
}

void FPath::SetPoint(int index, Vector2 point) {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("FPath: point index out of range");
    }
    points[static_cast<std::size_t>(index)] = point;
}

Vector2 FPath::GetPoint(int index) const {
    const int n = count();
    // With 5 points, -1 becomes 4 and 9 becomes 4 as well. Indices further out fall through to the
    // range check and throw.
    if (looping && n > 0 && index >= -n && index < 2 * n) {
        index = (index + n) % n;
    }
    if (index < 0 || index >= n) {
        throw std::out_of_range("FPath: point index out of range");
    }
    return points[static_cast<std::size_t>(index)];
}

float FPath::length() const {
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += Vector2::Distance(points[i - 1], points[i]);
    }
    return total;
}

std::shared_ptr<FGeo> FPath::Stroke(const FBrush& brush, FStrokePosition position, bool indexGeo,
                                    float previouslyStrokedLength, std::optional<Rect> clipRect,
                                    bool generateAlphaFringe) const {
    Veldra::Debug::Assert(count() > 1, "FPath: stroke of a path of {0} points.", count());
    // The brush makes the fringe only when nothing will be clipped; otherwise it is added after
    // Clip, so that it follows the cut edges as well.
    std::shared_ptr<FGeo> geo =
        brush.Stroke(*this, position, generateAlphaFringe && !clipRect.has_value(), indexGeo, previouslyStrokedLength);
    if (clipRect.has_value() && geo != nullptr) {
        geo->Clip(*clipRect);
        if (generateAlphaFringe) {
            geo->AddAlphaFringe();
        }
    }
    return geo;
}

std::shared_ptr<FGeo> FPath::Fill(FFillType type, std::optional<Rect> clipRect, bool generateAlphaFringe) const {
    const int n = count();
    Veldra::Debug::Assert(n > 2, "FPath: fill of a path of {0} points.", n);
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    auto corner = [&geo](Vector2 p) { geo->AddVertex(p, true); };
    const auto p = [this](int i) { return points[static_cast<std::size_t>(i)]; };
    switch (type) {
    // One triangle per edge around the middle of the bounding box, which is not the centroid. The
    // closing edge is filled even on an open path.
    case FFillType::TriangleFanMidpoint: {
        if (n == 0) {
            break;
        }
        Vector2 lo = points[0];
        Vector2 hi = points[0];
        for (Vector2 q : points) {
            lo = Vector2::Min(lo, q);
            hi = Vector2::Max(hi, q);
        }
        const Vector2 middle((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
        for (int i = 0; i < n; ++i) {
            corner(middle);
            corner(p(i));
            corner(p((i + 1) % n));
        }
        break;
    }
    case FFillType::Concave: {
        // The lease must live as long as triangleIndices, which refers to the list it holds.
        TriangleIndexList::Lease lease;
        std::vector<int>& triangleIndices = *lease;
        Geometry::TriangulateConcavePath(points, triangleIndices);
        for (int index : triangleIndices) {
            if (index >= 0 && index < n) {
                corner(p(index));
            }
        }
        break;
    }
    // The points are two rows of h, with i facing h + i, and each strip is a quad of two
    // triangles. With 6 points h is 3: an open path gives quads 0-3-1-4 and 1-4-2-5, and a looping
    // one also joins 2-5 back to 0-3. With an odd count the last point is unused.
    case FFillType::HalfColumn: {
        const int h = n / 2;
        if (h == 0) {
            break;
        }
        const int strips = h - 1 + (looping ? 1 : 0);
        for (int i = 0; i < strips; ++i) {
            const int k = (i + 1) % h;
            corner(p(i));
            corner(p(h + i));
            corner(p(k));
            corner(p(k));
            corner(p(h + i));
            corner(p(h + k));
        }
        break;
    }
    // Triangles share point 0: 5 points give 0-1-2, 0-2-3 and 0-3-4. This covers the area properly
    // only if point 0 sees the whole outline, as in a convex one.
    case FFillType::TriangleFan:
    default:
        for (int i = 0; i + 2 < n; ++i) {
            corner(p(0));
            corner(p(i + 1));
            corner(p(i + 2));
        }
        break;
    }
    if (clipRect.has_value()) {
        geo->Clip(*clipRect);
        if (generateAlphaFringe) {
            geo->AddAlphaFringe();
        }
    } else if (generateAlphaFringe) {
        // Without clipping the fringe is built from this path, not from the geometry alone.
        geo->AddAlphaFringe(*this, false);
    }
    return geo;
}

std::optional<std::vector<Triangle>> FPath::Triangulate() const {
    Veldra::Debug::Assert(count() > 2, "FPath: triangulation of a path of {0} points.", count());
    std::vector<int> triangleIndices;
    if (!Geometry::TriangulateConcavePath(points, triangleIndices)) {
        return std::nullopt;
    }
    std::vector<Triangle> triangles;
    triangles.reserve(triangleIndices.size() / 3);
    // Each three indices make one triangle, and an incomplete last group is ignored.
    for (std::size_t i = 0; i + 2 < triangleIndices.size(); i += 3) {
        triangles.emplace_back(points[static_cast<std::size_t>(triangleIndices[i])],
                               points[static_cast<std::size_t>(triangleIndices[i + 1])],
                               points[static_cast<std::size_t>(triangleIndices[i + 2])]);
    }
    return triangles;
}

const FPath::EdgeList& FPath::GetEdges(float maxLength, float cutAt) const {
    EdgeList& edges = SharedEdges();
    edges.Clear();
    const int n = count();
    if (n < 2) {
        return edges;
    }
    // A looping path is walked whole, whatever maxLength and cutAt say.
    if (maxLength == -1.0f || looping) {
        const int last = looping ? n - 1 : n - 2;
        Vector2 s = points[0];
        for (int i = 0; i <= last; ++i) {
            const Vector2 e = i + 1 < n ? points[static_cast<std::size_t>(i + 1)] : points[0];
            // s stays at the last kept point, so the next edge starts there and the chain has no
            // gap.
            if ((e - s).SqrMagnitude() < ZeroSquaredLength) {
                continue;
            }
            edges.AddEdge(LineSegment(s, e));
            s = e;
        }
        return edges;
    }
    // For points at x 0, 10 and 20 with maxLength 15 and cutAt 4, the edges are 0 to 4, 4 to 10
    // and 10 to 15.
    float walked = 0.0f;
    for (int i = 1; i < n; ++i) {
        Vector2 s = points[static_cast<std::size_t>(i - 1)];
        const Vector2 delta = points[static_cast<std::size_t>(i)] - s;
        if (delta.SqrMagnitude() < ZeroSquaredLength) {
            // A repeated point has no direction to walk in.
            continue;
        }
        float len = delta.Magnitude();
        const Vector2 dir = delta / len;
        if (maxLength > cutAt && walked < cutAt && cutAt < walked + len) {
            const float local = cutAt - walked;
            if (local > MinEdgePiece) {
                const Vector2 cut = s + dir * local;
                edges.AddEdge(LineSegment(s, cut));
                // The rest of the segment carries on from the cut, so s, len and walked must move
                // together for the end distance to stay right.
                s = cut;
                len -= local;
                walked = cutAt;
            }
        }
        float endDistance = walked + len;
        Vector2 e = points[static_cast<std::size_t>(i)];
        if (maxLength <= endDistance) {
            // A last piece that would be too short is dropped, so the walk can end slightly before
            // maxLength. A maxLength of zero gives no edges.
            if (maxLength - walked < MinEdgePiece) {
                break;
            }
            e = s + dir * (maxLength - walked);
            endDistance = maxLength;
        }
        edges.AddEdge(LineSegment(s, e));
        if (maxLength <= endDistance) {
            break;
        }
        walked = endDistance;
    }
    return edges;
}

void FPath::Reverse() {
    std::reverse(points.begin(), points.end());
}

bool FPath::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(count());
    writer.WriteByte(looping ? 1 : 0);
    for (Vector2 p : points) {
        writer.WriteSingle(p.x);
        writer.WriteSingle(p.y);
    }
    return true;
}

std::shared_ptr<FPath> FPath::FromStream(BinaryReader& reader) {
    // Each point takes 8 bytes, two floats. The count is checked through Ok before it sizes the
    // path.
    const int n = reader.ReadCount(MaxRecordPoints, 8);
    const std::uint8_t loopingByte = reader.ReadByte();
    if (!reader.Ok()) {
        return nullptr;
    }
    if (loopingByte > 1) {
        reader.Fail();
        return nullptr;
    }
    auto path = std::make_shared<FPath>(n, loopingByte == 1);
    for (int i = 0; i < n; ++i) {
        const float x = reader.ReadSingle();
        const float y = reader.ReadSingle();
        if (!std::isfinite(x) || !std::isfinite(y)) {
            // Failing the reader as well as returning null lets the code that owns the stream see
            // the error.
            reader.Fail();
            return nullptr;
        }
        path->points[static_cast<std::size_t>(i)] = Vector2(x, y);
    }
    // Catches a stream that ran out while the points were read.
    if (!reader.Ok()) {
        return nullptr;
    }
    return path;
}
