/*
 * Checks the end bar of a line, first as a bare unit that was never built and then as the pair a
 * line carries at its two ends. The first test fixes the length formula, and the second reuses
 * StemLengthFor to check the geometry of the built bars.
 */
#include "network/Terminator.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

using NetTest::NetworkFixture;

// The stem is 54 at platform 0 and changes by 12 a platform: 42 at 1 and 66 at -1. The scale
// multiplies only the 54, giving 81 - 12 = 69 at platform 1.
TEST_F(NetworkFixture, StemAndBarSizes) {
    Line* line = city->AddLine(At({0, 0}), -1, false, nullptr);
    Terminator unit(line, 999, 1.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(0), 54.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(1), 42.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(-1), 66.0f);
    Terminator scaled(line, 998, 1.5f);
    EXPECT_FLOAT_EQ(scaled.StemLengthFor(1), 54.0f * 1.5f - 12.0f);
    // Never built: no stem, no bar, distance 0, centre at zero (no anchored stop).
    EXPECT_FLOAT_EQ(unit.DistanceToPoint({500, 500}), 0.0f);
    EXPECT_EQ(unit.HandleCentre(), Vector2());
    EXPECT_TRUE(unit.CollisionLine(0).IsNull());
}

TEST_F(NetworkFixture, EndBarsStandAtBothEndsOfAnOpenLine) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    Link* link = line->FirstLink();
    for (int i = 0; i < 2; ++i) {
        Terminator* bar = line->GetTerminator(i);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->State(), LinkState::ACTIVE);
        LinkStop* anchored = bar->AnchoredStop();
        ASSERT_TRUE(anchored);
        EXPECT_EQ(anchored->GetStation(), i == 0 ? a : b);
        EXPECT_FALSE(anchored->Connection()->IsContinuous());
        // The line's stop lists the bar's joint only as inbound.
        LinkStop& lineStop = i == 0 ? link->Start() : link->End();
        // The joint is one-way: the bar's stop knows the line's, but the line's has no outgoing
        // connection. That is why the link still has no neighbours at the end of the test.
        EXPECT_EQ(lineStop.Connection(), nullptr);
        EXPECT_EQ(lineStop.InboundConnectionCount(), 1);
        // Pointing away from the line.
        EXPECT_EQ(anchored->Direction(), i == 0 ? CardinalDirection::WEST : CardinalDirection::EAST);
        LinkStop* free = anchored->OtherStop();
        EXPECT_FLOAT_EQ(Vector2::Distance(anchored->PlatformPosition(), free->Position()),
                        bar->StemLengthFor(anchored->Platform()));
        EXPECT_FLOAT_EQ(bar->CollisionLine(1).Length(), 39.15f);
        EXPECT_NEAR(Vector2::Dot(bar->CollisionLine(1).Direction(), bar->CollisionLine(0).Direction()), 0.0f, 1e-5f);
        EXPECT_EQ(bar->HandleCentre(), free->Position());
        EXPECT_FLOAT_EQ(bar->DistanceToPoint(free->Position() + Vector2(0, 10)), 0.0f);
        // The point lies along the bar's own direction, 40 from its centre: 40 - 19.575 - 6 =
        // 14.425. At 10 it is within the half length, so the distance is 0.
        EXPECT_FLOAT_EQ(bar->DistanceToPoint(free->Position() + Vector2(0, 40)), 40.0f - 39.15f / 2.0f - 6.0f);
    }
    EXPECT_EQ(link->NextLink(), nullptr);
    EXPECT_EQ(link->PreviousLink(), nullptr);
}
