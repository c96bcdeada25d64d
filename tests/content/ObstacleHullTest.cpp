/*
 * Checks the obstacle hull, an outline of edges and triangles held in a tree of nodes, by building
 * it through each of its routes: directly from edges and triangles, from a binary record, and from
 * user-made JSON. The early tests use a small square whose answers can be worked out by hand and
 * compare point, segment and footprint queries with them. Later tests write a hull to bytes, read
 * it back, and feed in truncated or inconsistent records. The last test compares the triangulation
 * of larger outlines with an independent even-odd test over a grid of points.
 */
#include "content/ObstacleHull.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "math/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A square of water from (0, 0) to (100, 100): its four clockwise edges and two triangles.
std::unique_ptr<ObstacleHull> SquareHull(int maxItemsPerLeaf = 12) {
    // The order goes up the left side, along the top, down the right side and back along the
    // bottom, which is clockwise with y up.
    std::vector<Vector2> corners = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    std::vector<LineSegment> lines;
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the ring: for i = 3 the edge runs from (100, 0) back to (0, 0).
        lines.emplace_back(corners[i], corners[(i + 1) % 4]);
    }
    // Both triangles use corners 0 and 2, so they share the diagonal from (0, 0) to (100, 100).
    // The strictness test relies on this when it asks about (30, 30).
    std::vector<Vector2> triangles = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
    return ObstacleHull::Build(std::move(lines), triangles, maxItemsPerLeaf);
}

// The result of ToArray is dereferenced without a check, so the text passed in must be a valid
// JSON array.
JSON::Array Parse(std::string_view text) {
    return *JSON::ToArray(JSON::LoadFromString(text));
}

std::vector<std::uint8_t> Bytes(const ObstacleHull& hull) {
    BinaryWriter writer;
    // A non-fatal check is needed because the function returns a value, and ASSERT macros only
    // work in functions returning void. A failed write is reported and the caller still gets the
    // bytes written so far.
    EXPECT_TRUE(hull.ToStream(writer));
    return writer.Take();
}

} // namespace

TEST(ObstacleHull, EmptyRecordIsFourBytesAndTheNextFieldFollows) {
    BinaryWriter writer;
    writer.WriteInt32(0);
    // This value belongs to whatever follows the hull. Reading it back correctly shows that an
    // empty hull consumes its zero count and nothing more.
    writer.WriteInt32(1234);
    BinaryReader reader(writer.Bytes());
    auto hull = ObstacleHull::FromStream(reader);
    ASSERT_TRUE(hull);
    EXPECT_TRUE(hull->IsEmpty());
    EXPECT_EQ(reader.Position(), 4u);
    EXPECT_EQ(reader.ReadInt32(), 1234);
    EXPECT_FALSE(hull->IsPointInObstacle({1, 1}));
    LineSegment line({-10, -10}, {10, 10});
    EXPECT_FALSE(hull->DoesCross(std::span<const LineSegment>(&line, 1)));
    // Starting from 0 rather than -1 proves that a miss writes -1 into the output instead of
    // leaving it alone.
    float position = 0;
    EXPECT_FALSE(hull->GetFirstCrossing(line, position));
    EXPECT_EQ(position, -1.0f);
}

TEST(ObstacleHull, PointQueriesAreStrict) {
    // The square has four edges, more than a leaf size of 2 and fewer than 12. Query results must
    // not depend on how the items are shared out among leaves.
    for (int leafSize : {2, 12}) {
        auto hull = SquareHull(leafSize);
        EXPECT_TRUE(hull->IsPointInObstacle({27, 71}));
        EXPECT_TRUE(hull->IsPointInObstacle({1, 99}));
        EXPECT_FALSE(hull->IsPointInObstacle({153, 37}));
        // On the triangles' shared diagonal, on an outer side: not inside.
        EXPECT_FALSE(hull->IsPointInObstacle({30, 30}));
        EXPECT_FALSE(hull->IsPointInObstacle({0, 50}));
        EXPECT_FALSE(hull->IsPointInObstacle({100, 50}));
    }
    // A node's rectangle is half-open, unlike the strict triangle test: its minimum corner (0, 0)
    // counts as inside, while x = 10 or y = 10 is already outside.
    ObstacleHullNode node(Rect(0, 0, 10, 10));
    EXPECT_TRUE(node.IsPointInRect({0, 0}));
    EXPECT_FALSE(node.IsPointInRect({10, 5}));
    EXPECT_FALSE(node.IsPointInRect({5, 10}));
}

TEST(ObstacleHull, SegmentCrossings) {
    struct Case {
        Vector2 a, b;
        bool crosses;
        float first; // parameter of the first crossing, -1 for none
    };
    // The parameter is the fraction of the way from a to b. From x = -50 to 150 the length is 200
    // and the left side is 50 away, so 50 / 200 = 0.25; ending at x = 50 instead gives 50 / 100 =
    // 0.5.
    const Case cases[] = {
        {{-50, 50}, {50, 50}, true, 0.5f},      // into the water through the left side
        {{-50, 50}, {150, 50}, true, 0.25f},    // right through
        {{-50, 150}, {150, 150}, false, -1.0f}, // passes above
        {{20, 20}, {80, 80}, false, -1.0f},     // wholly inside: no edge crossed
        {{-50, 50}, {0, 50}, true, 1.0f},       // only touches the left side with its end
    };
    for (int leafSize : {2, 12}) {
        auto hull = SquareHull(leafSize);
        for (const Case& c : cases) {
            LineSegment line(c.a, c.b);
            EXPECT_EQ(hull->DoesCross(std::span<const LineSegment>(&line, 1)), c.crosses);
            float position = 0;
            EXPECT_EQ(hull->GetFirstCrossing(line, position), c.crosses);
            EXPECT_NEAR(position, c.first, 1e-5f);
        }
        // Both sides are reported in ascending order: x = 0 at 50 / 200 = 0.25 and x = 100 at 150
        // / 200 = 0.75.
        LineSegment through({-50, 50}, {150, 50});
        std::vector<float> crossings;
        ASSERT_TRUE(hull->GetCrossings(through, crossings));
        ASSERT_EQ(crossings.size(), 2u);
        EXPECT_NEAR(crossings[0], 0.25f, 1e-5f);
        EXPECT_NEAR(crossings[1], 0.75f, 1e-5f);

        // Footprints: the first crossing along the footprint, or from its end when reversed.
        std::vector<LineSegment> footprint = {LineSegment({-50, 150}, {-50, 50}), LineSegment({-50, 50}, {150, 50})};
        Vector2 at;
        // The first segment stays at x = -50 and misses the water, so the search has to go on to
        // the second, which enters at x = 0. Reversed, the walk starts at (150, 50) and meets the
        // right side at x = 100 first.
        ASSERT_TRUE(hull->GetFirstCrossing(footprint, false, at));
        EXPECT_NEAR(at.x, 0.0f, 1e-3f);
        ASSERT_TRUE(hull->GetFirstCrossing(footprint, true, at));
        EXPECT_NEAR(at.x, 100.0f, 1e-3f);
        // Only the segment outside the water is left. The point still holds the previous hit, so
        // the check below shows that a miss resets it to a default Vector2.
        footprint.pop_back();
        EXPECT_FALSE(hull->GetFirstCrossing(footprint, false, at));
        EXPECT_EQ(at, Vector2());
    }
}

TEST(ObstacleHull, AnEdgeListedByTwoNodesIsTestedOncePerQuery) {
    std::vector<LineSegment> lines = {LineSegment({0, -10}, {0, 10})};
    // The tree is put together by hand so that both leaves are certain to list edge 0, and a query
    // reaching both meets the same edge twice.
    auto left = std::make_unique<ObstacleHullNode>(Rect(-10, -10, 10, 20));
    auto right = std::make_unique<ObstacleHullNode>(Rect(0, -10, 10, 20));
    left->SetLineIndices({0});
    right->SetLineIndices({0});
    auto root = ObstacleHullNode::Merge(std::move(left), std::move(right));
    ObstacleHull hull(lines, std::move(root));
    LineSegment query({-5, 0}, {5, 0});
    std::vector<float> crossings;
    ASSERT_TRUE(hull.GetCrossings(query, crossings));
    // A count of one could also come from equal positions being merged, so the checks below look
    // at the tested mark itself.
    EXPECT_EQ(crossings.size(), 1u);
    // The query left the edge marked as tested: asking again without a reset finds nothing.
    EXPECT_FALSE(hull.DoesLineIntersect(query, 0));
    // The marks live in the hull, not in the query, so a direct call to DoesLineIntersect sees the
    // edge again only after this reset.
    hull.ResetLinesChecked();
    EXPECT_TRUE(hull.DoesLineIntersect(query, 0));
}

TEST(ObstacleHull, AddIntersectionCoordinateKeepsAnAscendingSetOfValues) {
    std::vector<float> list;
    // The input mixes the cases: 0.2 goes to the front, 0.9 to the end, the second 0.5 and 0.2 are
    // dropped, and 0.7 lands between 0.5 and 0.9.
    for (float v : {0.5f, 0.2f, 0.9f, 0.5f, 0.2f, 0.7f}) {
        ObstacleHullNode::AddIntersectionCoordinate(list, v);
    }
    EXPECT_EQ(list, (std::vector<float>{0.2f, 0.5f, 0.7f, 0.9f}));
}

TEST(ObstacleHull, RecordRoundTripsAndChildCountsOtherThanTwoMakeLeaves) {
    auto hull = SquareHull(2);
    std::vector<std::uint8_t> bytes = Bytes(*hull);
    BinaryReader reader(bytes);
    auto copy = ObstacleHull::FromStream(reader);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(reader.AtEnd());
    // Writing the copy again and comparing bytes covers edges, nodes and triangles at once,
    // without needing a comparison of hulls.
    EXPECT_EQ(Bytes(*copy), bytes);
    EXPECT_TRUE(copy->IsPointInObstacle({27, 71}));

    // Only a child count of exactly two is followed by child nodes. The record holds one edge, the
    // node's two corners, one edge index (0), no triangle points and then the child count.
    for (int childCount : {1, 3}) {
        BinaryWriter writer;
        writer.WriteInt32(1);
        for (float f : {0.0f, 0.0f, 10.0f, 0.0f}) {
            writer.WriteSingle(f);
        }
        for (float f : {-1.0f, -1.0f, 11.0f, 1.0f}) {
            writer.WriteSingle(f);
        }
        writer.WriteInt32(1);
        writer.WriteInt32(0);
        writer.WriteInt32(0);
        writer.WriteInt32(childCount);
        // No child records are written, so a reader that tried to read one or three children would
        // swallow this value, and the check on 77 below would fail.
        writer.WriteInt32(77);
        BinaryReader leafReader(writer.Bytes());
        auto leaf = ObstacleHull::FromStream(leafReader);
        ASSERT_TRUE(leaf);
        EXPECT_TRUE(leaf->Root()->IsLeaf());
        EXPECT_EQ(leafReader.ReadInt32(), 77);
    }
}

TEST(ObstacleHull, DamagedRecordsGiveNoHull) {
    std::vector<std::uint8_t> bytes = Bytes(*SquareHull(2));
    // Every proper prefix is tried, from no bytes to one byte short, so the cut falls inside each
    // field in turn. Each must give no hull and leave the reader marked as failed.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        BinaryReader reader(bytes.data(), length);
        EXPECT_FALSE(ObstacleHull::FromStream(reader)) << length;
        EXPECT_TRUE(reader.Failed());
    }
    // An edge index past the hull's edges, a huge line count.
    BinaryWriter writer;
    writer.WriteInt32(1);
    for (float f : {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f}) {
        writer.WriteSingle(f);
    }
    writer.WriteInt32(1);
    // The record has a single edge, so 0 is the only valid index. Accepting 5 would let later
    // queries look past the end of the edge list.
    writer.WriteInt32(5);
    writer.WriteInt32(0);
    writer.WriteInt32(0);
    BinaryReader badIndex(writer.Bytes());
    EXPECT_FALSE(ObstacleHull::FromStream(badIndex));
    BinaryWriter huge;
    // At four floats, or 16 bytes, an edge, this count claims about 34 GB while no bytes follow
    // it. The reader has to refuse it rather than believe it.
    huge.WriteInt32(0x7fffffff);
    BinaryReader hugeReader(huge.Bytes());
    EXPECT_FALSE(ObstacleHull::FromStream(hugeReader));
    // A node whose corners are finite but whose width is not (it would be written back as infinite).
    BinaryWriter wide;
    wide.WriteInt32(1);
    // The width would be 3e38 - (-3e38) = 6e38, above the largest float of about 3.4e38, so it
    // overflows to infinity although each corner passes a finite check.
    for (float f : {0.0f, 0.0f, 10.0f, 0.0f, -3e38f, 0.0f, 3e38f, 10.0f}) {
        wide.WriteSingle(f);
    }
    wide.WriteInt32(0);
    wide.WriteInt32(0);
    wide.WriteInt32(0);
    BinaryReader wideReader(wide.Bytes());
    EXPECT_FALSE(ObstacleHull::FromStream(wideReader));
}

TEST(ObstacleHull, UserMadeOutlinesAreMadeClockwiseAndTriangulated) {
    LogCapture log;
    // Counter-clockwise (y up) L shape with a repeated point.
    auto hull = ObstacleHull::FromUGC(
        Parse(R"([{"points": [[0,0],[200,0],[200,100],[100,100],[100,100],[100,200],[0,200]]}])"));
    ASSERT_TRUE(hull);
    // Seven points are given, but the repeated (100, 100) would make an edge of zero length, so
    // six edges remain.
    ASSERT_EQ(hull->Lines().size(), 6u);
    for (const LineSegment& line : hull->Lines()) {
        EXPECT_GT(line.Length(), 0.0f);
    }
    // Stored reversed: the first edge runs from the last point to the one before it.
    EXPECT_EQ(hull->Lines()[0].Start(), Vector2(0, 0));
    EXPECT_EQ(hull->Lines()[0].End(), Vector2(0, 200));
    EXPECT_TRUE(hull->IsPointInObstacle({37, 153}));
    EXPECT_TRUE(hull->IsPointInObstacle({153, 37}));
    // This point lies in the notch of the L, where both x and y are above 100; the two points
    // before it lie in the upper and the right arm.
    EXPECT_FALSE(hull->IsPointInObstacle({151, 147}));
    // An outline of n corners gives n - 2 triangles: six corners make four triangles, stored as 12
    // points.
    EXPECT_EQ(hull->Root()->Triangles().size(), 12u);
    EXPECT_EQ(hull->Root()->LineIndices().size(), 6u);
    LineSegment across({150, 150}, {150, 50});
    EXPECT_TRUE(hull->DoesCross(std::span<const LineSegment>(&across, 1)));
    EXPECT_TRUE(log->Texts().empty());
}

TEST(ObstacleHull, UserMadeFailuresAreLoggedAndLeftOut) {
    LogCapture log;
    auto hull = ObstacleHull::FromUGC(Parse(R"([
        {"points": [[0,0],[10,10],[20,20]]},
        {"points": [[0,0],[5]]},
        {"points": [[0,0],[0,0],[0,0]]},
        {"points": [[0,0],[0,100],[100,100],[100,0]]}])"));
    // A bad outline costs only itself. Obstacle 0 has its points on one line, 1 has a point with a
    // single number, and 2 repeats one point three times; the numbers in the log are positions in
    // the array.
    ASSERT_TRUE(hull);
    EXPECT_TRUE(log->Contains("ObstacleHull.FromUGC: Failed to instantiate obstacle 0."));
    EXPECT_TRUE(log->Contains("ObstacleHull.FromUGC: Obstacle path contains an invalid point array. Each entry in a "
                              "\"points\" array must be an array with two floats, corresponding to the x and y "
                              "coordinates."));
    EXPECT_TRUE(log->Contains("ObstacleHull.FromUGC: Failed to instantiate obstacle 1."));
    EXPECT_TRUE(log->Contains("ObstacleHull.FromUGC: Failed to instantiate obstacle 2."));
    // All four edges come from the last outline, the only one that could be used.
    EXPECT_EQ(hull->Lines().size(), 4u);
    EXPECT_TRUE(hull->IsPointInObstacle({27, 71}));
}

TEST(ObstacleHull, EmptyUserMadeArrayHasAnEmptyRootAtTheOrigin) {
    auto hull = ObstacleHull::FromUGC(Parse("[]"));
    ASSERT_TRUE(hull);
    // An empty array still gives a root node rather than null, and the checks below dereference
    // it.
    ASSERT_TRUE(hull->Root());
    EXPECT_EQ(hull->Root()->Bounds(), Rect(0, 0, 0, 0));
    EXPECT_TRUE(hull->Root()->Triangles().empty());
    EXPECT_TRUE(hull->Root()->LineIndices().empty());
    EXPECT_FALSE(hull->IsPointInObstacle({0, 0}));
    LineSegment line({-5, -5}, {5, 5});
    EXPECT_FALSE(hull->DoesCross(std::span<const LineSegment>(&line, 1)));
}

TEST(ObstacleHull, IslandsAreBridgedIntoTheirOutline) {
    LogCapture log;
    auto hull = ObstacleHull::FromUGC(Parse(R"([
        {"points": [[0,0],[0,300],[300,300],[300,0]]},
        {"points": [[100,100],[100,200],[200,200],[200,100]], "inverted": true, "parent": 0}])"));
    ASSERT_TRUE(hull);
    // Four edges of the outline plus four of the island. The bridge that joins them for
    // triangulation is not an edge of the hull, so a path in the water does not cross it.
    EXPECT_EQ(hull->Lines().size(), 8u);
    EXPECT_TRUE(hull->IsPointInObstacle({27, 71}));
    EXPECT_TRUE(hull->IsPointInObstacle({253, 241}));
    EXPECT_FALSE(hull->IsPointInObstacle({151, 147}));
    EXPECT_FALSE(log->Contains("ObstacleHull.FromUGC: Failed to merge all islands"));
    EXPECT_FALSE(log->Contains("ObstacleHull.FromUGC: Failed to clip all ears."));
    // Leaving the island crosses its shore.
    LineSegment off({150, 150}, {150, 250});
    EXPECT_TRUE(hull->DoesCross(std::span<const LineSegment>(&off, 1)));
}

namespace {

std::string PointsJson(const std::vector<Vector2>& points) {
    // std::to_string writes six decimals, so the hull may be built from slightly rounded
    // coordinates while the reference functions below use the original floats.
    std::string text = "[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        text += (i ? ",[" : "[") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + "]";
    }
    return text + "]";
}

bool InsideOutline(const std::vector<Vector2>& outline, Vector2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        Vector2 a = outline[i], b = outline[j];
        // A ray to the right flips the result at each edge it meets. Comparing both ends with the
        // same strict test counts a corner at the height of p once, and skips horizontal edges,
        // which would otherwise divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

float DistanceToOutline(const std::vector<Vector2>& outline, Vector2 p) {
    float best = 1e30f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        best = std::min(best, Geometry::GetDistance(LineSegment(outline[i], outline[(i + 1) % outline.size()]), p));
    }
    return best;
}

// A star around `centre` whose corners alternate between far and near, the near ones at random depths.
std::vector<Vector2> Star(Vector2 centre, int corners, float outer, float inner, unsigned seed, bool clockwise) {
    std::vector<Vector2> points;
    // Unsigned arithmetic wraps by definition, so a given seed produces the same star on each run.
    unsigned state = seed;
    for (int i = 0; i < corners; ++i) {
        state = state * 1103515245u + 12345u;
        float depth = static_cast<float>((state >> 8) % 1000) / 1000.0f;
        // Depth runs from 0 to 0.999, so with inner = 800 the near corners lie between 240 and
        // about 799 from the centre. An even number of corners is needed for far and near to
        // alternate across the closing edge too.
        float radius = i % 2 == 0 ? outer : inner * (0.3f + 0.7f * depth);
        float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners) * (clockwise ? -1.0f : 1.0f);
        points.push_back(centre + Vector2(std::cos(angle), std::sin(angle)) * radius);
    }
    return points;
}

} // namespace

TEST(ObstacleHull, UserMadeTrianglesCoverExactlyTheOutline) {
    // Each case: an outline, optionally one island inside it; the hull must count as water exactly the points
    // inside the outline and outside the island.
    struct Case {
        const char* name;
        std::vector<Vector2> outline;
        std::vector<Vector2> island;
    };
    // The island must lie wholly inside its outline. Its corners reach at most 200 from (-20, 30),
    // about 236 from the origin, while the outline's near corners are at least 0.3 * 900 = 270
    // away.
    const Case cases[] = {
        // The first corner's ear holds the notch's inner corner, which neither side of the chord crosses.
        {"notch", {{0, 0}, {0, 100}, {100, 100}, {30, 60}}, {}},
        {"comb",
         {{0, 0},
          {0, 100},
          {20, 100},
          {20, 10},
          {40, 10},
          {40, 100},
          {60, 100},
          {60, 10},
          {80, 10},
          {80, 100},
          {100, 100},
          {100, 0}},
         {}},
        {"star", Star({0, 0}, 300, 1000, 800, 7, true), {}},
        {"star with island", Star({0, 0}, 120, 1000, 900, 11, false), Star({-20, 30}, 40, 200, 150, 3, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::string json = "[{\"points\": " + PointsJson(c.outline) + "}";
        if (!c.island.empty()) {
            json += ", {\"points\": " + PointsJson(c.island) + ", \"inverted\": true, \"parent\": 0}";
        }
        auto hull = ObstacleHull::FromUGC(Parse(json + "]"));
        ASSERT_TRUE(hull);
        EXPECT_FALSE(log->Contains("ObstacleHull.FromUGC: Failed to clip all ears."));
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vector2 p : c.outline) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        // The uneven divisor and the offsets below keep samples off round coordinates, where they
        // could land on an edge or a shared triangle side and count as outside. The grid also
        // starts before the outline and runs past it, so land around it is tested.
        const float step = (x1 - x0) / 97.3f;
        int wrong = 0;
        for (float y = y0 - 0.377f * step; y < y1 + step; y += step) {
            for (float x = x0 - 0.731f * step; x < x1 + step; x += step) {
                Vector2 p(x, y);
                bool water = InsideOutline(c.outline, p) && (c.island.empty() || !InsideOutline(c.island, p));
                float near = std::min(DistanceToOutline(c.outline, p),
                                      c.island.empty() ? 1e30f : DistanceToOutline(c.island, p));
                // Points within a hundredth of a step of an edge are skipped, since rounding could
                // decide them either way. The increment comes last, so it counts only mismatches,
                // and it goes on counting after the first three have been printed.
                if (near > 0.01f * step && hull->IsPointInObstacle(p) != water && ++wrong <= 3) {
                    // The message names what the hull answered: "land at" means that water was
                    // expected there.
                    ADD_FAILURE() << (water ? "land at " : "water at ") << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
