/*
 * Checks the curve and compass maths against values that can be worked out by hand. The splines
 * are filled point by point and then asked for positions by a share from 0 to 1, for their length
 * and for the point before a distance. The timing curve is checked by a round trip: solve for an
 * x, then sample the curve at the answer. Directions are turned into vectors, angles and steps
 * around the compass, and vectors back into directions. Results that must match to the last bit
 * use exact comparison, the others a tolerance.
 */
#include "math/Direction.h"
#include "math/Spline.h"
#include "math/UnitBezier.h"
#include "math/Vector2Extensions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Four control points but only two segments of length 1, so the total is 2. The repeated point
// keeps its index, which makes (2, 0) number 3.
Spline Straight() {
    Spline s(Spline::Type::CatmullRom, false);
    s.AddControlPoint({0, 0});
    s.AddControlPoint({1, 0});
    s.AddControlPoint({1, 0}); // repeated: adds no segment
    s.AddControlPoint({2, 0});
    return s;
}

} // namespace

TEST(Spline, CasteljauIsTheBezierOfAllPoints) {
    Spline s(Spline::Type::Casteljau, false);
    s.AddControlPoint({0, 0});
    s.AddControlPoint({1, 2});
    s.AddControlPoint({2, 0});
    // The weights at one half are 1/4, 1/2 and 1/4: x = 0.5 + 0.5 = 1 and y = 0.5 * 2 = 1. The
    // curve is only drawn towards the middle point (1, 2).
    ExpectNear(s.GetPointAt(0.5f), {1, 1});
    ExpectNear(s.GetPointAt(0.0f), {0, 0});
    ExpectNear(s.GetPointAt(1.0f), {2, 0});
    EXPECT_EQ(s.TotalLength(), 0.0f); // kept for Catmull-Rom splines only
    // A spline without points answers the zero vector.
    EXPECT_EQ(Spline(Spline::Type::Casteljau, false).GetPointAt(0.5f), Vector2(0, 0));
}

TEST(Spline, CatmullRomFollowsThePolygonLength) {
    Spline s = Straight();
    EXPECT_FLOAT_EQ(s.TotalLength(), 2.0f);
    // The share is one of the length: 0.5 * 2 = 1 lands on the repeated point, where a segment of
    // no length must not disturb the result.
    ExpectNear(s.GetPointAt(0.5f), {1, 0});
    ExpectNear(s.GetPointAt(0.25f), {0.5f, 0});
    ExpectNear(s.GetPointAt(1.0f), {2, 0});
    ExpectNear(s.GetPointAt(0.0f), {0, 0});
    // Moving a point has to renew the stored length: 1 + 2 = 3.
    s.SetControlPoint(3, {3, 0});
    EXPECT_FLOAT_EQ(s.TotalLength(), 3.0f);
    ExpectNear(s.GetPointAt(1.0f), {3, 0});
    EXPECT_EQ(s.ToString(), "[Spline: Points=(0, 0), (1, 0), (1, 0), (3, 0)]");

    // Both points coincide, so the length is zero and the share cannot be turned into a place on a
    // segment; the point itself is the answer.
    Spline single(Spline::Type::CatmullRom, true);
    single.AddControlPoint({4, 5});
    single.AddControlPoint({4, 5});
    EXPECT_EQ(single.GetPointAt(0.7f), Vector2(4, 5));
}

TEST(Spline, CatmullRomPassesThroughEveryPoint) {
    for (bool looping : {false, true}) {
        Spline s(Spline::Type::CatmullRom, looping);
        const Vector2 points[] = {{0, 0}, {3, 4}, {6, 0}, {9, 4}};
        for (Vector2 p : points) {
            s.AddControlPoint(p);
        }
        // Each segment is a 3-4-5 triangle's long side, so three make 15. The way back from the
        // last point to the first is not counted, even when looping.
        ASSERT_FLOAT_EQ(s.TotalLength(), 15.0f);
        ExpectNear(s.GetPointAt(5.0f / 15.0f), {3, 4}, 1e-4f);
        ExpectNear(s.GetPointAt(10.0f / 15.0f), {6, 0}, 1e-4f);
    }
    // At one half the weights are -1, 9, 9 and -1 sixteenths: x = (9 + 18 - 3) / 16 = 1.5 and y =
    // (9 - 1) / 16 = 0.5.
    ExpectNear(Spline::CatmullRom({0, 0}, {1, 1}, {2, 0}, {3, 1}, 0.5f), {1.5f, 0.5f});
}

TEST(Spline, PointsAndIndices) {
    Spline s = Straight();
    EXPECT_EQ(s.GetPoints(2), (std::vector<Vector2>{{0, 0}, {2, 0}}));
    // Fewer than two points cannot hold both ends, so two come back.
    EXPECT_EQ(s.GetPoints(0).size(), 2u);
    std::vector<Vector2> five = s.GetPoints(5);
    ASSERT_EQ(five.size(), 5u);
    ExpectNear(five[1], {0.5f, 0});
    ExpectNear(five[3], {1.5f, 0});
    EXPECT_EQ(s.IndexOfPointAtDistance(0.5f), 0);
    // Distance 1.5 lies after the repeated point, so the later of the twins, 2, is the answer. A
    // distance past the end, 2.5 of 2, gives 0.
    EXPECT_EQ(s.IndexOfPointAtDistance(1.5f), 2);
    EXPECT_EQ(s.IndexOfPointAtDistance(2.5f), 0);
    EXPECT_TRUE(Spline(Spline::Type::CatmullRom, false).GetPoints(4).empty());
}

TEST(UnitBezier, SolvesTimingCurves) {
    UnitBezier ease(0.25f, 0.1f, 0.25f, 1.0f);
    float epsilon = UnitBezier::SolveEpsilon(1.0f);
    EXPECT_FLOAT_EQ(epsilon, 0.005f);
    EXPECT_NEAR(ease.Solve(0.0f, epsilon), 0.0f, 1e-6f);
    EXPECT_NEAR(ease.Solve(1.0f, epsilon), 1.0f, 1e-6f);
    // The x of the solved parameter is within epsilon of the asked x.
    for (float x : {0.1f, 0.25f, 0.5f, 0.9f}) {
        float t = ease.SolveCurveX(x, epsilon);
        EXPECT_NEAR(ease.SampleCurveX(t), x, epsilon);
    }
    EXPECT_GT(ease.Solve(0.5f, epsilon), 0.75f); // "ease" rises quickly
    UnitBezier linear(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(linear.Solve(0.3f, 1e-6f), 0.3f, 1e-5f);
    // Outside 0..1 where eight Newton steps cannot settle (x = t^3 from far away): clamped.
    UnitBezier cubic(0.0f, 0.0f, 0.0f, 1.0f);
    // Far from the root a Newton step on t^3 takes off only about a third, so eight steps from
    // -1000 still leave about -39, while the root is -10.
    EXPECT_EQ(cubic.SolveCurveX(-1000.0f, 1e-7f), 0.0f);
    EXPECT_EQ(cubic.SolveCurveX(1000.0f, 1e-7f), 1.0f);
    // An epsilon finer than float precision still ends.
    EXPECT_NEAR(ease.SampleCurveX(ease.SolveCurveX(0.37f, 0.0f)), 0.37f, 1e-6f);
}

TEST(Direction, FromVectorAndBack) {
    using D = CardinalDirection;
    EXPECT_EQ(Direction::FromVector({1, 1}), D::NORTHEAST);
    EXPECT_EQ(Direction::FromVector({1, 0.3f}), D::EAST);
    // The zero vector has no direction of its own and comes out as WEST, so a caller that needs
    // NONE must test for it beforehand.
    EXPECT_EQ(Direction::FromVector({0, 0}), D::WEST);
    EXPECT_EQ(Direction::FromVector({0, 5}), D::NORTH);
    EXPECT_EQ(Direction::FromVector({-2, -2.1f}), D::SOUTHWEST);
    EXPECT_EQ(Direction::FromVector({0.1f, -3}), D::SOUTH);
    EXPECT_EQ(Direction::FromVector({-1, 0}), D::WEST);
    // Relies on the values 0 to 7 being the eight compass points. NONE is left out because its
    // zero vector would not come back as NONE.
    for (int i = 0; i < 8; ++i) {
        auto d = static_cast<D>(i);
        EXPECT_EQ(Direction::FromVector(Direction::ToVector(d)), d) << EnumName(d);
        EXPECT_NEAR(Direction::ToVector(d).Magnitude(), 1.0f, 1e-6f);
    }
    EXPECT_EQ(Direction::ToVector(D::NONE), Vector2(0, 0));
}

TEST(Direction, Angles) {
    using D = CardinalDirection;
    // Degrees grow clockwise from east (south is 90), radians counter-clockwise (south is three
    // quarters of a turn), so one cannot be had from the other by scaling alone.
    EXPECT_FLOAT_EQ(Direction::ToDegrees(D::NORTHEAST), 315.0f);
    EXPECT_FLOAT_EQ(Direction::ToDegrees(D::EAST), 0.0f);
    EXPECT_FLOAT_EQ(Direction::ToDegrees(D::SOUTH), 90.0f);
    EXPECT_FLOAT_EQ(Direction::ToRadians(D::NORTHEAST), 0.7853982f);
    EXPECT_FLOAT_EQ(Direction::ToRadians(D::EAST), 0.0f);
    EXPECT_FLOAT_EQ(Direction::ToRadians(D::WEST), 3.1415928f);
    EXPECT_FLOAT_EQ(Direction::ToRadians(D::SOUTH), 3.0f * 1.5707964f);
}

TEST(Direction, StepArithmetic) {
    using D = CardinalDirection;
    struct Case {
        int got;
        int expected;
        const char* what;
    };
    auto i = [](D d) { return static_cast<int>(d); };
    // Steps count clockwise and wrap at 8: -19 is the same as -3, which takes EAST to NORTHWEST.
    // Differences take the shorter way round. EAST and WEST have two middles, and SOUTH is the one
    // expected.
    const Case cases[] = {
        {Direction::Difference(D::NORTH, D::WEST), 2, "Difference(NORTH, WEST)"},
        {Direction::Difference(D::NORTH, D::SOUTH), 4, "Difference(NORTH, SOUTH)"},
        {Direction::Difference(D::NORTHWEST, D::NORTHEAST), 2, "Difference(NORTHWEST, NORTHEAST)"},
        {i(Direction::Average(D::NORTHWEST, D::NORTHEAST)), i(D::NORTH), "Average(NORTHWEST, NORTHEAST)"},
        {i(Direction::Average(D::EAST, D::WEST)), i(D::SOUTH), "Average(EAST, WEST)"},
        {i(Direction::Average(D::NORTH, D::EAST)), i(D::NORTHEAST), "Average(NORTH, EAST)"},
        {i(Direction::Reflect(D::NORTHEAST, D::NORTH)), i(D::NORTHWEST), "Reflect(NORTHEAST, NORTH)"},
        {i(Direction::Reflect(D::SOUTHEAST, D::EAST)), i(D::NORTHEAST), "Reflect(SOUTHEAST, EAST)"},
        {i(Direction::Opposite(D::NONE)), i(D::NONE), "Opposite(NONE)"},
        {i(Direction::Opposite(D::NORTHWEST)), i(D::SOUTHEAST), "Opposite(NORTHWEST)"},
        {i(Direction::Rotate(D::NORTH, -1)), i(D::NORTHWEST), "Rotate(NORTH, -1)"},
        {i(Direction::Rotate(D::WEST, 3)), i(D::NORTHEAST), "Rotate(WEST, 3)"},
        {i(Direction::Rotate(D::EAST, -19)), i(D::NORTHWEST), "Rotate(EAST, -19)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(Vector2Extensions, TangentRotationCross) {
    // The tangent is a quarter turn clockwise, while a positive angle below turns
    // counter-clockwise.
    EXPECT_EQ(Vector2Extensions::GetTangent({1, 0}), Vector2(0, -1));
    ExpectNear(Vector2Extensions::GetRotatedVector({1, 0}, 90), {0, 1});
    ExpectNear(Vector2Extensions::GetRotatedVector({1, 1}, -45), {1.4142135f, 0});
    EXPECT_EQ(Vector2Extensions::Cross({1, 0}, {0, 1}), 1.0f);
    EXPECT_EQ(Vector2Extensions::Cross({0, 1}, {1, 0}), -1.0f);
}

// The first points are kept inline and a short curve is worked out on the stack: a longer one must keep every
// point and give the same curve.
TEST(Spline, LongerCurvesKeepEveryPoint) {
    for (int n = 1; n <= 12; ++n) {
        Spline s(Spline::Type::Casteljau, false);
        std::vector<Vector2> points;
        for (int i = 0; i < n; ++i) {
            points.emplace_back(static_cast<float>(i * 3), static_cast<float>((i * 7) % 5));
            s.AddControlPoint(points.back());
        }
        ASSERT_EQ(s.ControlPointCount(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(s.GetControlPoint(i), points[static_cast<std::size_t>(i)]) << n << " points, point " << i;
        }
        // Taken before the last point is moved, to show that a copy has its own points.
        const Spline copy = s;
        for (float t : {0.0f, 0.3f, 1.0f}) {
            std::vector<Vector2> work = points; // de Casteljau, in the same order of operations
            for (std::size_t level = 0; level + 1 < work.size(); ++level) {
                for (std::size_t j = 0; j + 1 < work.size() - level; ++j) {
                    // Compared exactly below, so even swapping the two products' roles or
                    // regrouping them could change the last bit and fail the test.
                    work[j] = work[j + 1] * t + work[j] * (1.0f - t);
                }
            }
            EXPECT_EQ(s.GetPointAt(t), work[0]) << n << " points at " << t;
            EXPECT_EQ(copy.GetPointAt(t), work[0]) << "copy of " << n << " points at " << t;
        }
        s.SetControlPoint(n - 1, {100, 100});
        EXPECT_EQ(s.GetPointAt(1.0f), Vector2(100, 100)) << n << " points";
        EXPECT_EQ(copy.GetControlPoint(n - 1), points.back()) << n << " points";
    }
    Spline polygon(Spline::Type::CatmullRom, false);
    for (int i = 0; i < 7; ++i) {
        polygon.AddControlPoint({static_cast<float>(i), 0});
    }
    EXPECT_FLOAT_EQ(polygon.TotalLength(), 6.0f);
    // Six segments of length 1: 5/6 of the way is x = 5.
    ExpectNear(polygon.GetPointAt(5.0f / 6.0f), {5, 0});
    EXPECT_EQ(polygon.IndexOfPointAtDistance(5.5f), 5);
    EXPECT_EQ(polygon.GetPoints(3).back(), Vector2(6, 0));
}
