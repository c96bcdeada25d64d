#pragma once
// A city's collision model of its water: every obstacle edge as a segment, the water area as triangles, and a
// tree of axis-aligned rectangles so that point and segment queries only touch nearby geometry. Built-in
// cities store the hull ready-made (FromStream); user-made maps build it from their obstacle outlines
// (FromUGC); the city compiler builds a balanced tree (Build) and writes it (ToStream).
//
// Queries reuse one flag per hull edge so that an edge listed by several tree nodes is tested once per query
// segment; they allocate nothing. Main thread only.

#include "base/JSON.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "math/LineSegment.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class BinaryReader;
class BinaryWriter;
class ObstacleHull;
class Track;
class TrackPosition;

class ObstacleHullNode {
public:
    explicit ObstacleHullNode(const Rect& bounds);

    // One node record and its children. Nothing on a short or malformed record (an edge index outside
    // 0..lineCount-1, a tree deeper than MaxDepth); the reader is then failed.
    static std::unique_ptr<ObstacleHullNode> FromStream(BinaryReader& reader, int lineCount, int depth = 0);
    bool ToStream(BinaryWriter& writer) const;

    static constexpr int MaxDepth = 48;
    static constexpr int MaxTriangles = 1 << 20;

    // Strictly inside a water triangle of this node or of a child, while the point lies in the rectangles.
    bool IsPointInObstacle(Vector2 point) const;
    // xMin <= x < xMax and yMin <= y < yMax.
    bool IsPointInRect(Vector2 point) const;
    // True for the null rectangle at the origin, when an end lies in the rectangle, or when the segment meets
    // a side.
    bool IsLineInRect(const LineSegment& line) const;

    bool DoesCross(const LineSegment& line, ObstacleHull& hull) const;
    // Parameter 0..1 along `line` of the first crossing (the last with `reverse`), -1 for none.
    float GetFirstCrossing(const LineSegment& line, bool reverse, ObstacleHull& hull) const;
    // Adds every crossing parameter of `line` into the ascending list `intersections`.
    void GetCrossings(const LineSegment& line, ObstacleHull& hull, std::vector<float>& intersections) const;
    // Smallest and largest crossing parameter, -1 and -1 for none.
    void GetCrossing(const LineSegment& line, ObstacleHull& hull, float& firstCrossing, float& lastCrossing) const;
    // Inserts before the first larger value; a value already listed is not added again.
    static void AddIntersectionCoordinate(std::vector<float>& intersections, float newIntersection);

    // A node over both rectangles with the two as children and their triangles, left first.
    static std::unique_ptr<ObstacleHullNode> Merge(std::unique_ptr<ObstacleHullNode> nodeLeft,
                                                   std::unique_ptr<ObstacleHullNode> nodeRight);
    // Makes this node one leaf holding `triangles` (three points each) and the indices of every hull edge
    // whose two ends are corners of one of the triangles.
    void Balance(std::vector<Vector2> triangles, const std::vector<LineSegment>& hullEdges);

    const Rect& Bounds() const { return rect; }
    bool IsLeaf() const { return !nodes[0]; }
    const ObstacleHullNode* Child(int index) const { return nodes[index].get(); }
    const std::vector<int>& LineIndices() const { return lineIndices; }
    const std::vector<Vector2>& Triangles() const { return triangles; }

    void SetChildren(std::unique_ptr<ObstacleHullNode> first, std::unique_ptr<ObstacleHullNode> second);
    void SetLineIndices(std::vector<int> value) { lineIndices = std::move(value); }
    void SetTriangles(std::vector<Vector2> value) { triangles = std::move(value); }

private:
    std::array<std::unique_ptr<ObstacleHullNode>, 2> nodes; // both or none
    std::vector<int> lineIndices;                           // into the hull's lines; empty: none
    Rect rect;
    std::array<LineSegment, 4> edges; // left, right, bottom, top
    std::vector<Vector2> triangles;   // three points per triangle
};

class ObstacleHull {
public:
    // The empty hull: no edges, no tree; every query finds nothing.
    ObstacleHull() = default;
    ObstacleHull(std::vector<LineSegment> hullLines, std::unique_ptr<ObstacleHullNode> root);

    static constexpr int MaxLines = 1 << 20;
    // City units; Build halves no node whose longer side is below twice this.
    static constexpr float MinNodeSide = 24.0f;

    // The hull record. Nothing (and a failed reader) on anything malformed.
    static std::unique_ptr<ObstacleHull> FromStream(BinaryReader& reader);
    bool ToStream(BinaryWriter& writer) const;

    // The hull of a user-made map from its "obstacles" array: outer outlines made clockwise, their islands
    // bridged in, cut into triangles by ear clipping; one leaf holds everything.
    static std::unique_ptr<ObstacleHull> FromUGC(const JSON::Array& obstacles);

    // A balanced tree over `hullLines` and `triangles` (three points each), for the content tools: nodes are
    // halved along their longer side until a leaf holds at most `maxItemsPerLeaf` triangles and edges or the
    // tree is `maxDepth` deep (or halving separates nothing, or the node is small). Leaves list every triangle and edge
    // whose bounds reach into them; inner nodes list nothing.
    static std::unique_ptr<ObstacleHull> Build(std::vector<LineSegment> hullLines,
                                               const std::vector<Vector2>& triangles, int maxItemsPerLeaf = 12,
                                               int maxDepth = 14);

    bool IsEmpty() const { return lines.empty() && !node; }
    const std::vector<LineSegment>& Lines() const { return lines; }
    const ObstacleHullNode* Root() const { return node.get(); }

    bool IsPointInObstacle(Vector2 point) const;
    // True at the first footprint segment that crosses a hull edge.
    bool DoesCross(std::span<const LineSegment> linkFootprint);
    // `position`: parameter 0..1 along `line` of its first crossing, -1 for none.
    bool GetFirstCrossing(const LineSegment& line, float& position);
    // The point of the first crossing along the footprint (the last with `reverse`); (0, 0) for none.
    bool GetFirstCrossing(std::span<const LineSegment> linkFootprint, bool reverse, Vector2& position);
    // Every crossing parameter of one segment, ascending and without repeats, into `intersections` (cleared
    // first). False when there is none.
    bool GetCrossings(const LineSegment& line, std::vector<float>& intersections);
    // Every crossing along the tracks from `firstTrack` through NextTrack up to and including `lastTrack`, in
    // track order, into `crossings` (cleared first). A run that starts or ends at a station standing in water
    // gets a crossing just inside it: always when the map requires tunnels inside obstacles, else only when
    // the run has crossings of its own and its other end is on land. False when there is none.
    // Defined with the city, in simulation/ObstacleHullTracks.cpp.
    bool GetCrossings(Track* firstTrack, Track* lastTrack, bool requireTunnelsInsideObstacles,
                      std::vector<TrackPosition>& crossings);

    bool DoesLineIntersect(const LineSegment& line, int hullLineIndex);
    float GetLineIntersection(const LineSegment& line, int hullLineIndex);
    void ResetLinesChecked();

    // The segments of a JSON "points" array in clockwise order (counter-clockwise when asked), consecutive
    // repeated points dropped. Nothing for a missing or empty array, a bad point or a zero-area outline.
    static std::optional<std::vector<LineSegment>> GetClockwiseSegments(const std::optional<JSON::Array>& array,
                                                                        bool returnCounterClockwise);

private:
    std::vector<LineSegment> lines;
    std::vector<char> linesChecked; // one flag per line: scratch of the running query
    std::unique_ptr<ObstacleHullNode> node;
};
