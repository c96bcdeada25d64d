#include "content/ObstacleHull.h"
#include "network/NetworkTestSupport.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NetTest;

namespace {

// A river from x = 100 to 120 and links laid across it.
struct WaterFixture : NetworkFixture {
    std::vector<TrackPosition> crossings;

    void SetUp() override {
        MakeCity(true, true);
        game.assets.AddAsset(AssetType::Crossing, 8);
    }
    void Remake(bool userMade, bool requireTunnels) {
        city->Release();
        city->SetGame(nullptr);
        definition->SetIsUgc(userMade);
        definition->SetRequireTunnelsInsideObstacles(requireTunnels);
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
    }
    Link& Laid(float fromX, float toX, float y = 0.0f) {
        Link* link = Through({At({fromX, y}), At({toX, y})})->FirstLink();
        link->GetLine()->UpdateTrack();
        EXPECT_TRUE(link->FirstTrack() && link->FirstTrack()->StartStop() && link->LastTrack()->EndStop());
        return *link;
    }
    bool Crossings(Link& link) {
        return definition->GetObstacleHull()->GetCrossings(link.FirstTrack(), link.LastTrack(),
                                                           definition->RequireTunnelsInsideObstacles(), crossings);
    }
    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (const TrackPosition& p : crossings) {
            xs.push_back(p.Position().x);
        }
        return xs;
    }
};

void ExpectXs(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-2f) << i;
    }
}

} // namespace

TEST_F(WaterFixture, ARunOverWaterCrossesAtBothBanksInTrackOrder) {
    Link& over = Laid(0, 300);
    ASSERT_TRUE(Crossings(over));
    ExpectXs(Xs(), {100.0f, 120.0f});
    for (const TrackPosition& p : crossings) {
        EXPECT_EQ(p.GetLink(), &over);
    }
    // Only the pieces asked for count: the first one alone, when it stops short of the water, has none.
    Link& dry = Laid(0, 90, 300);
    EXPECT_FALSE(Crossings(dry));
    EXPECT_TRUE(crossings.empty());
    // The crossing section of the run spans the river.
    std::optional<TrackSection> section = city->GetCrossingSection(over.FirstTrack(), over.LastTrack(), false);
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->IsCrossing());
    EXPECT_FALSE(section->IsInfinite());
}

TEST_F(WaterFixture, StationsInWaterAddCrossingsInsideThem) {
    struct Case {
        const char* name;
        bool userMade;
        bool requireTunnels;
        float fromX;
        float toX;
        std::vector<float> expected; // crossing x along y = 0; empty: none
    };
    // Runs from a station in the river get a crossing 20 (or a third of the first piece) into the run, runs
    // into one 20 before its end (or two thirds along the last piece); a run between two stations in the
    // water, which crosses no bank, gets them only when tunnels are required there.
    const Case cases[] = {
        {"start in water", true, false, 112, 300, {132, 120}},
        {"start in water, tunnels required", true, true, 112, 300, {132, 120}},
        {"end in water", true, false, 0, 108, {100, 88}},
        {"both in water", true, false, 104, 116, {}},
        {"both in water, tunnels required", true, true, 104, 116, {108, 112}},
        {"a built-in map has no stations in water", false, true, 112, 300, {120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remake(c.userMade, c.requireTunnels);
        Link& link = Laid(c.fromX, c.toX);
        EXPECT_EQ(Crossings(link), !c.expected.empty());
        ExpectXs(Xs(), c.expected);
    }
}
