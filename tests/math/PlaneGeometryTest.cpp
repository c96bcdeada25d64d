/*
 * Checks the plane geometry routines, from intersections and distances through corner extrusion
 * and clipping to welding and ear clipping. The simpler routines run through tables of cases with
 * hand-worked answers. Welding is held against ReferenceWeld, a plain quadratic version, on lists
 * drawn by AwkwardPoints, and SameBits compares the two results bit for bit. Triangulations are
 * judged mainly by ExpectCovers, through count, winding and area, so that ear order may differ.
 * The random generators have fixed seeds, so a failing round or step comes back on the next run.
 */
#include "math/PlaneGeometry.h"

#include "engine/Mathf.h"
#include "math/Vector2Extensions.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// The tolerance applies to x and y separately. Either failure prints the whole vector, and the
// test carries on to its next case.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << Vector2Extensions::ToString(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << Vector2Extensions::ToString(actual);
}

LineSegment Seg(float x0, float y0, float x1, float y1) {
    return LineSegment({x0, y0}, {x1, y1});
}

// Signed area, positive for counter-clockwise (y up).
float SignedArea(Vector2 a, Vector2 b, Vector2 c) {
    // For (0, 0), (1, 0), (0, 1) the cross product is 1 and the area 0.5; swapping the last two
    // points gives -0.5.
    return 0.5f * Vector2Extensions::Cross(b - a, c - a);
}

} // namespace

TEST(Geometry, SegmentIntersections) {
    struct Case {
        const char* name;
        LineSegment a;
        LineSegment b;
        // Treats both segments as endless lines: (0, 0)-(1, 0) and (2, 1)-(2, 2) then meet at (2,
        // 0), past the end of the first and before the start of the second.
        bool extend;
        bool hit;
        Vector2 point;
    };
    // Collinear segments that overlap report the middle of the shared stretch: 0..4 and 2..6 share
    // 2..4, hence x = 3. Collinear segments that are apart stay a miss even when extended, since
    // no single point could be named.
    const Case cases[] = {
        {"crossing", Seg(0, 0, 2, 2), Seg(0, 2, 2, 0), false, true, {1, 1}},
        {"touching at an end", Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), false, true, {1, 0}},
        {"1e-7 before the start", Seg(0, 0, 2, 0), Seg(1, 1e-7f, 1, 1), false, false, {0, 0}},
        {"1e-7 beyond the end still counts", Seg(0, 0, 2, 0), Seg(1, 1, 1, 1e-7f), false, true, {1, 0}},
        {"apart", Seg(0, 0, 1, 0), Seg(2, 1, 2, 2), false, false, {0, 0}},
        {"apart, extended", Seg(0, 0, 1, 0), Seg(2, 1, 2, 2), true, true, {2, 0}},
        {"parallel", Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), true, false, {0, 0}},
        {"collinear overlap", Seg(0, 0, 4, 0), Seg(2, 0, 6, 0), false, true, {3, 0}},
        {"collinear contained, reversed", Seg(0, 0, 4, 0), Seg(3, 0, 1, 0), false, true, {2, 0}},
        {"collinear apart, extended", Seg(0, 0, 1, 0), Seg(2, 0, 3, 0), true, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a miss has to write (0, 0) rather than leave the
        // point alone.
        Vector2 point{9, 9};
        EXPECT_EQ(Geometry::TryLineSegmentIntersection(c.a, c.b, point, c.extend), c.hit);
        ExpectNear(point, c.point);
    }
}

TEST(Geometry, LineIntersectionByDirection) {
    using D = CardinalDirection;
    struct Case {
        Vector2 p0;
        D d0;
        Vector2 p1;
        D d1;
        bool hit;
        Vector2 point;
    };
    // A direction stands for a line running both ways: SOUTH from (3, 0) still meets y = 5 at (3,
    // 5), behind its start. The NORTHEAST and NORTHWEST pair is expected to report no hit,
    // although those lines cross at (2, 2), and so is a pair containing NONE.
    const Case cases[] = {
        {{0, 5}, D::EAST, {3, 0}, D::NORTH, true, {3, 5}},
        {{3, 0}, D::SOUTH, {0, 5}, D::WEST, true, {3, 5}},
        {{0, 5}, D::EAST, {0, 0}, D::NORTHEAST, true, {5, 5}},
        {{0, 0}, D::SOUTHWEST, {0, 5}, D::EAST, true, {5, 5}},
        {{2, 0}, D::NORTH, {0, 0}, D::NORTHEAST, true, {2, 2}},
        {{0, 0}, D::NORTHEAST, {4, 0}, D::NORTHWEST, false, {0, 0}},
        {{0, 0}, D::EAST, {0, 1}, D::WEST, false, {0, 0}},
        {{0, 0}, D::EAST, {0, 1}, D::EAST, false, {0, 0}},
        {{0, 0}, D::NONE, {0, 1}, D::NORTH, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.d0) + " x " + EnumName(c.d1));
        // As with the segments, a miss must reset the point to (0, 0).
        Vector2 point{9, 9};
        EXPECT_EQ(Geometry::TryLineIntersection(c.p0, c.d0, c.p1, c.d1, point), c.hit);
        ExpectNear(point, c.point);
    }
}

TEST(Geometry, ExtrudedCorner) {
    struct Case {
        const char* name;
        LineSegment a;
        LineSegment b;
        float extrusion;
        Vector2 corner;
    };
    // Both segments move to the left of their own direction and the corner is where the moved
    // lines meet. In the left turn y = 0 moves up to 0.5 and x = 1 moves back to 0.5, giving (0.5,
    // 0.5); in the right turn x moves out to 1.5. Doubling back yields the parallel lines y = 1
    // and y = -1, so the plain end point is used. With a null segment on one side, the other alone
    // decides the shift.
    const Case cases[] = {
        {"straight on: shifted to the left", Seg(0, 0, 1, 0), Seg(1, 0, 2, 0), 1.0f, {1, 1}},
        {"doubling back: the end point", Seg(0, 0, 1, 0), Seg(1, 0, 0, 0), 1.0f, {1, 0}},
        {"left turn: inner mitre", Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), 0.5f, {0.5f, 0.5f}},
        {"right turn: outer mitre", Seg(0, 0, 1, 0), Seg(1, 0, 1, -1), 0.5f, {1.5f, 0.5f}},
        {"no extrusion", Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), 0.0f, {1, 0}},
        {"open start", LineSegment::Null(), Seg(1, 0, 2, 0), 1.0f, {1, 1}},
        {"open end", Seg(0, 0, 1, 0), LineSegment::Null(), 1.0f, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Geometry::GetExtrudedLineSegmentIntersection(c.a, c.b, c.extrusion), c.corner);
    }
}

TEST(Geometry, CircleAndSegment) {
    struct Case {
        const char* name;
        Circle circle;
        LineSegment segment;
        // Counts only points on the segment itself: a line that touches the circle beyond the
        // segment's ends gives 0.
        int count;
        Vector2 first;
        Vector2 second;
    };
    // Hits come in the order met along the segment. When it starts inside the circle there is no
    // entry, so the exit moves into the first slot.
    const Case cases[] = {
        {"tangent on the segment", Circle({0, 1}, 1), Seg(-1, 0, 1, 0), 1, {0, 0}, {0, 0}},
        {"tangent beyond the segment", Circle({0, 1}, 1), Seg(2, 0, 3, 0), 0, {0, 0}, {0, 0}},
        {"starting inside: exit only", Circle({0, 0}, 1), Seg(0, 0, 2, 0), 1, {1, 0}, {0, 0}},
        {"through: entry then exit", Circle({0, 0}, 1), Seg(-2, 0, 2, 0), 2, {-1, 0}, {1, 0}},
        {"wholly inside", Circle({0, 0}, 5), Seg(-1, 0, 1, 0), 0, {0, 0}, {0, 0}},
        {"missing", Circle({0, 3}, 1), Seg(-2, 0, 2, 0), 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(c.circle, c.segment);
        EXPECT_EQ(hit.count, c.count);
        // Both slots are read whatever the count, so an unused one must give (0, 0).
        ExpectNear(hit.GetIntersection(0), c.first);
        ExpectNear(hit.GetIntersection(1), c.second);
    }
}

TEST(Geometry, Distances) {
    LineSegment s = Seg(0, 0, 4, 0);
    // The result is a position along the segment from 0 to 1, not a point: x = 1 on a length of 4
    // gives 0.25. The next two calls fall beyond the ends and are clamped to 0 and 1.
    EXPECT_FLOAT_EQ(Geometry::GetClosestPointOnLineSegment(s, {1, 3}), 0.25f);
    EXPECT_FLOAT_EQ(Geometry::GetClosestPointOnLineSegment(s, {-5, 3}), 0.0f);
    EXPECT_FLOAT_EQ(Geometry::GetClosestPointOnLineSegment(s, {9, 3}), 1.0f);
    EXPECT_FLOAT_EQ(Geometry::GetSquaredDistance(s, {2, 3}), 9.0f);
    // The nearest point is the end (4, 0), 3 across and 4 down, hence 5.
    EXPECT_FLOAT_EQ(Geometry::GetDistance(s, {7, 4}), 5.0f);
    // Segments that cross are at distance 0, although none of their ends touch.
    EXPECT_FLOAT_EQ(Geometry::GetDistance(s, Seg(2, -1, 2, 1)), 0.0f);
    EXPECT_FLOAT_EQ(Geometry::GetDistance(s, Seg(6, 0, 6, 5)), 2.0f);
    // Swapping the arguments must not change the distance.
    EXPECT_FLOAT_EQ(Geometry::GetDistance(Seg(6, 0, 6, 5), s), 2.0f);
}

TEST(Geometry, PointInTriangleIsStrict) {
    Vector2 a{0, 0}, b{4, 0}, c{0, 4};
    EXPECT_TRUE(Geometry::IsPointInTriangle({1, 1}, a, b, c));
    // The same triangle wound the other way; the answer must not depend on winding.
    EXPECT_TRUE(Geometry::IsPointInTriangle({1, 1}, a, c, b));
    // A point on an edge is outside, and so is a corner in the next check.
    EXPECT_FALSE(Geometry::IsPointInTriangle({2, 0}, a, b, c));
    EXPECT_FALSE(Geometry::IsPointInTriangle({0, 0}, a, b, c));
    EXPECT_FALSE(Geometry::IsPointInTriangle({3, 3}, a, b, c));
    // The three corners lie on one line, so nothing is inside, not even (1, 1), which lies on that
    // line.
    EXPECT_FALSE(Geometry::IsPointInTriangle({1, 1}, a, {2, 2}, {4, 4}));
}

TEST(Geometry, ClipTriangle) {
    const Rect rect(0, 0, 10, 10);
    auto area = [](const std::vector<Vector2>& t) {
        float total = 0;
        // Written as i + 2 < size because size() - 2 would wrap round to a huge number for an
        // empty list.
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            // Absolute values, so the winding of the pieces does not affect the total.
            total += std::fabs(SignedArea(t[i], t[i + 1], t[i + 2]));
        }
        return total;
    };

    std::vector<Vector2> inside;
    Geometry::ClipTriangle({1, 1}, {5, 1}, {1, 5}, rect, inside);
    // A triangle wholly inside must come through exactly, with its corners in the order given.
    EXPECT_EQ(inside, (std::vector<Vector2>{{1, 1}, {5, 1}, {1, 5}}));

    std::vector<Vector2> outside;
    Geometry::ClipTriangle({-5, 1}, {-1, 1}, {-3, 8}, rect, outside);
    EXPECT_TRUE(outside.empty());

    // Straddles the corner (10, 10): the part inside is the square (8..10, 8..10) minus nothing of the
    // triangle (8, 8), (14, 8), (8, 14), i.e. 4 square units, as a fan.
    std::vector<Vector2> corner;
    // The long side lies on x + y = 22, beyond the corner (10, 10) where the sum is 20, so it cuts
    // nothing off the 2 by 2 square.
    Geometry::ClipTriangle({8, 8}, {14, 8}, {8, 14}, rect, corner);
    ASSERT_EQ(corner.size() % 3, 0u);
    // A square needs at least two triangles, so three points would not be enough.
    EXPECT_GT(corner.size(), 3u);
    EXPECT_NEAR(area(corner), 4.0f, 1e-4f);
    for (Vector2 p : corner) {
        // No tolerance here: clipped points may lie on the border but not past it by any amount.
        EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10) << Vector2Extensions::ToString(p);
    }
}

TEST(Geometry, ClipTriangleWeldsAcrossCalls) {
    const Rect rect(0, 0, 10, 10);
    std::vector<Vector2> list;
    // Fills entries 0 to 2, the corners that the next call's triangle can be welded to.
    Geometry::ClipTriangle({1, 1}, {5, 1}, {1, 5}, rect, list);
    // A neighbour whose shared corner is off by less than 0.001 is welded onto the earlier triangle's corner;
    // one 0.01 away is not.
    Geometry::ClipTriangle({5.0005f, 1}, {5, 5}, {1.01f, 5}, rect, list);
    ASSERT_EQ(list.size(), 6u);
    // Entry 3 went in at x = 5.0005, which is 0.0005 from entry 1, and takes over its value.
    EXPECT_EQ(list[3], Vector2(5, 1));
    EXPECT_EQ(list[5], Vector2(1.01f, 5));
    // Even a call that adds nothing welds the list.
    std::vector<Vector2> loose{{2, 2}, {3, 3}, {2.0002f, 2}};
    // This triangle lies wholly outside the rectangle, so the only possible effect is the weld:
    // the third point is 0.0002 from the first.
    Geometry::ClipTriangle({-5, -5}, {-4, -5}, {-5, -4}, rect, loose);
    EXPECT_EQ(loose[2], Vector2(2, 2));
}

namespace {

// Welding as it reads: each point in turn pulls every later point closer than 0.001 onto itself.
void ReferenceWeld(std::vector<Vector2>& points) {
    // The order matters, because a point may have moved before its turn as anchor. With x = 0,
    // 0.0009 and 0.0018 the first pulls the second to 0; the third is then 0.0018 from both and
    // stays, so a chain does not collapse into one point.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 anchor = points[i];
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            // A distance of exactly 0.001 or more leaves the point alone, and so does NaN, since
            // comparing with it is false.
            if (Vector2::Distance(anchor, points[j]) < 0.001f) {
                // Written even when the values compare equal: a 0 after an anchor of -0 becomes
                // -0, which SameBits notices.
                points[j] = anchor;
            }
        }
    }
}

// Bit for bit (so that -0 and 0, and NaNs, count as they are), with the first difference named.
::testing::AssertionResult SameBits(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
    // Sizes are compared first, so that the loop can index both lists.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " points instead of " << expected.size();
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::memcmp(&actual[i], &expected[i], sizeof(Vector2)) != 0) {
            return ::testing::AssertionFailure() << "point " << i << ": " << actual[i].x << ", " << actual[i].y
                                                 << " instead of " << expected[i].x << ", " << expected[i].y;
        }
    }
    return ::testing::AssertionSuccess();
}

// Points that make welding hard: clusters and chains a little under and over the tolerance apart, lying on
// and around multiples of small powers of two and of the tolerance (where a grid would put cell boundaries),
// exact duplicates, signed zeros, far-off and non-finite points.
std::vector<Vector2> AwkwardPoints(std::mt19937& random, std::size_t count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    const float boundaries[] = {0.0f, 0.001f, 0.002f, 0.004f, 0.008f, 1.0f / 1024, 1.0f / 256, 0.012f, 0.1f};
    std::vector<Vector2> points;
    while (points.size() < count) {
        // A boundary value times 0 to 4, so 0.004 may become 0.012. Repeats are likely, which
        // makes separate groups land on one another.
        const float bx = boundaries[random() % std::size(boundaries)] * static_cast<float>(random() % 5);
        const float by = boundaries[random() % std::size(boundaries)] * static_cast<float>(random() % 5);
        // Slightly more than the tolerance, so two jittered points can end up on either side of
        // it.
        const float jitter = 0.0012f;
        auto near = [&](float b) { return b + (unit(random) * 2.0f - 1.0f) * jitter; };
        // Cases 0 to 5 each have one chance in ten; the default takes the remaining four.
        switch (pick(random)) {
        case 0: // a chain along x, links slightly under or over the tolerance
            for (int k = 0, n = 2 + static_cast<int>(random() % 5); k < n; ++k) {
                points.emplace_back(bx + static_cast<float>(k) * (0.00095f + unit(random) * 0.0001f), by);
            }
            break;
        case 1: // an exact duplicate of something earlier
            // On an empty list there is nothing to copy and the remainder would divide by zero;
            // the outer loop simply draws again.
            if (!points.empty()) {
                points.push_back(points[random() % points.size()]);
            }
            break;
        case 2:
            points.emplace_back(-0.0f, near(by));
            // Takes the same y as the point before, so the two differ in nothing but the sign of
            // zero.
            points.emplace_back(0.0f, points.back().y);
            break;
        case 3:
            points.emplace_back(1e30f, by);
            // Around 16384 neighbouring floats are about 0.00195 apart, so these y values are
            // either equal or already farther apart than the tolerance.
            points.emplace_back(-3e38f, 16384.0f + static_cast<float>(random() % 3) * 0.00195f);
            break;
        case 4:
            points.emplace_back(std::numeric_limits<float>::quiet_NaN(), by);
            // Two equal infinities: their difference is NaN, so these duplicates must not weld.
            points.emplace_back(std::numeric_limits<float>::infinity(), by);
            points.emplace_back(std::numeric_limits<float>::infinity(), by);
            break;
        case 5: // exactly on a boundary and a hair either side
            points.emplace_back(bx, by);
            points.emplace_back(std::nextafter(bx, -1.0f), by);
            points.emplace_back(std::nextafter(bx, 1.0f), std::nextafter(by, 1.0f));
            // Each axis differs by less than 0.001, yet the distance is about 0.00112, so a check
            // made per axis would weld wrongly.
            points.emplace_back(bx + 0.000999f, by - 0.000999f * 0.5f);
            break;
        default: // a loose cluster around a boundary
            for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k) {
                points.emplace_back(near(bx), near(by));
            }
            break;
        }
    }
    // Most cases add several points at once and may overshoot; the surplus is cut off here.
    points.resize(count);
    return points;
}

} // namespace

TEST(Geometry, WeldPointsMatchesTheDirectWeld) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Vector2> input = AwkwardPoints(random, 1 + static_cast<std::size_t>(random() % 120));
        // Both welds start from copies of one input, since each works in place.
        std::vector<Vector2> expected = input;
        ReferenceWeld(expected);
        std::vector<Vector2> actual = input;
        Geometry::WeldPoints(actual);
        ASSERT_TRUE(SameBits(actual, expected)) << "round " << round;
    }
}

// The welder remembers the list it produced last; lists that grow, shrink, change in the middle or alternate
// with other lists must still weld exactly as the direct weld does.
TEST(Geometry, WeldPointsMatchesTheDirectWeldAcrossCalls) {
    std::mt19937 random(77);
    std::vector<Vector2> a, b, referenceA, referenceB;
    for (int step = 0; step < 400; ++step) {
        // About two steps in three go to the first list, so runs on one list mix with switches to
        // the other.
        const bool onA = random() % 3 != 0;
        std::vector<Vector2>& list = onA ? a : b;
        std::vector<Vector2>& reference = onA ? referenceA : referenceB;
        switch (random() % 8) {
        case 0: // shrink
            list.resize(list.size() / 2);
            reference.resize(list.size());
            break;
        case 1: // change a point in the middle
            if (!list.empty()) {
                const std::size_t k = random() % list.size();
                // One drawn point goes into both lists; two separate draws would make them differ
                // before any welding.
                list[k] = reference[k] = AwkwardPoints(random, 1)[0];
            }
            break;
        default: { // grow
            const std::vector<Vector2> more = AwkwardPoints(random, 1 + random() % 12);
            list.insert(list.end(), more.begin(), more.end());
            reference.insert(reference.end(), more.begin(), more.end());
            break;
        }
        }
        Geometry::WeldPoints(list);
        // The reference keeps its welded state from step to step, like the list, but is welded
        // again from the very start.
        ReferenceWeld(reference);
        ASSERT_TRUE(SameBits(list, reference)) << "step " << step;
    }
}

// Clipping triangle after triangle into one list: the list must be what clipping without welding and then the
// direct weld over everything give.
TEST(Geometry, ClipTriangleIntoOneListMatchesTheDirectWeld) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-2.0f, 12.0f);
    const Rect rect(0, 0, 10, 10);
    std::vector<Vector2> list, reference;
    for (int t = 0; t < 300; ++t) {
        // Mostly neighbours sharing nearly the same corners, so that welding has work to do.
        Vector2 v0 = t > 0 && random() % 2 ? reference[random() % reference.size()]
                                           : Vector2(coordinate(random), coordinate(random));
        Vector2 v1 = v0 + Vector2(coordinate(random), coordinate(random)) * 0.3f;
        Vector2 v2 = v0 + Vector2(coordinate(random), coordinate(random)) * 0.3f;
        // Shifts the corner by 0, 0.0008 or 0.0016, the first two within the tolerance and the
        // last beyond it. The other corners were computed before the shift.
        v0 += Vector2(0.0008f * (random() % 3), 0.0f);
        // The clipped part alone; its own weld changes nothing when its corners are far enough apart.
        std::vector<Vector2> alone;
        Geometry::ClipTriangle(v0, v1, v2, rect, alone);
        bool spread = true;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            for (std::size_t j = i + 1; j < alone.size(); ++j) {
                // Distinct corners must be at least twice the tolerance apart; otherwise the weld
                // inside this call might already have moved one, and the reference would start
                // from changed points.
                spread = spread && (alone[i] == alone[j] || Vector2::Distance(alone[i], alone[j]) >= 0.002f);
            }
        }
        if (!spread) {
            // Skipped before either list is touched, so the two stay in step.
            continue;
        }
        Geometry::ClipTriangle(v0, v1, v2, rect, list);
        reference.insert(reference.end(), alone.begin(), alone.end());
        ReferenceWeld(reference);
        ASSERT_TRUE(SameBits(list, reference)) << "triangle " << t;
    }
    // Guards against a run in which nearly everything was skipped or clipped away: more than 300
    // points means over 100 triangles.
    EXPECT_GT(list.size(), 300u);
}

namespace {

struct Outline {
    const char* name;
    std::vector<Vector2> points;
    float area; // expected absolute area of the outline
};

// Checks a triangulation covers the outline: n - 2 triangles, each wound like the outline, with the
// outline's area.
void ExpectCovers(const Outline& o, const std::vector<int>& indices, bool clockwise) {
    // An outline of 6 points needs 4 triangles, so 12 indices. A failure here leaves only this
    // helper, not the calling test.
    ASSERT_EQ(indices.size(), (o.points.size() - 2) * 3);
    float total = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        float a = SignedArea(o.points[static_cast<std::size_t>(indices[i])],
                             o.points[static_cast<std::size_t>(indices[i + 1])],
                             o.points[static_cast<std::size_t>(indices[i + 2])]);
        // The small allowance lets flat triangles through, which points in the middle of an edge
        // can produce.
        EXPECT_TRUE(clockwise ? a <= 1e-6f : a >= -1e-6f) << "triangle " << i / 3 << " area " << a;
        // Signed areas could cancel: filling the arrow's hull gives 8 and its notch -2, which sums
        // to the right 6. As absolute values they make 10 and fail.
        total += std::fabs(a);
    }
    EXPECT_NEAR(total, o.area, 1e-4f);
}

std::vector<Vector2> Reversed(std::vector<Vector2> points) {
    // Reading the points backwards flips the winding and keeps the area.
    return {points.rbegin(), points.rend()};
}

} // namespace

TEST(Geometry, EarClippingOfClockwiseSquare) {
    std::vector<Vector2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    std::vector<int> indices;
    ASSERT_TRUE(Geometry::TryEarClippingTriangulation(square, indices, true));
    // Pins the order as well: the first ear is corner 0 between its neighbours 3 and 1, and
    // corners 1, 2, 3 remain.
    EXPECT_EQ(indices, (std::vector<int>{3, 0, 1, 1, 2, 3}));

    std::vector<int> wrongWinding;
    // The counter-clockwise square has no ear for a clockwise pass, while the path version below
    // accepts the same points without being told the winding.
    EXPECT_FALSE(Geometry::TryEarClippingTriangulation(Reversed(square), wrongWinding, true));
    std::vector<int> concave;
    EXPECT_TRUE(Geometry::TriangulateConcavePath(Reversed(square), concave));
    EXPECT_EQ(concave.size(), 6u);
}

TEST(Geometry, EarClippingOutlines) {
    // All listed clockwise, with areas summed from simple parts: the comb is a 3 by 1 base and two
    // teeth of 1 by 2, so 3 + 4 = 7.
    const Outline outlines[] = {
        {"triangle", {{0, 0}, {0, 2}, {2, 0}}, 2.0f},
        {"convex hexagon", {{0, 0}, {-1, 1}, {0, 2}, {2, 2}, {3, 1}, {2, 0}}, 6.0f},
        {"L shape", {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}}, 5.0f},
        {"arrow", {{0, 0}, {2, 4}, {4, 0}, {2, 1}}, 6.0f},
        {"comb", {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}}, 7.0f},
        {"collinear points on an edge", {{0, 0}, {0, 0.5f}, {0, 1}, {1, 1}, {1, 0}, {0.5f, 0}}, 1.0f},
    };
    for (const Outline& o : outlines) {
        SCOPED_TRACE(o.name);
        std::vector<int> cw;
        ASSERT_TRUE(Geometry::TryEarClippingTriangulation(o.points, cw, true));
        ExpectCovers(o, cw, true);

        Outline reversed{o.name, Reversed(o.points), o.area};
        std::vector<int> ccw;
        ASSERT_TRUE(Geometry::TryEarClippingTriangulation(reversed.points, ccw, false));
        ExpectCovers(reversed, ccw, false);
        std::vector<int> either;
        ASSERT_TRUE(Geometry::TriangulateConcavePath(reversed.points, either));
        // No winding was passed in, yet the triangles must be wound like the outline, here
        // counter-clockwise.
        ExpectCovers(reversed, either, false);
    }
}

TEST(Geometry, ConcavePathIsClippedInItsOwnWinding) {
    // Counter-clockwise arrow: a clockwise pass would take the notch (2, 1) as an ear, a triangle outside.
    Outline arrow{"arrow", {{2, 1}, {4, 0}, {2, 4}, {0, 0}}, 6.0f};
    std::vector<int> indices;
    ASSERT_TRUE(Geometry::TriangulateConcavePath(arrow.points, indices));
    ExpectCovers(arrow, indices, false);
}

TEST(Geometry, TriangulationReportsDegenerateOutlinesAsFailures) {
    // Marker values, so that a failing call which clears or appends to the list shows up at the
    // end.
    std::vector<int> indices{7, 8, 9};
    // All points on one line: no ear in either winding.
    EXPECT_FALSE(Geometry::TriangulateConcavePath({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, indices));
    // A repeated point blocks every corner.
    EXPECT_FALSE(Geometry::TriangulateConcavePath({{0, 0}, {0, 1}, {0, 0}, {0, 1}}, indices));
    // Too few points for a triangle, and then none at all, are ordinary failures too.
    EXPECT_FALSE(Geometry::TriangulateConcavePath({{0, 0}, {1, 1}}, indices));
    EXPECT_FALSE(Geometry::TriangulateConcavePath({}, indices));
    EXPECT_EQ(indices, (std::vector<int>{7, 8, 9})); // untouched by every failure
}

TEST(Mathf, ApproximatelyIsRelativeAndExactAgainstZero) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000005f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // The same relative difference as 0.0000005 at 1. Floats here are 0.0625 apart, so the 0.5 is
    // not rounded away.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    // A relative tolerance shrinks to nothing at zero, so even 1e-30 counts as different.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, -0.0f));
    EXPECT_TRUE(Mathf::PointsEqual({1, 1}, {1, 1.000001f}));
    EXPECT_FALSE(Mathf::PointsEqual({1, 1}, {1, 1.0001f}));
}
