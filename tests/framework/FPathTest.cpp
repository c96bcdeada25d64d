/*
 * Checks paths as ordered point lists: circles, arcs and rounded corners add points, fills and
 * triangulation turn them into geometry, and GetEdges walks them as segments. A looping path joins
 * its last point to its first without storing the first twice. Curves depend on the static
 * CIRCLE_RESOLUTION, which the tests that use it set and then restore. GetEdges returns a
 * reference to a list shared between calls, so each result is read before the next call. The last
 * test stores a path as bytes and reads it back.
 */
#include "framework/FPath.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Constants.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

FPath PathOf(std::initializer_list<Vector2> points, bool looping = false) {
    FPath path(looping);
    for (Vector2 p : points) {
        path.AddPoint(p);
    }
    return path;
}

// Restores the static in a destructor because a failed ASSERT returns from the test early, and the
// next test would otherwise inherit the changed resolution.
struct ResolutionGuard {
    ~ResolutionGuard() { Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION; }
};

} // namespace

TEST(FPath, CircleStartsLeftAndRunsClockwise) {
    ResolutionGuard guard;
    Constants::CIRCLE_RESOLUTION = 32;
    FPath path(true);
    path.AddCircle({10, 20}, 5, 1);
    ASSERT_EQ(path.count(), 32);
    // Point 0 is one radius left of the centre, 10 - 5 = 5. Eight of 32 steps are a quarter turn,
    // which reaches the top at y = 25.
    ExpectNear(path.GetPoint(0), {5, 20});
    ExpectNear(path.GetPoint(8), {10, 25});
    FPath half(true);
    // The last argument multiplies the number of points: 0.5 gives 16 of the 32, and a negative
    // value adds none.
    half.AddCircle({0, 0}, 1, 0.5f);
    EXPECT_EQ(half.count(), 16);
    FPath none(true);
    none.AddCircle({0, 0}, 1, -1);
    EXPECT_EQ(none.count(), 0);
}

TEST(FPath, ArcsStepByTheCircleResolution) {
    ResolutionGuard guard;
    Constants::CIRCLE_RESOLUTION = 32;
    auto arc = FPath::GenerateArc({0, 0}, 1, 0, Mathf::PI / 2, false, 1);
    // A step is a 32nd of a turn, so a quarter takes 8 steps and the end makes 9. Rounding may add
    // one more step just short of the end, so the size is only a lower bound.
    ASSERT_GE(arc.size(), 9u);
    // Stops before the last two points: the last is the exact end, and the one before it may be a
    // step that rounding left almost on the end.
    for (std::size_t i = 0; i + 1 < arc.size() - 1; ++i) {
        ExpectNear(arc[i], {std::cos(i * Mathf::PI / 16), std::sin(i * Mathf::PI / 16)});
    }
    ExpectNear(arc.back(), {0, 1}, 1e-6f);
    // The flag leaves out the end point, so the list is one shorter.
    auto skipped = FPath::GenerateArc({0, 0}, 1, 0, Mathf::PI / 2, true, 1);
    EXPECT_EQ(skipped.size(), arc.size() - 1);

    auto clockwise = FPath::GenerateArc({0, 0}, 1, 0, -Mathf::PI / 2, false, 1);
    EXPECT_LT(clockwise[1].y, 0.0f);
    ExpectNear(clockwise.back(), {0, -1});

    // 100 radians is almost 16 turns, but the arc is held to a single one: 32 points without the
    // end.
    auto turn = FPath::GenerateArc({0, 0}, 1, 0, 100.0f, true, 1);
    EXPECT_EQ(turn.size(), 32u);

    // An arc of no length still has its start and its end, or the start alone when the end is
    // skipped.
    EXPECT_EQ(FPath::GenerateArc({0, 0}, 1, 0, 0, false, 1).size(), 2u);
    EXPECT_EQ(FPath::GenerateArc({0, 0}, 1, 0, 0, true, 1).size(), 1u);
    // Scales that give no step end at once instead of looping.
    for (float scale : {0.0f, -1.0f, std::nanf("")}) {
        EXPECT_EQ(FPath::GenerateArc({0, 0}, 1, 0, 1, false, scale).size(), 2u);
    }
    FPath path(false);
    path.AddArc({0, 0}, 2, 0, Mathf::PI, false, 1);
    EXPECT_EQ(path.count(), 17); // 16 steps (the last within rounding of the end) and the end
}

TEST(FPath, CornersRoundTurnsAndPassStraightJoins) {
    ResolutionGuard guard;
    Constants::CIRCLE_RESOLUTION = 32;
    FPath path(false);
    LineSegment east({0, 0}, {10, 0});
    // A straight join and a line that doubles back have no corner to round, so each adds just the
    // meeting point (10, 0).
    EXPECT_TRUE(path.AddCorner(east, LineSegment({10, 0}, {20, 0}), 3));
    EXPECT_TRUE(path.AddCorner(east, LineSegment({10, 0}, {0, 0}), 3));
    EXPECT_EQ(path.count(), 2);
    ExpectNear(path.GetPoint(1), {10, 0});
    // The lines do not meet, as one ends at x = 10 and the other starts at 11. The call returns
    // false and leaves the path as it was.
    EXPECT_FALSE(path.AddCorner(east, LineSegment({11, 0}, {11, 10}), 3));
    EXPECT_EQ(path.count(), 2);

    FPath turn(false);
    EXPECT_TRUE(turn.AddCorner(east, LineSegment({10, 0}, {10, 10}), 3));
    // A quarter turn at 32 steps a circle is 8 steps and the end, so point 4 below is the middle
    // of the arc.
    ASSERT_EQ(turn.count(), 9);
    // The arc starts on the first line, ends on the second and bends towards the inside of the turn.
    EXPECT_NEAR(turn.GetPoint(0).y, 0.0f, 1e-4f);
    EXPECT_LT(turn.GetPoint(0).x, 10.0f);
    EXPECT_NEAR(turn.GetPoint(8).x, 10.0f, 1e-4f);
    EXPECT_GT(turn.GetPoint(8).y, 0.0f);
    Vector2 middle = turn.GetPoint(4);
    EXPECT_LT(middle.x, 10.0f);
    EXPECT_GT(middle.y, 0.0f);
}

TEST(FPath, FillsMakeTheirTriangles) {
    FPath quad = PathOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true);
    auto midpoint = quad.Fill(FFillType::TriangleFanMidpoint, std::nullopt, false);
    // One triangle for each of the four edges, sharing a centre vertex. The centre is vertex 0, at
    // the average of the corners.
    EXPECT_EQ(midpoint->numFacets(), 4);
    EXPECT_EQ(midpoint->VertexCount(), 5);
    midpoint->Build();
    EXPECT_EQ(midpoint->vertices()[0], Vector2(1, 1));

    auto fan = quad.Fill(FFillType::TriangleFan, std::nullopt, false);
    // A fan from one corner needs two triangles fewer than there are points: 4 - 2 = 2.
    EXPECT_EQ(fan->numFacets(), 2);
    EXPECT_EQ(fan->VertexCount(), 4);

    FPath column(false);
    for (int i = 0; i < 4; ++i) {
        column.AddPoint({static_cast<float>(i), 0});
    }
    for (int i = 0; i < 4; ++i) {
        column.AddPoint({static_cast<float>(i), 1});
    }
    // Two rows of four points enclose three cells of two triangles, 6 in all. Looping closes the
    // gap between the ends with a fourth cell, which makes 8.
    EXPECT_EQ(column.Fill(FFillType::HalfColumn, std::nullopt, false)->numFacets(), 6);
    column.SetIsLooping(true);
    EXPECT_EQ(column.Fill(FFillType::HalfColumn, std::nullopt, false)->numFacets(), 8);

    FPath ell = PathOf({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, true);
    auto concave = ell.Fill(FFillType::Concave, std::nullopt, true);
    // Four triangles over six corners, then a fringe of two vertices a corner and two triangles an edge.
    EXPECT_EQ(concave->VertexCount(), 6 + 12);
    EXPECT_EQ(concave->IndexCount(), 12 + 36);
    auto triangles = ell.Triangulate();
    ASSERT_TRUE(triangles.has_value());
    EXPECT_EQ(triangles->size(), 4u);
    float area = 0;
    for (const Triangle& t : *triangles) {
        area += t.Area();
    }
    // The L is a 2 by 2 square less a unit notch, so its area is 3. Overlapping triangles would
    // add up to more and a gap to less.
    EXPECT_NEAR(area, 3.0f, 1e-4f);

    auto clipped = quad.Fill(FFillType::TriangleFan, Rect(0, 0, 1, 1), true);
    clipped->Build();
    EXPECT_LE(clipped->rect().xMax(), 1.0001f);
    EXPECT_GT(clipped->vertices().size(), 4u); // the clipped boundary got its fringe
}

TEST(FPath, TooFewPointsStillFillSafely) {
    // Two points enclose no area. Each fill type must still return an object that can be built,
    // while Triangulate() reports the case with an empty optional.
    FPath two = PathOf({{0, 0}, {1, 0}}, true);
    for (FFillType type :
         {FFillType::TriangleFan, FFillType::TriangleFanMidpoint, FFillType::Concave, FFillType::HalfColumn}) {
        auto geo = two.Fill(type, std::nullopt, true);
        ASSERT_NE(geo, nullptr);
        geo->Build();
    }
    EXPECT_FALSE(two.Triangulate().has_value());
}

TEST(FPath, EdgesMergeRepeatsAndStopAtTheLimit) {
    FPath repeated = PathOf({{0, 0}, {0, 0}, {10, 0}});
    // A negative limit means the whole path is walked. The repeated first point would make an edge
    // of no length, so it is merged away.
    const FPath::EdgeList& all = repeated.GetEdges(-1, 0);
    ASSERT_EQ(all.Length(), 1);
    EXPECT_EQ(all[0].Start(), Vector2(0, 0));
    EXPECT_EQ(all[0].End(), Vector2(10, 0));

    FPath path = PathOf({{0, 0}, {10, 0}, {30, 0}});
    // The walk is split at distance 5 and cut off at 25, which is 15 into the second segment of
    // 20.
    const FPath::EdgeList& limited = path.GetEdges(25, 5);
    ASSERT_EQ(limited.Length(), 3);
    ExpectNear(limited[0].End(), {5, 0});
    ExpectNear(limited[1].Start(), {5, 0});
    ExpectNear(limited[1].End(), {10, 0});
    ExpectNear(limited[2].End(), {25, 0});
    EXPECT_EQ(path.GetEdges(0.05f, -1).Length(), 0);
    // Repeated points on a limited walk are skipped rather than given no direction.
    EXPECT_EQ(repeated.GetEdges(5, 1).Length(), 2);

    FPath square = PathOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true);
    EXPECT_EQ(square.GetEdges(2, 1).Length(), 4); // looping: limit ignored
    // The length covers the three segments between stored points and not the closing edge,
    // although GetEdges returns that edge as a fourth.
    EXPECT_FLOAT_EQ(square.length(), 3.0f);

    // The shared list grows past its first size.
    FPath longPath(false);
    for (int i = 0; i < 3000; ++i) {
        longPath.AddPoint({static_cast<float>(i), 0});
    }
    EXPECT_EQ(longPath.GetEdges(-1, 0).Length(), 2999);
}

TEST(FPath, PointsWrapOnLoopsOnly) {
    FPath loop = PathOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
    EXPECT_EQ(loop.GetPoint(-1), Vector2(4, 0));
    EXPECT_EQ(loop.GetPoint(5), Vector2(0, 0));
    // An index may be off by one lap only: -1 becomes 4 and 5 becomes 0, but -6 is still negative
    // after adding the five points.
    EXPECT_THROW(loop.GetPoint(-6), std::out_of_range);
    FPath open = PathOf({{0, 0}, {1, 0}});
    EXPECT_THROW(open.GetPoint(-1), std::out_of_range);
    EXPECT_THROW(open.SetPoint(2, {0, 0}), std::out_of_range);
    loop.Reverse();
    EXPECT_EQ(loop.GetPoint(0), Vector2(4, 0));
    EXPECT_EQ(loop.GetPoint(2), Vector2(2, 0));
}

TEST(FPath, RecordRoundTripsAndRejectsDamage) {
    FPath path(3, true);
    path.SetPoint(0, {1.5f, -2});
    path.SetPoint(1, 3, 4);
    path.SetPoint(2, {-0.25f, 1e6f});
    BinaryWriter w;
    EXPECT_TRUE(path.ToStream(w));
    const std::vector<std::uint8_t> bytes = w.Take();
    // Four bytes of count, one looping byte and 3 points of two 4-byte floats.
    ASSERT_EQ(bytes.size(), 4u + 1u + 24u);
    BinaryReader r(bytes);
    auto back = FPath::FromStream(r);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isLooping());
    EXPECT_EQ(back->Points(), path.Points());
    BinaryWriter again;
    back->ToStream(again);
    // Writing the loaded path again must give the same bytes, so nothing is rounded or reordered
    // on the way.
    EXPECT_EQ(again.Bytes(), bytes);

    // Each shorter prefix, the empty one included, must give null and not a partly filled path.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        BinaryReader cut(bytes.data(), length);
        EXPECT_EQ(FPath::FromStream(cut), nullptr) << "truncated at " << length;
    }
    struct Damage {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // The count is stored low byte first. Offset 3 is its top byte, where 0x80 sets the sign; 0x7f
    // at offset 2 asks for 8,323,075 points that the data cannot hold. The looping byte may only
    // be 0 or 1.
    for (const Damage& d : {Damage{"negative count", 3, 0x80}, Damage{"huge count", 2, 0x7f},
                            Damage{"looping byte 2", 4, 2}, Damage{"infinite x", 8, 0x7f}}) {
        std::vector<std::uint8_t> bad = bytes;
        bad[d.offset] = d.value;
        // An infinite float needs all four bytes of x, at offsets 5 to 8. The table sets the top
        // one and these three complete 0x7f800000.
        if (std::string(d.what) == "infinite x") {
            bad[5] = 0;
            bad[6] = 0;
            bad[7] = 0x80;
        }
        BinaryReader br(bad);
        EXPECT_EQ(FPath::FromStream(br), nullptr) << d.what;
    }
}
