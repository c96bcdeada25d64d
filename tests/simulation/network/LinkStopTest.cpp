/*
 * Checks how the two stops of a link take a direction, a platform and a station, and what each
 * change does to the tracks and to the stop at the other end. Each test draws a line from one
 * station, takes its first link and sets the stops directly. Two tests depend on the order of the
 * calls, because setting a direction clears the platform chosen before it. The last one tries
 * stations that cannot be reached and looks for anything left behind.
 */
#include "simulation/network/LinkStop.h"

#include "NetworkTestSupport.h"
#include "simulation/network/LinkError.h"

#include <gtest/gtest.h>

using NetTest::NetworkFixture;

TEST_F(NetworkFixture, PlatformPositionLiesAcrossTheDirection) {
    Station* a = At({10, 20});
    Line* line = city->AddLine(a, -1, false, nullptr);
    LinkStop& stop = line->FirstLink()->Start();
    struct Case {
        CardinalDirection direction;
        int platform;
        Vector2 expected;
    } cases[] = {
        {CardinalDirection::NORTH, 1, {22, 20}}, // 12 east
        {CardinalDirection::EAST, -1, {10, 32}}, // 12 north
        {CardinalDirection::SOUTH, 1, {-2, 20}}, // 12 west
        {CardinalDirection::WEST, 0, {10, 20}},  // the station itself
    };
    for (const Case& c : cases) {
        // The direction goes first, because setting it puts the platform back to 0; the other way
        // round the offset of 12 would be lost.
        stop.SetDirection(c.direction);
        stop.SetPlatform(c.platform);
        EXPECT_NEAR(stop.PlatformPosition().x, c.expected.x, 1e-4f) << EnumName(c.direction);
        EXPECT_NEAR(stop.PlatformPosition().y, c.expected.y, 1e-4f) << EnumName(c.direction);
    }
}

TEST_F(NetworkFixture, DirectionResetsThePlatformAndAnUnchangedPlatformTellsNobody) {
    Station* a = At({0, 0});
    Station* b = At({100, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->End().SetStation(b);
    LinkStop& stop = link->Start();
    stop.SetPlatform(1);
    stop.SetDirection(CardinalDirection::NORTHEAST);
    EXPECT_EQ(stop.Platform(), 0);
    EXPECT_FALSE(stop.IsPlatformInitialized());
    link->Update(); // tracks regenerated: no longer dirty
    ASSERT_FALSE(link->AreTracksDirty());
    // The platform already reads 0, so this only marks it as chosen and the tracks stay as they
    // are; -1 below is a real move and dirties them.
    stop.SetPlatform(0);
    EXPECT_TRUE(stop.IsPlatformInitialized());
    EXPECT_FALSE(link->AreTracksDirty());
    stop.SetPlatform(-1);
    EXPECT_TRUE(link->AreTracksDirty());
    stop.RestoreMothballedConnection(); // nothing inbound: nothing happens
    EXPECT_EQ(stop.Connection(), nullptr);
}

TEST_F(NetworkFixture, ARefusedStationRollsBackBothStops) {
    MakeCity(true, true); // a river and no crossing in stock
    Station* a = At({0, 0});
    Station* near = At({60, 0});
    Station* across = At({200, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->Start().SetConfiguration(LinkStopConfiguration(CardinalDirection::SOUTH, 1));
    LinkStopConfiguration before = link->Start().Configuration();

    // This is a trial: the answer tells whether the station could be joined, and both stops read
    // as before whether it is yes or no.
    EXPECT_FALSE(link->End().PseudoStationSet(across));
    EXPECT_EQ(link->Start().Configuration(), before);
    EXPECT_TRUE(link->End().PseudoStationSet(near));
    EXPECT_EQ(link->Start().Configuration(), before);
    EXPECT_EQ(link->End().GetStation(), nullptr);
    EXPECT_EQ(link->End().Platform(), 0);

    link->End().SetStation(near);
    ASSERT_EQ(link->End().GetStation(), near);
    EXPECT_EQ(link->State(), LinkState::PENDING);
    // Taken after the join to the near station, since the refusal below must bring back this state
    // and not the earlier one.
    LinkStopConfiguration configured = link->Start().Configuration();
    Vector2 position = link->End().Position();
    link->End().SetStation(across); // needs a crossing that is not there
    EXPECT_EQ(link->End().GetStation(), nullptr);
    EXPECT_EQ(link->End().Position(), position);
    EXPECT_EQ(link->Start().Configuration(), configured);
    EXPECT_TRUE(near->LinkStops().size() == 0u);
    EXPECT_TRUE(across->LinkStops().size() == 0u);
    EXPECT_TRUE(link->HasError(NoCrossing::Type()));
    EXPECT_FALSE(link->HasCrossing());
}
