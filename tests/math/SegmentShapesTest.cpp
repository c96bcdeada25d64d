/*
 * Checks the segment, circle and triangle types on small shapes with known answers. The segment
 * tests read derived values, move an end and read again, so a cached length or direction that was
 * not renewed would show. The triangle tests cover containment, distance, area and random points,
 * then write a record and read it back through the binary streams.
 */
#include "math/Circle.h"
#include "math/LineSegment.h"
#include "math/Triangle.h"

#include "engine/Engine.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(LineSegment, CacheFollowsChangedEnds) {
    LineSegment s({0, 0}, {3, 4});
    EXPECT_FALSE(s.IsNull());
    EXPECT_FLOAT_EQ(s.Length(), 5.0f);
    EXPECT_EQ(s.Direction(), Vector2(0.6f, 0.8f));
    // The direction turned a quarter clockwise: (x, y) becomes (y, -x).
    EXPECT_EQ(s.Normal(), Vector2(0.8f, -0.6f));
    s.SetStart({3, 0});
    EXPECT_EQ(s.Start(), Vector2(3, 0));
    EXPECT_FLOAT_EQ(s.Length(), 4.0f);
    EXPECT_EQ(s.Direction(), Vector2(0, 1));
    // The argument is a distance, not a fraction: 2 units up from (3, 0).
    EXPECT_EQ(s.GetPosition(2), Vector2(3, 2));
    EXPECT_EQ(s.ToString(), "[LineSegment: Start=(3, 0), End=(3, 4)]");
}

TEST(LineSegment, NullSegment) {
    const LineSegment& n = LineSegment::Null();
    EXPECT_TRUE(n.IsNull());
    EXPECT_EQ(n.Length(), 0.0f);
    EXPECT_EQ(n.Direction(), Vector2(0, 0));
    // Moving a segment's ends back to the origin makes it the null segment, with no stale cache.
    LineSegment s({1, 1}, {2, 1});
    s.SetStart({0, 0});
    s.SetEnd({0, 0});
    EXPECT_TRUE(s.IsNull());
    EXPECT_EQ(s.Length(), 0.0f);
    EXPECT_EQ(s.Direction(), Vector2(0, 0));
}

TEST(LineSegment, ParametricCoordinate) {
    // Only x counts on this segment: 1 of 4, whatever the y. The vertical one below uses y
    // instead, 6 of 8, and one without length gives 0.
    EXPECT_FLOAT_EQ(LineSegment({0, 0}, {4, 2}).GetParametricCoordinate({1, 7}), 0.25f);
    EXPECT_FLOAT_EQ(LineSegment({2, 0}, {2, 8}).GetParametricCoordinate({2, 6}), 0.75f);
    EXPECT_FLOAT_EQ(LineSegment({2, 0}, {2, 0}).GetParametricCoordinate({5, 5}), 0.0f);
}

TEST(Circle, Text) {
    EXPECT_EQ(Circle({1, 2}, 3.5f).ToString(), "[Line: Origin=(1, 2), Radius=3.5]");
}

TEST(Triangle, BoundaryBelongsToClockwiseTrianglesOnly) {
    Triangle clockwise({0, 0}, {0, 4}, {4, 0});
    Triangle counter({0, 0}, {4, 0}, {0, 4});
    for (const Triangle* t : {&clockwise, &counter}) {
        EXPECT_TRUE(t->Contains({1, 1}));
        EXPECT_FALSE(t->Contains({3, 3}));
    }
    EXPECT_TRUE(clockwise.Contains({2, 0}));
    EXPECT_TRUE(clockwise.Contains({0, 0}));
    EXPECT_FALSE(counter.Contains({2, 0}));
}

TEST(Triangle, DistanceAndArea) {
    Triangle t({0, 0}, {0, 4}, {4, 0});
    EXPECT_EQ(t.SquaredDistanceToPoint({1, 1}), 0.0f);
    // The nearest edge is x = 0, 2 away, and the result is squared.
    EXPECT_FLOAT_EQ(t.SquaredDistanceToPoint({-2, 2}), 4.0f);
    EXPECT_NEAR(t.Area(), 8.0f, 1e-4f);
    EXPECT_EQ(Triangle({0, 0}, {1, 1}, {2, 2}).Area(), 0.0f);
}

TEST(Triangle, RandomPointsLieInside) {
    // The generator belongs to the engine, so seeding it makes the points repeatable.
    Engine::Get().Random().Seed(7);
    Triangle t({0, 0}, {0, 4}, {4, 0});
    for (int i = 0; i < 200; ++i) {
        Vector2 p = t.RandomPoint();
        // The triangle is clockwise, so a point landing on its border still counts as inside.
        EXPECT_TRUE(t.Contains(p)) << p.x << "," << p.y;
    }
}

TEST(Triangle, RecordIsSixLittleEndianFloats) {
    BinaryWriter writer;
    ASSERT_TRUE(Triangle({1, 2}, {3, 4}, {5, 6}).ToStream(writer));
    ASSERT_EQ(writer.Size(), Triangle::RecordBytes);
    for (int i = 0; i < 6; ++i) {
        float expected = static_cast<float>(i + 1);
        std::uint8_t le[4];
        std::uint32_t bits;
        std::memcpy(&bits, &expected, 4);
        for (int k = 0; k < 4; ++k) {
            // Shifting puts the lowest byte first whatever the byte order of the machine running
            // the test.
            le[k] = static_cast<std::uint8_t>(bits >> (8 * k));
        }
        EXPECT_EQ(0, std::memcmp(writer.Bytes().data() + i * 4, le, 4)) << "float " << i;
    }
    BinaryReader reader(writer.Bytes());
    auto back = Triangle::FromStream(reader);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->GetPoint(2), Vector2(5, 6));
    EXPECT_TRUE(reader.AtEnd());

    // One byte short of the 24 in a record: no triangle comes back and the reader is marked as
    // failed.
    BinaryReader shortReader(writer.Bytes().data(), 23);
    EXPECT_FALSE(Triangle::FromStream(shortReader).has_value());
    EXPECT_TRUE(shortReader.Failed());
}
