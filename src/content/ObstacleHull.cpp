/*
 * Answers whether points lie in a city's obstacles and where lines cross their borders. A hull
 * holds the border segments plus a tree of rectangles whose nodes list triangles for the point
 * test and segment indices for the line test. It comes from a binary record, from user-made
 * outlines that are joined with their islands and cut into triangles under a single root, or from
 * Build, which splits given lines and triangles into a tree. Line queries start at the hull, which
 * clears its per-line marks, walk down the tree and come back to the hull to test single segments.
 * Those marks are shared, changing state, so two line queries on one hull must not run at the same
 * time.
 */
#include "content/ObstacleHull.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "base/JSONPoint.h"
#include "engine/Mathf.h"
#include "math/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Four floats of 4 bytes: start x, start y, end x, end y.
constexpr std::size_t LineRecordBytes = 16;
// xMin, yMin, xMax, yMax, index count, triangle count, child count.
constexpr std::size_t NodeRecordBytes = 28;

// Compares by squared distance, unlike ApproximatelyEqual, which looks at each axis separately.
// Balance relies on the reach of this test being far below one cell.
bool PointsEqual(Vector2 a, Vector2 b) {
    return (a - b).SqrMagnitude() < Mathf::PointEqualitySquaredDistance;
}

bool ApproximatelyEqual(Vector2 a, Vector2 b) {
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

bool SegmentsIntersect(const LineSegment& a, const LineSegment& b) {
    Vector2 ignored;
    return Geometry::TryLineSegmentIntersection(a, b, ignored, false);
}

// Unit cells of the plane packed into one key (32 bits a coordinate, clamped far out; NaN in cell 0).
std::int32_t CellCoordinate(float v) {
    // Rounding down instead of cutting off keeps the cells around zero one unit wide: -0.5 lands
    // in cell -1 and 0.5 in cell 0.
    double f = std::floor(static_cast<double>(v));
    // Only NaN differs from itself, and converting it to an integer would be undefined.
    if (!(f == f)) {
        return 0;
    }
    // The limit of 2e9 stays below the 32-bit maximum of 2147483647, which leaves ShiftedCell room
    // to step one cell further without wrapping.
    return static_cast<std::int32_t>(std::clamp(f, -2.0e9, 2.0e9));
}

std::uint64_t PackCell(std::int64_t x, std::int64_t y) {
    // Going through uint32 matters for negative y: a y of -1 widened directly would set the upper
    // 32 bits as well and overwrite x.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

std::uint64_t CornerCell(Vector2 p) {
    return PackCell(CellCoordinate(p.x), CellCoordinate(p.y));
}

// Takes the key apart, moves it and packs it again. The halves have to be read back as signed
// values, or the neighbour of a negative cell would come out wrong.
std::uint64_t ShiftedCell(std::uint64_t cell, int dx, int dy) {
    auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell >> 32));
    auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell));
    return PackCell(static_cast<std::int64_t>(x) + dx, static_cast<std::int64_t>(y) + dy);
}

// Ranges that share only an end count as overlapping: 0..2 and 2..5 do.
bool Overlaps(float aMin, float aMax, float bMin, float bMax) {
    return aMin <= bMax && bMin <= aMax;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// ObstacleHullNode

ObstacleHullNode::ObstacleHullNode(const Rect& bounds) : rect(bounds) {
    // The four sides are kept as segments for IsLineInRect, which needs them for lines that pass
    // through with both ends outside.
    float x0 = rect.xMin(), y0 = rect.yMin(), x1 = rect.xMax(), y1 = rect.yMax();
    edges[0] = LineSegment({x0, y0}, {x0, y1});
    edges[1] = LineSegment({x1, y0}, {x1, y1});
    edges[2] = LineSegment({x0, y0}, {x1, y0});
    edges[3] = LineSegment({x0, y1}, {x1, y1});
}

// A node has two children or none. If either argument is missing, both slots are emptied, so code
// that has ruled out a leaf can use both children without a null check.
void ObstacleHullNode::SetChildren(std::unique_ptr<ObstacleHullNode> first, std::unique_ptr<ObstacleHullNode> second) {
    if (!first || !second) {
        nodes[0].reset();
        nodes[1].reset();
        return;
    }
    nodes[0] = std::move(first);
    nodes[1] = std::move(second);
}

// Reads a node and then, depth first, its two subtrees. The depth limit bounds the recursion on a
// malformed record, and a node needs at least its fixed part, so running short is found before
// anything is read.
std::unique_ptr<ObstacleHullNode> ObstacleHullNode::FromStream(BinaryReader& reader, int lineCount, int depth) {
    if (depth > MaxDepth || reader.Remaining() < NodeRecordBytes) {
        reader.Fail();
        return nullptr;
    }
    float xMin = reader.ReadSingle();
    float yMin = reader.ReadSingle();
    float xMax = reader.ReadSingle();
    float yMax = reader.ReadSingle();
    // The rectangle keeps its width and height, which must be finite too (-3e38 .. 3e38 is not).
    if (!std::isfinite(xMin) || !std::isfinite(yMin) || !std::isfinite(xMax) || !std::isfinite(yMax) ||
        !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin)) {
        reader.Fail();
        return nullptr;
    }
    auto result = std::make_unique<ObstacleHullNode>(Rect::MinMax(xMin, yMin, xMax, yMax));

    // A count of 0 or below means "none"; the count is otherwise bounded by what is left of the record.
    int indexCount = reader.ReadInt32();
    if (indexCount > 0) {
        // Each index takes 4 bytes, so a count that the rest of the record cannot hold is refused
        // before memory is reserved for it. More indices than lines would mean repeats.
        if (indexCount > lineCount || static_cast<std::size_t>(indexCount) * 4 > reader.Remaining()) {
            reader.Fail();
            return nullptr;
        }
        result->lineIndices.reserve(static_cast<std::size_t>(indexCount));
        for (int i = 0; i < indexCount; ++i) {
            int index = reader.ReadInt32();
            // Checked here against the number of lines that the hull read just before, so a stored
            // index refers to an existing line.
            if (index < 0 || index >= lineCount) {
                reader.Fail();
                return nullptr;
            }
            result->lineIndices.push_back(index);
        }
    }
    int triangleCount = reader.ReadInt32();
    if (triangleCount > 0) {
        // A triangle takes 24 bytes: three corners of two floats. The upper limit is tested as
        // well before the count is multiplied by three below.
        if (triangleCount > MaxTriangles || static_cast<std::size_t>(triangleCount) * 24 > reader.Remaining()) {
            reader.Fail();
            return nullptr;
        }
        result->triangles.reserve(static_cast<std::size_t>(triangleCount) * 3);
        for (int i = 0; i < triangleCount * 3; ++i) {
            float x = reader.ReadSingle();
            float y = reader.ReadSingle();
            result->triangles.emplace_back(x, y);
        }
    }
    int childCount = reader.ReadInt32();
    if (!reader.Ok()) {
        return nullptr;
    }
    // Any other child count makes this a leaf, and nothing more is read for it.
    if (childCount == 2) {
        auto first = FromStream(reader, lineCount, depth + 1);
        if (!first) {
            return nullptr;
        }
        auto second = FromStream(reader, lineCount, depth + 1);
        if (!second) {
            return nullptr;
        }
        result->SetChildren(std::move(first), std::move(second));
    }
    return result;
}

// Writes the node before its subtrees, in the order FromStream expects. Triangles are stored as a
// count of triples, so the list is read in steps of three points.
bool ObstacleHullNode::ToStream(BinaryWriter& writer) const {
    writer.WriteSingle(rect.xMin());
    writer.WriteSingle(rect.yMin());
    writer.WriteSingle(rect.xMax());
    writer.WriteSingle(rect.yMax());
    writer.WriteInt32(static_cast<std::int32_t>(lineIndices.size()));
    for (int index : lineIndices) {
        writer.WriteInt32(index);
    }
    writer.WriteInt32(static_cast<std::int32_t>(triangles.size() / 3));
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            writer.WriteSingle(triangles[i + k].x);
            writer.WriteSingle(triangles[i + k].y);
        }
    }
    if (IsLeaf()) {
        writer.WriteInt32(0);
        return true;
    }
    writer.WriteInt32(2);
    return nodes[0]->ToStream(writer) && nodes[1]->ToStream(writer);
}

bool ObstacleHullNode::IsPointInRect(Vector2 point) const {
    return rect.Contains(point);
}

// Tests the triangles of this node, recurses into the first child and then loops on into the
// second, which saves one level of recursion on that side. Triangles may sit on inner nodes too,
// as after Merge, so they are tested before the leaf check. A point outside the rectangle ends the
// search at once.
bool ObstacleHullNode::IsPointInObstacle(Vector2 point) const {
    const ObstacleHullNode* current = this;
    while (current && current->IsPointInRect(point)) {
        const std::vector<Vector2>& t = current->triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            if (Geometry::IsPointInTriangle(point, t[i], t[i + 1], t[i + 2])) {
                return true;
            }
        }
        if (current->IsLeaf()) {
            return false;
        }
        if (current->nodes[0]->IsPointInObstacle(point)) {
            return true;
        }
        current = current->nodes[1].get();
    }
    return false;
}

// A cheap filter before the single segments are tested. One end inside is enough; otherwise the
// line must meet a side, which catches a line that runs right across the rectangle.
bool ObstacleHullNode::IsLineInRect(const LineSegment& line) const {
    // A null first side skips the filter and lets the line through, so that the segments
    // themselves decide.
    if (edges[0].IsNull()) {
        return true;
    }
    if (IsPointInRect(line.Start()) || IsPointInRect(line.End())) {
        return true;
    }
    for (const LineSegment& edge : edges) {
        if (SegmentsIntersect(line, edge)) {
            return true;
        }
    }
    return false;
}

// A node that lists lines answers from that list alone and does not descend; only a node without a
// list asks its children. A node must therefore not hold lines of its own while its children hold
// others.
bool ObstacleHullNode::DoesCross(const LineSegment& line, ObstacleHull& hull) const {
    if ((lineIndices.empty() && IsLeaf()) || !IsLineInRect(line)) {
        return false;
    }
    if (!lineIndices.empty()) {
        for (int index : lineIndices) {
            if (hull.DoesLineIntersect(line, index)) {
                return true;
            }
        }
        return false;
    }
    return nodes[0]->DoesCross(line, hull) || nodes[1]->DoesCross(line, hull);
}

// Returns the crossing nearest the start of the line, or nearest its end with reverse set, as a
// fraction of its length; -1 means none. Fractions 0.7 and 0.2 give 0.2 forwards and 0.7 in
// reverse.
float ObstacleHullNode::GetFirstCrossing(const LineSegment& line, bool reverse, ObstacleHull& hull) const {
    if ((lineIndices.empty() && IsLeaf()) || !IsLineInRect(line)) {
        return -1.0f;
    }
    float best = -1.0f;
    // The sentinel has to be tested apart from the comparison: -1 is smaller than any real
    // fraction and would win every forward search.
    auto consider = [&](float value) {
        if (value != -1.0f && (best == -1.0f || (reverse ? value > best : value < best))) {
            best = value;
        }
    };
    if (!lineIndices.empty()) {
        for (int index : lineIndices) {
            consider(hull.GetLineIntersection(line, index));
        }
        return best;
    }
    // Both children are asked even after the first has a hit, since the halves are not ordered
    // along the line. A segment listed in both is reported by the first alone, which is enough
    // because its value is already in best.
    consider(nodes[0]->GetFirstCrossing(line, reverse, hull));
    consider(nodes[1]->GetFirstCrossing(line, reverse, hull));
    return best;
}

// Collects every crossing of the line, whereas the other queries keep one or two. The list is
// shared through the whole descent and stays sorted.
void ObstacleHullNode::GetCrossings(const LineSegment& line, ObstacleHull& hull,
                                    std::vector<float>& intersections) const {
    if ((lineIndices.empty() && IsLeaf()) || !IsLineInRect(line)) {
        return;
    }
    if (!lineIndices.empty()) {
        for (int index : lineIndices) {
            float value = hull.GetLineIntersection(line, index);
            if (value != -1.0f) {
                AddIntersectionCoordinate(intersections, value);
            }
        }
        return;
    }
    nodes[0]->GetCrossings(line, hull, intersections);
    nodes[1]->GetCrossings(line, hull, intersections);
}

// Finds the nearest and the farthest crossing in one walk. Both results are reset here, so each
// child gets its own pair, which is then folded into the parent's. A line with a single crossing
// gets the same value in both. The caller must have cleared the hull's marks.
void ObstacleHullNode::GetCrossing(const LineSegment& line, ObstacleHull& hull, float& firstCrossing,
                                   float& lastCrossing) const {
    firstCrossing = -1.0f;
    lastCrossing = -1.0f;
    auto consider = [&](float value) {
        if (value == -1.0f) {
            return;
        }
        if (firstCrossing == -1.0f || value < firstCrossing) {
            firstCrossing = value;
        }
        if (lastCrossing == -1.0f || value > lastCrossing) {
            lastCrossing = value;
        }
    };
    if ((lineIndices.empty() && IsLeaf()) || !IsLineInRect(line)) {
        return;
    }
    if (!lineIndices.empty()) {
        for (int index : lineIndices) {
            consider(hull.GetLineIntersection(line, index));
        }
        return;
    }
    for (const auto& child : nodes) {
        float first = -1.0f, last = -1.0f;
        child->GetCrossing(line, hull, first, last);
        consider(first);
        consider(last);
    }
}

void ObstacleHullNode::AddIntersectionCoordinate(std::vector<float>& intersections, float newIntersection) {
    // Keeps the list ascending and without exact repeats, as can happen where a line passes
    // through a corner that two segments share. Adding 0.5 to 0.2, 0.8 gives 0.2, 0.5, 0.8; adding
    // it again changes nothing.
    auto at = std::lower_bound(intersections.begin(), intersections.end(), newIntersection);
    if (at != intersections.end() && *at == newIntersection) {
        return;
    }
    intersections.insert(at, newIntersection);
}

// Puts two trees under a new root that covers both rectangles. Neither argument may be null. The
// root gets copies of both triangle lists but no line indices, so line queries still go down into
// the children.
std::unique_ptr<ObstacleHullNode> ObstacleHullNode::Merge(std::unique_ptr<ObstacleHullNode> nodeLeft,
                                                          std::unique_ptr<ObstacleHullNode> nodeRight) {
    const Rect& a = nodeLeft->rect;
    const Rect& b = nodeRight->rect;
    auto merged =
        std::make_unique<ObstacleHullNode>(Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()),
                                                        std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax())));
    // The lists have to be copied before SetChildren, which takes both pointers away.
    merged->triangles = nodeLeft->triangles;
    merged->triangles.insert(merged->triangles.end(), nodeRight->triangles.begin(), nodeRight->triangles.end());
    merged->SetChildren(std::move(nodeLeft), std::move(nodeRight));
    return merged;
}

// Makes this node a single leaf over the given triangles and works out which hull edges belong to
// it. Earlier children and indices are dropped. An edge that no triangle has at both ends gets no
// entry, and as a leaf this node will not test it in line queries.
void ObstacleHullNode::Balance(std::vector<Vector2> triangleList, const std::vector<LineSegment>& hullEdges) {
    Veldra::Debug::Assert(triangleList.size() % 3 == 0, "ObstacleHullNode.Balance: {0} triangle points.",
                          static_cast<int>(triangleList.size()));
    // Cuts off a trailing incomplete triple, so that every group of three below is whole.
    triangleList.resize(triangleList.size() - triangleList.size() % 3);
    triangles = std::move(triangleList);
    lineIndices.clear();
    nodes[0].reset();
    nodes[1].reset();
    // An edge is listed by the first triangle that has both its ends as corners, edges of one triangle in
    // edge order: the order of a walk over every triangle and every edge, found through the corners' cells.
    std::unordered_map<std::uint64_t, std::vector<int>> trianglesByCell;
    const int triangleCount = static_cast<int>(triangles.size() / 3);
    for (int t = 0; t < triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            std::vector<int>& list = trianglesByCell[CornerCell(triangles[static_cast<std::size_t>(t) * 3 + k])];
            // Triangles are added in ascending order, so looking at the last entry is enough to
            // avoid listing one twice when several of its corners share a cell. The lists come out
            // ascending, which the search below depends on.
            if (list.empty() || list.back() != t) {
                list.push_back(t);
            }
        }
    }
    auto isCorner = [&](int t, Vector2 p) {
        const Vector2* c = &triangles[static_cast<std::size_t>(t) * 3];
        return PointsEqual(p, c[0]) || PointsEqual(p, c[1]) || PointsEqual(p, c[2]);
    };
    std::vector<std::pair<int, int>> found; // (first triangle, edge)
    for (std::size_t e = 0; e < hullEdges.size(); ++e) {
        const Vector2 start = hullEdges[e].Start(), end = hullEdges[e].End();
        // Starts one past the last triangle, which doubles as the mark for not found.
        int firstTriangle = triangleCount;
        // PointsEqual reaches 1e-5 at most: a corner equal to the start lies in its cell or a neighbour.
        const std::uint64_t cell = CornerCell(start);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = trianglesByCell.find(ShiftedCell(cell, dx, dy));
                if (it == trianglesByCell.end()) {
                    continue;
                }
                for (int t : it->second) {
                    // The lists ascend, so nothing further on in this one can beat the triangle
                    // already found through another cell.
                    if (t >= firstTriangle) {
                        break;
                    }
                    if (isCorner(t, start) && isCorner(t, end)) {
                        firstTriangle = t;
                        break;
                    }
                }
            }
        }
        if (firstTriangle < triangleCount) {
            found.emplace_back(firstTriangle, static_cast<int>(e));
        }
    }
    // Pairs sort by triangle first and by edge second, which yields the promised order of the
    // indices.
    std::sort(found.begin(), found.end());
    lineIndices.reserve(found.size());
    for (const auto& [t, e] : found) {
        lineIndices.push_back(e);
    }
}

// ---------------------------------------------------------------------------------------------------------
// ObstacleHull

ObstacleHull::ObstacleHull(std::vector<LineSegment> hullLines, std::unique_ptr<ObstacleHullNode> root)
    : lines(std::move(hullLines)), linesChecked(lines.size(), 0), node(std::move(root)) {}

// Reads the lines first, because the tree that follows is checked against their number. A count of
// 0 is a complete record of an empty hull, with no node after it.
std::unique_ptr<ObstacleHull> ObstacleHull::FromStream(BinaryReader& reader) {
    int count = reader.ReadCount(MaxLines, LineRecordBytes);
    if (!reader.Ok()) {
        return nullptr;
    }
    if (count == 0) {
        return std::make_unique<ObstacleHull>();
    }
    std::vector<LineSegment> hullLines;
    hullLines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vector2 start, end;
        start.x = reader.ReadSingle();
        start.y = reader.ReadSingle();
        end.x = reader.ReadSingle();
        end.y = reader.ReadSingle();
        if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y)) {
            reader.Fail();
            return nullptr;
        }
        hullLines.emplace_back(start, end);
    }
    auto root = ObstacleHullNode::FromStream(reader, count);
    // Failing the reader again on a missing root makes sure that the caller sees the error on the
    // reader as well as in the null result.
    if (!root || !reader.Ok()) {
        reader.Fail();
        return nullptr;
    }
    return std::make_unique<ObstacleHull>(std::move(hullLines), std::move(root));
}

bool ObstacleHull::ToStream(BinaryWriter& writer) const {
    // A hull without lines or without a tree is written as a bare 0, which FromStream turns back
    // into an empty hull.
    if (lines.empty() || !node) {
        writer.WriteInt32(0);
        return true;
    }
    writer.WriteInt32(static_cast<std::int32_t>(lines.size()));
    for (const LineSegment& line : lines) {
        writer.WriteSingle(line.Start().x);
        writer.WriteSingle(line.Start().y);
        writer.WriteSingle(line.End().x);
        writer.WriteSingle(line.End().y);
    }
    return node->ToStream(writer);
}

bool ObstacleHull::IsPointInObstacle(Vector2 point) const {
    return node && node->IsPointInObstacle(point);
}

// Has to run before each line that is sent down the tree. Marks left from an earlier line would
// hide the segments it had tested.
void ObstacleHull::ResetLinesChecked() {
    std::fill(linesChecked.begin(), linesChecked.end(), 0);
}

// Tests a segment at most once per query. Leaves share the segments that reach into several of
// them, so a later visit answers false; that loses nothing, because a hit on the first visit
// already ended the search.
bool ObstacleHull::DoesLineIntersect(const LineSegment& line, int hullLineIndex) {
    if (hullLineIndex < 0 || hullLineIndex >= static_cast<int>(linesChecked.size()) || linesChecked[hullLineIndex]) {
        return false;
    }
    linesChecked[hullLineIndex] = 1;
    return SegmentsIntersect(line, lines[hullLineIndex]);
}

// Same marking as DoesLineIntersect, with the position as the result. A repeat visit answers -1,
// so the caller has to keep the value from the first one.
float ObstacleHull::GetLineIntersection(const LineSegment& line, int hullLineIndex) {
    if (hullLineIndex < 0 || hullLineIndex >= static_cast<int>(linesChecked.size()) || linesChecked[hullLineIndex]) {
        return -1.0f;
    }
    linesChecked[hullLineIndex] = 1;
    Vector2 intersection;
    if (!Geometry::TryLineSegmentIntersection(line, lines[hullLineIndex], intersection, false)) {
        return -1.0f;
    }
    // Turns the meeting point into a fraction along the query line, not along the hull segment, so
    // that crossings of different segments can be compared.
    return line.GetParametricCoordinate(intersection);
}

bool ObstacleHull::DoesCross(std::span<const LineSegment> linkFootprint) {
    if (lines.empty() || !node) {
        return false;
    }
    for (const LineSegment& line : linkFootprint) {
        // Cleared for each footprint segment, since a hull line that missed one segment may still
        // cross the next.
        ResetLinesChecked();
        if (node->DoesCross(line, *this)) {
            return true;
        }
    }
    return false;
}

// The position is the fraction along the line, left at -1 when nothing is crossed, and not a point
// as in the overload below.
bool ObstacleHull::GetFirstCrossing(const LineSegment& line, float& position) {
    position = -1.0f;
    if (lines.empty() || !node) {
        return false;
    }
    ResetLinesChecked();
    position = node->GetFirstCrossing(line, false, *this);
    return position != -1.0f;
}

bool ObstacleHull::GetFirstCrossing(std::span<const LineSegment> linkFootprint, bool reverse, Vector2& position) {
    position = Vector2();
    if (lines.empty() || !node) {
        return false;
    }
    const std::size_t count = linkFootprint.size();
    for (std::size_t k = 0; k < count; ++k) {
        // In reverse both the order of the segments and the choice within a segment turn round:
        // with three segments the walk is 2, 1, 0, and each gives its crossing nearest the end.
        // The first segment with a hit therefore holds the answer.
        const LineSegment& line = linkFootprint[reverse ? count - 1 - k : k];
        ResetLinesChecked();
        float parameter = node->GetFirstCrossing(line, reverse, *this);
        if (parameter != -1.0f) {
            // GetPosition takes a distance, so the fraction is scaled first: 0.25 on a segment 8
            // long is 2 from its start.
            position = line.GetPosition(parameter * line.Length());
            return true;
        }
    }
    return false;
}

bool ObstacleHull::GetCrossings(const LineSegment& line, std::vector<float>& intersections) {
    intersections.clear();
    if (lines.empty() || !node) {
        return false;
    }
    ResetLinesChecked();
    node->GetCrossings(line, *this, intersections);
    return !intersections.empty();
}

// Builds the loop in both directions while adding up its signed area, then hands back the one that
// was asked for. Outlines are wanted clockwise and islands counter-clockwise, which is the order
// the bridging and the ear test need. No array, a bad point or a loop without area gives null.
std::optional<std::vector<LineSegment>> ObstacleHull::GetClockwiseSegments(const std::optional<JSON::Array>& array,
                                                                           bool returnCounterClockwise) {
    if (!array || array->Count() == 0) {
        return std::nullopt;
    }
    const int count = array->Count();
    std::vector<LineSegment> forward;
    std::vector<LineSegment> backward;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        std::optional<Vector2> p1 = ReadJSONPoint(*array, i);
        std::optional<Vector2> p2 = ReadJSONPoint(*array, (i + 1) % count);
        if (!p1 || !p2) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Obstacle path contains an invalid point array. Each entry in a "
                               "\"points\" array must be an array with two floats, corresponding to the x and y "
                               "coordinates.");
            return std::nullopt;
        }
        // A side without length has no direction and would upset the ear test, so it is left out.
        // This also removes a closing point that repeats the first one.
        if (ApproximatelyEqual(*p1, *p2)) {
            continue;
        }
        forward.emplace_back(*p1, *p2);
        backward.emplace_back(*p2, *p1);
        // Adds up to twice the area, positive when clockwise. The rectangle (0,0), (0,3), (4,3),
        // (4,0) gives 0 + 24 + 0 + 0 = 24 for an area of 12.
        sum += static_cast<double>(p2->x - p1->x) * static_cast<double>(p2->y + p1->y);
    }
    // Each segment was already turned round; reversing the list makes them follow one another
    // again. A-B, B-C became B-A, C-B and now reads C-B, B-A.
    std::reverse(backward.begin(), backward.end());
    if (sum != 0.0 && forward.size() > 250) {
        Veldra::Debug::Log("ObstacleHull.FromUGC: You're trying to load a gameplay obstacle with over 250 "
                           "points.Obstacles with many points can cause significant slowdown when loading.Where "
                           "possible, try and remove points, and use the \"cornerRadius\" option in the city's "
                           "theme to create round corners.");
    }
    if (sum == 0.0) {
        return std::nullopt;
    }
    bool clockwise = sum > 0.0;
    // Picks the given direction when it already matches the request. A clockwise loop asked for as
    // counter-clockwise gives true != true, which is false, and so the backward list.
    return clockwise != returnCounterClockwise ? forward : backward;
}

namespace {

// Joins the islands (counter-clockwise loops) into the clockwise outline with pairs of coincident bridges.
void BridgeIslands(std::vector<LineSegment>& outline, std::vector<std::vector<LineSegment>> islands) {
    // Repeats because an island that no bridge could reach may be reachable once another has
    // become part of the outline. Each round removes at least one island or gives up, so the loop
    // ends.
    while (!islands.empty()) {
        bool joinedAny = false;
        // Counting down lets a joined island be erased without moving the ones still to be visited
        // in this round.
        for (int islandIndex = static_cast<int>(islands.size()) - 1; islandIndex >= 0; --islandIndex) {
            const std::vector<LineSegment>& island = islands[islandIndex];
            const int m = static_cast<int>(island.size());
            // Read again for each island, since every join makes the outline longer.
            const int n = static_cast<int>(outline.size());
            int chosenIsland = -1;
            int chosenOutline = -1;
            for (int i = 0; i < m && chosenIsland < 0; ++i) {
                Vector2 q = island[i].Start();
                for (int j = 0; j < n; ++j) {
                    Vector2 p = outline[j].Start();
                    // A bridge between coincident corners would have no length.
                    if (PointsEqual(p, q)) {
                        continue;
                    }
                    LineSegment bridge(q, p);
                    bool usable = true;
                    for (int k = 0; k < n && usable; ++k) {
                        // The two outline segments that meet at corner j touch the bridge at its
                        // end by construction, so they are left out; any other contact rules the
                        // bridge out. The island's own segments are treated the same way below.
                        if (k != j && k != (j + n - 1) % n && SegmentsIntersect(bridge, outline[k])) {
                            usable = false;
                        }
                    }
                    for (int k = 0; k < m && usable; ++k) {
                        if (k != i && k != (i + m - 1) % m && SegmentsIntersect(bridge, island[k])) {
                            usable = false;
                        }
                    }
                    // Islands that are not joined yet block a bridge as well, or it would cut
                    // through land that is added to the outline later.
                    for (int other = 0; other < static_cast<int>(islands.size()) && usable; ++other) {
                        if (other == islandIndex) {
                            continue;
                        }
                        for (const LineSegment& segment : islands[other]) {
                            if (SegmentsIntersect(bridge, segment)) {
                                usable = false;
                                break;
                            }
                        }
                    }
                    if (usable) {
                        chosenIsland = i;
                        chosenOutline = j;
                        break;
                    }
                }
            }
            if (chosenIsland < 0) {
                continue;
            }
            Vector2 p = outline[chosenOutline].Start();
            Vector2 q = island[chosenIsland].Start();
            // Walks out along the bridge, once round the island back to q, and home again, so the
            // outline stays one closed loop. An outline of 4 segments and an island of 4 become 4
            // + 4 + 2 = 10. The copies must be complete before the erase below, which ends the
            // life of the island reference.
            std::vector<LineSegment> inserted;
            inserted.reserve(static_cast<std::size_t>(m) + 2);
            inserted.emplace_back(p, q);
            for (int k = 0; k < m; ++k) {
                inserted.push_back(island[(chosenIsland + k) % m]);
            }
            inserted.emplace_back(q, p);
            // Goes in before the segment that starts at p: the previous segment ends at p, and so
            // does the way back, so the chain has no gap.
            outline.insert(outline.begin() + chosenOutline, inserted.begin(), inserted.end());
            islands.erase(islands.begin() + islandIndex);
            joinedAny = true;
        }
        if (!joinedAny) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Failed to merge all islands");
            return;
        }
    }
}

// A uniform grid over the corners of an outline, so that the ear test looks only at corners near the ear.
// About one corner a cell; corners far outside the rest (or a degenerate outline) share the edge cells, which
// only costs time.
class CornerGrid {
public:
    explicit CornerGrid(const std::vector<Vector2>& corners) {
        float minX = std::numeric_limits<float>::max(), minY = minX;
        float maxX = -minX, maxY = -minX;
        for (Vector2 p : corners) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        originX = minX;
        originY = minY;
        // As many columns as rows, about the square root of the corner count: 100 corners give 10
        // by 10 cells. The limit of 1024 keeps the table near a million cells for a very large
        // outline.
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(corners.size()))));
        side = std::clamp(side, 1, 1024);
        double width = static_cast<double>(maxX) - minX, height = static_cast<double>(maxY) - minY;
        // A flat or unbounded extent gets scale 0, which sends every corner to column 0 and avoids
        // a division by zero.
        scaleX = width > 0.0 && std::isfinite(width) ? side / width : 0.0;
        scaleY = height > 0.0 && std::isfinite(height) ? side / height : 0.0;
        firstInCell.assign(static_cast<std::size_t>(side) * side + 1, 0);
        std::vector<int> cellOf(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            cellOf[i] = Cell(Column(corners[i].x), Row(corners[i].y));
            // Counts one place further on, so that the running sum below turns counts into start
            // positions. Four cells holding 2, 0, 1 and 1 corners give 0, 2, 0, 1, 1 and then 0,
            // 2, 2, 3, 4: cell 0 owns places 0 and 1, cell 1 none.
            ++firstInCell[static_cast<std::size_t>(cellOf[i]) + 1];
        }
        for (std::size_t c = 1; c < firstInCell.size(); ++c) {
            firstInCell[c] += firstInCell[c - 1];
        }
        members.resize(corners.size());
        // A working copy of the starts, moved on as places are taken; firstInCell itself has to
        // stay as it is for the lookups.
        std::vector<int> fill(firstInCell.begin(), firstInCell.end() - 1);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            members[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<int>(i);
        }
    }

    // Calls `visit(corner)` for every corner in the cells that the box reaches, until it answers true.
    template <typename Visit> bool AnyInBox(float x0, float y0, float x1, float y1, Visit&& visit) const {
        // Whole cells are visited, so corners somewhat outside the box are passed on too and the
        // visitor has to make the exact test.
        int c0 = Column(x0), c1 = Column(x1), r0 = Row(y0), r1 = Row(y1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                int cell = Cell(c, r);
                for (int k = firstInCell[static_cast<std::size_t>(cell)];
                     k < firstInCell[static_cast<std::size_t>(cell) + 1]; ++k) {
                    if (visit(members[static_cast<std::size_t>(k)])) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

private:
    int Column(float x) const { return Index((static_cast<double>(x) - originX) * scaleX); }
    int Row(float y) const { return Index((static_cast<double>(y) - originY) * scaleY); }
    int Index(double at) const {
        if (!(at > 0.0)) {
            return 0; // also NaN
        }
        // The corner at the maximum comes out at exactly side and belongs in the last cell.
        // Comparing as double first also keeps huge values away from the conversion to int.
        return at >= side ? side - 1 : static_cast<int>(at);
    }
    int Cell(int column, int row) const { return row * side + column; }

    double originX = 0.0, originY = 0.0, scaleX = 0.0, scaleY = 0.0;
    int side = 1;
    std::vector<int> firstInCell; // cell c holds members[firstInCell[c] .. firstInCell[c + 1])
    std::vector<int> members;
};

// Cuts the joined clockwise outline into triangles, appended three points each. The outline is consumed.
// A corner is an ear when it turns clockwise, no other corner of the outline lies strictly inside its
// triangle, and its chord crosses no segment of the outline away from the chord's ends; corners that stand
// where one of the ear's three corners stands (the two ends of a bridge) do not count. After a clip the look
// goes on from the corner before it, so each clip costs a look at the few corners around it. When a whole
// look round finds no ear, the clipping stops (logged) and the final triangle is the first three corners
// left. False when fewer than three segments are left for the final triangle.
bool ClipEars(std::vector<LineSegment>& outline, std::vector<Vector2>& triangles) {
    const int total = static_cast<int>(outline.size());
    std::vector<Vector2> corner(static_cast<std::size_t>(total));
    std::vector<int> next(static_cast<std::size_t>(total)), prev(static_cast<std::size_t>(total));
    std::vector<char> alive(static_cast<std::size_t>(total), 1);
    for (int i = 0; i < total; ++i) {
        // One corner per segment, taken from its start; the ends are implied by the next corner.
        // From here on the outline is a linked ring of indices, so removing a corner needs no
        // shifting.
        corner[static_cast<std::size_t>(i)] = outline[static_cast<std::size_t>(i)].Start();
        next[static_cast<std::size_t>(i)] = (i + 1) % std::max(total, 1);
        prev[static_cast<std::size_t>(i)] = (i + total - 1) % std::max(total, 1);
    }
    outline.clear();
    // Built once over all corners and not updated while clipping, which is why look skips the
    // corners that are no longer alive.
    const CornerGrid grid(corner);
    auto at = [&](int i) { return corner[static_cast<std::size_t>(i)]; };
    auto nextOf = [&](int i) { return next[static_cast<std::size_t>(i)]; };

    enum class Corner { Kept, Ear, Repeated };
    auto look = [&](int a) {
        const int b = nextOf(a), c = nextOf(b);
        const Vector2 pa = at(a), pb = at(b), pc = at(c);
        // Clipping an island's whole loop leaves its bridge's two ends side by side, and then the bridge as a
        // spike out and back: the corner between holds no area and is dropped.
        if (PointsEqual(pa, pb) || PointsEqual(pb, pc) || PointsEqual(pa, pc)) {
            return Corner::Repeated;
        }
        // A clockwise turn has a negative angle. Zero is a straight corner, which would give a
        // triangle without area, and a positive one bends inwards; both stay for now.
        if (Vector2::SignedAngle(LineSegment(pa, pb).Direction(), LineSegment(pb, pc).Direction()) >= 0.0f) {
            return Corner::Kept;
        }
        const float x0 = std::min({pa.x, pb.x, pc.x}), x1 = std::max({pa.x, pb.x, pc.x});
        const float y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
        const LineSegment chord(pa, pc);
        const bool blocked = grid.AnyInBox(x0, y0, x1, y1, [&](int v) {
            if (!alive[static_cast<std::size_t>(v)] || v == a || v == b || v == c) {
                return false;
            }
            const Vector2 p = at(v);
            // Bridges put two corners at one place. Without this a twin of the ear's own corner
            // would count as lying in the triangle and block it.
            if (PointsEqual(p, pa) || PointsEqual(p, pb) || PointsEqual(p, pc)) {
                return false;
            }
            if (Geometry::IsPointInTriangle(p, pa, pb, pc)) {
                return true;
            }
            // The segment leaving v meets the chord away from its ends: the ear would cut the outline.
            Vector2 hit;
            const int w = nextOf(v);
            // A segment that ends in a touches the chord only at their shared corner, so it is no
            // obstacle. The one leaving c was passed over above, and hits at the chord's ends are
            // dropped for the same reason.
            return w != a && Geometry::TryLineSegmentIntersection(chord, LineSegment(p, at(w)), hit, false) &&
                   !ApproximatelyEqual(hit, pa) && !ApproximatelyEqual(hit, pc);
        });
        return blocked ? Corner::Kept : Corner::Ear;
    };

    int count = total;
    int first = 0;
    int current = 0;
    int missed = 0; // corners looked at since the last clip
    // Each turn either takes one corner out or moves on by one. Without repeated corners n corners
    // give n - 2 triangles, so the 10 of a square with one bridged square island give 8, the last
    // of them added after the loop.
    while (count > 3) {
        // Every corner left has been looked at since the last clip and nothing has changed in
        // between, so going on would loop forever.
        if (missed >= count) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Failed to clip all ears.");
            break;
        }
        const Corner kind = look(current);
        if (kind == Corner::Kept) {
            current = nextOf(current);
            ++missed;
            continue;
        }
        const int b = nextOf(current), c = nextOf(b);
        if (kind == Corner::Ear) {
            triangles.push_back(at(current));
            triangles.push_back(at(b));
            triangles.push_back(at(c));
        }
        // The corner in the middle, b, is the one removed, for an ear and for a repeated corner
        // alike; only an ear leaves a triangle behind.
        alive[static_cast<std::size_t>(b)] = 0;
        next[static_cast<std::size_t>(current)] = c;
        prev[static_cast<std::size_t>(c)] = current;
        // Keeps the start of the ring on a living corner when its own corner is clipped.
        if (b == first) {
            first = c;
        }
        --count;
        missed = 0;
        // Clipping b changes the turn at both of its neighbours. Stepping back one lets the next
        // look test the corner at the old position, and the one after that the corner at c.
        current = prev[static_cast<std::size_t>(current)];
    }
    if (count < 3) {
        return false;
    }
    // The first three corners left in outline order.
    while (!alive[static_cast<std::size_t>(first)]) {
        first = nextOf(first);
    }
    triangles.push_back(at(first));
    triangles.push_back(at(nextOf(first)));
    triangles.push_back(at(nextOf(nextOf(first))));
    return true;
}

} // namespace

// Goes through the obstacles in order, gathers the islands of each, joins and triangulates them,
// and puts everything under one root without children. Entries that fail are logged and skipped,
// so one bad outline does not lose the others.
std::unique_ptr<ObstacleHull> ObstacleHull::FromUGC(const JSON::Array& obstacles) {
    std::vector<LineSegment> hullLines;
    std::vector<Vector2> triangles;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    bool triangulatedAny = false;
    const int count = obstacles.Count();
    for (int index = 0; index < count; ++index) {
        std::optional<JSON::Dictionary> entry = obstacles.GetDictionary(index);
        // Islands are picked up with the outline they belong to, and decorations take no part in
        // the hull.
        if (!entry || entry->GetBool("inverted") || entry->GetBool("decoration")) {
            continue;
        }
        std::optional<std::vector<LineSegment>> outline = GetClockwiseSegments(entry->GetArray("points"), false);
        if (!outline) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Failed to instantiate obstacle {0}.", index);
            continue;
        }
        if (outline->size() < 3) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Failed to instantiate obstacle {0}, fewer than three points.",
                               index);
            continue;
        }
        std::vector<std::vector<LineSegment>> islands;
        // Only entries after the outline are looked at, so an island has to follow its obstacle in
        // the array.
        for (int later = index + 1; later < count; ++later) {
            std::optional<JSON::Dictionary> island = obstacles.GetDictionary(later);
            if (!island || !island->GetBool("inverted") || island->GetBool("decoration")) {
                continue;
            }
            bool hasParent = island->ContainsKey("parent");
            // With a parent key an island goes to the obstacle at that array position, counted
            // over all entries. Without one it goes to the first obstacle that gets triangulated:
            // in outline 0, outline 1, plain island 2, it joins outline 0 and is passed over for
            // outline 1.
            if (!(hasParent ? island->GetInt("parent", -1) == index : !triangulatedAny)) {
                continue;
            }
            std::optional<std::vector<LineSegment>> loop = GetClockwiseSegments(island->GetArray("points"), true);
            if (!loop) {
                Veldra::Debug::Log("ObstacleHull.FromUGC: Failed to instantiate obstacle {0} as island.", later);
                continue;
            }
            islands.push_back(std::move(*loop));
        }
        // The border lines are taken before the bridges go in. A bridge runs over the obstacle's
        // own area and must not count as a border that a line can cross.
        hullLines.insert(hullLines.end(), outline->begin(), outline->end());
        for (const auto& island : islands) {
            hullLines.insert(hullLines.end(), island.begin(), island.end());
        }
        std::vector<LineSegment> joined = std::move(*outline);
        BridgeIslands(joined, std::move(islands));
        std::vector<Vector2> obstacleTriangles;
        if (!ClipEars(joined, obstacleTriangles)) {
            Veldra::Debug::Log("ObstacleHull.FromUGC: Tried to triangulate a hull with less than three points.");
            continue;
        }
        for (Vector2 p : obstacleTriangles) {
            // The extremes start at 0, so the root rectangle takes in the origin as well as all
            // the triangles.
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        triangles.insert(triangles.end(), obstacleTriangles.begin(), obstacleTriangles.end());
        triangulatedAny = true;
    }
    auto root = std::make_unique<ObstacleHullNode>(Rect(minX, minY, maxX - minX, maxY - minY));
    // Needs the complete line list, because the indices it stores are positions in it. The lines
    // may only be moved into the hull afterwards.
    root->Balance(std::move(triangles), hullLines);
    return std::make_unique<ObstacleHull>(std::move(hullLines), std::move(root));
}

namespace {

// Borrowed views of the lists that Build works on, so that the recursion passes indices around and
// not copies of the geometry.
struct BuildItems {
    const std::vector<LineSegment>* lines;
    const std::vector<Vector2>* triangles;
};

// Cuts the longer side, and the width when both are equal, which keeps the cells from turning into
// strips: 8 by 4 becomes two of 4 by 4. The second half takes the remainder, not another half.
void Halves(const Rect& rect, Rect& first, Rect& second) {
    if (rect.width >= rect.height) {
        float half = rect.width * 0.5f;
        first = Rect(rect.x, rect.y, half, rect.height);
        second = Rect(rect.x + half, rect.y, rect.width - half, rect.height);
    } else {
        float half = rect.height * 0.5f;
        first = Rect(rect.x, rect.y, rect.width, half);
        second = Rect(rect.x, rect.y + half, rect.width, rect.height - half);
    }
}

// Bounds of an item reach into the rectangle, with a small margin so that touching counts.
bool Reaches(const Rect& rect, float x0, float y0, float x1, float y1) {
    // With a left side at 10, an item that ends at x = 9.6 still counts, since the limit is 9.5.
    // Items near a cut therefore go to both halves, and a query on either side finds them.
    constexpr float margin = 0.5f;
    return Overlaps(x0, x1, rect.xMin() - margin, rect.xMax() + margin) &&
           Overlaps(y0, y1, rect.yMin() - margin, rect.yMax() + margin);
}

// Judges by the bounding box, so a diagonal line may be listed in a rectangle that it passes by.
// That costs an extra test in a query but leaves no line out.
bool LineReaches(const Rect& rect, const LineSegment& l) {
    return Reaches(rect, std::min(l.Start().x, l.End().x), std::min(l.Start().y, l.End().y),
                   std::max(l.Start().x, l.End().x), std::max(l.Start().y, l.End().y));
}

bool TriangleReaches(const Rect& rect, const Vector2* p) {
    return Reaches(rect, std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                   std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y}));
}

// True as soon as one line or triangle misses one of the halves. If nothing does, both children
// would repeat the parent's full list and the split would only add depth.
bool Separates(const Rect& rect, const BuildItems& items, const std::vector<int>& lineSet,
               const std::vector<int>& triangleSet) {
    Rect halves[2];
    Halves(rect, halves[0], halves[1]);
    for (const Rect& half : halves) {
        for (int index : lineSet) {
            if (!LineReaches(half, (*items.lines)[index])) {
                return true;
            }
        }
        for (int t : triangleSet) {
            if (!TriangleReaches(half, &(*items.triangles)[static_cast<std::size_t>(t) * 3])) {
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<ObstacleHullNode> BuildNode(const Rect& rect, const BuildItems& items, std::vector<int> lineSet,
                                            std::vector<int> triangleSet, int maxItems, int depthLeft) {
    std::vector<int> lineHere;
    // The parent hands over its own list, and each node narrows it down to what reaches its
    // rectangle.
    for (int index : lineSet) {
        if (LineReaches(rect, (*items.lines)[index])) {
            lineHere.push_back(index);
        }
    }
    std::vector<int> triangleHere;
    for (int t : triangleSet) {
        if (TriangleReaches(rect, &(*items.triangles)[static_cast<std::size_t>(t) * 3])) {
            triangleHere.push_back(t);
        }
    }
    auto result = std::make_unique<ObstacleHullNode>(rect);
    // An empty leaf still takes its place, since its parent needs both children. Line queries
    // leave it before testing any side.
    if (lineHere.empty() && triangleHere.empty()) {
        return result;
    }
    // A leaf when small enough, deep enough, or when halving would not separate anything: an item that
    // reaches into a node also reaches into its children when both still hold everything.
    bool small = static_cast<int>(lineHere.size() + triangleHere.size()) <= maxItems;
    // Nodes are not halved below MinNodeSide: past that, testing a few more edges is cheaper than descending.
    bool tiny = std::max(rect.width, rect.height) < 2.0f * ObstacleHull::MinNodeSide;
    // Only leaves get triangles and line indices. Inner nodes stay empty, which is what makes the
    // line queries descend past them.
    if (depthLeft <= 0 || small || tiny || !Separates(rect, items, lineHere, triangleHere)) {
        std::vector<Vector2> points;
        points.reserve(triangleHere.size() * 3);
        for (int t : triangleHere) {
            for (int k = 0; k < 3; ++k) {
                points.push_back((*items.triangles)[static_cast<std::size_t>(t) * 3 + k]);
            }
        }
        result->SetTriangles(std::move(points));
        result->SetLineIndices(std::move(lineHere));
        return result;
    }
    Rect first, second;
    Halves(rect, first, second);
    // The first child gets copies because the second still needs the lists; the second may take
    // them over. An item that reaches into both halves ends up in both subtrees, and the marks in
    // the hull keep its line from being tested twice.
    auto a = BuildNode(first, items, lineHere, triangleHere, maxItems, depthLeft - 1);
    auto b = BuildNode(second, items, std::move(lineHere), std::move(triangleHere), maxItems, depthLeft - 1);
    result->SetChildren(std::move(a), std::move(b));
    return result;
}

} // namespace

// Builds a real tree, in contrast to FromUGC with its single node. Without lines the result is an
// empty hull, whatever triangles were given.
std::unique_ptr<ObstacleHull> ObstacleHull::Build(std::vector<LineSegment> hullLines,
                                                  const std::vector<Vector2>& triangles, int maxItemsPerLeaf,
                                                  int maxDepth) {
    if (hullLines.empty()) {
        return std::make_unique<ObstacleHull>();
    }
    // Starts with the extremes swapped, so that the first point sets all four. There is at least
    // one line at this stage, so the bounds end up defined.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    auto grow = [&](Vector2 p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const LineSegment& line : hullLines) {
        grow(line.Start());
        grow(line.End());
    }
    // Whole triples only; points left over at the end are ignored here and in the tree.
    const std::size_t triangleCount = triangles.size() / 3;
    for (std::size_t i = 0; i < triangleCount * 3; ++i) {
        grow(triangles[i]);
    }
    // One unit of room so that points on the maximum sides are inside the root rectangle.
    Rect bounds = Rect::MinMax(minX - 1.0f, minY - 1.0f, maxX + 1.0f, maxY + 1.0f);
    std::vector<int> lineSet(hullLines.size());
    for (std::size_t i = 0; i < lineSet.size(); ++i) {
        lineSet[i] = static_cast<int>(i);
    }
    std::vector<int> triangleSet(triangleCount);
    for (std::size_t i = 0; i < triangleCount; ++i) {
        triangleSet[i] = static_cast<int>(i);
    }
    BuildItems items{&hullLines, &triangles};
    // At least one item per leaf is allowed, and the depth is held to the same maximum that
    // FromStream accepts, so a built tree does not go deeper than a reader permits.
    auto root = BuildNode(bounds, items, std::move(lineSet), std::move(triangleSet), std::max(1, maxItemsPerLeaf),
                          std::clamp(maxDepth, 0, ObstacleHullNode::MaxDepth));
    // The lines may only be moved now, as BuildNode reads them through the pointer in items. The
    // stored indices stay right, because the order does not change.
    return std::make_unique<ObstacleHull>(std::move(hullLines), std::move(root));
}
