#pragma once
// An outline: an ordered list of 2D points, open or looping (an implicit closing edge from the last point back to
// the first). Paths are built point by point, with arcs, circles and rounded octilinear corners, and turned into
// meshes by Fill (the enclosed area) or Stroke (a band along the path, drawn by a brush). Angles are radians
// counter-clockwise from +x, y up.

#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FBrush.h"
#include "framework/FFillType.h"
#include "math/LineSegment.h"
#include "math/Triangle.h"

#include <memory>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;
class FGeo;

class FPath {
public:
    // Bound of the point count of a stored record (the bytes must be there as well).
    static constexpr int MaxRecordPoints = 1 << 20;
    // Bound of the points one arc or circle may add.
    static constexpr int MaxCurvePoints = 0xffff;

    // The list that GetEdges refills, one per thread; valid until the thread's next GetEdges.
    class EdgeList {
    public:
        EdgeList() : edges(1024) {}
        void Clear() { edgeCount = 0; }
        void AddEdge(const LineSegment& edge);
        const LineSegment& Item(int index) const { return edges[static_cast<std::size_t>(index)]; }
        const LineSegment& operator[](int index) const { return Item(index); }
        int Length() const { return edgeCount; }

    private:
        std::vector<LineSegment> edges; // doubled whenever full
        int edgeCount = 0;
    };

    // numPoints points at (0, 0), to be set with SetPoint.
    FPath(int numPoints, bool looping);
    explicit FPath(bool looping);

    void AddPoint(Vector2 point) { points.push_back(point); }
    void AddPoints(const std::vector<Vector2>& newPoints);
    void AddArc(Vector2 centre, float radius, float startAngle, float length, bool skipLastPoint,
                float resolutionScale);
    // Points from startAngle over `length` (clamped to one turn either way; negative runs clockwise), spaced by
    // a full circle's CIRCLE_RESOLUTION x resolutionScale steps, ending exactly at the end angle unless skipped.
    static std::vector<Vector2> GenerateArc(Vector2 centre, float radius, float startAngle, float length,
                                            bool skipLastPoint, float resolutionScale);
    // ceil(CIRCLE_RESOLUTION x resolutionScale) points clockwise from the leftmost point.
    void AddCircle(Vector2 centre, float radius, float resolutionScale);
    // A rounded corner where line0 ends and line1 starts; false (nothing added) when they do not meet.
    bool AddCorner(const LineSegment& line0, const LineSegment& line1, float radius);
    void Clear() { points.clear(); }

    // No wrapping; the index must be below the count.
    void SetPoint(int index, Vector2 point);
    void SetPoint(int index, float x, float y) { SetPoint(index, Vector2(x, y)); }
    // Wraps once on a looping path (-1 is the last point); must be in range on an open one.
    Vector2 GetPoint(int index) const;
    const std::vector<Vector2>& Points() const { return points; }

    int count() const { return static_cast<int>(points.size()); }
    int Count() const { return count(); }
    bool isLooping() const { return looping; }
    void SetIsLooping(bool value) { looping = value; }
    // Sum of the distances between consecutive points; a looping path's closing edge is not counted.
    float length() const;

    // The band the brush draws along the path, clipped when a rectangle is given, or nothing. Still being built.
    std::shared_ptr<FGeo> Stroke(const FBrush& brush, FStrokePosition position, bool indexGeo,
                                 float previouslyStrokedLength, std::optional<Rect> clipRect,
                                 bool generateAlphaFringe) const;
    // The enclosed area as an indexed Triangle geometry, still being built.
    std::shared_ptr<FGeo> Fill(FFillType type, std::optional<Rect> clipRect, bool generateAlphaFringe) const;
    // The closed path as triangles; nothing when it cannot be triangulated.
    std::optional<std::vector<Triangle>> Triangulate() const;

    // The path's edges, merging repeated points. With a maxLength other than -1 on an open path the edges end
    // at that distance along it and the edge under `cutAt` is split there.
    const EdgeList& GetEdges(float maxLength, float cutAt) const;

    void Reverse();

    // int32 count, one byte looping (0 or 1), then float32 x and y per point; true.
    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a negative or oversized count, a looping byte other than 0 or 1, a coordinate that is not
    // finite, or a truncated stream.
    static std::shared_ptr<FPath> FromStream(BinaryReader& reader);

private:
    static EdgeList& SharedEdges();

    std::vector<Vector2> points;
    bool looping = false;
};
