#include "simulation/network/LinkFootprint.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

struct FootprintFixture : NetTest::NetworkFixture {
    Line* line = nullptr;
    void SetUp() override {
        NetworkFixture::SetUp();
        line = city->AddLine(At({-500, -500}), -1, false, nullptr);
    }
    // A restored-style link between two new stations with the given stop configurations.
    Link* Between(Vector2 a, LinkStopConfiguration ca, Vector2 b, LinkStopConfiguration cb) {
        Link* link = line->AddLink(nullptr, LineDirection::FORWARDS);
        link->Start().Configure(At(a), ca);
        link->End().Configure(At(b), cb);
        return link;
    }
};

} // namespace

TEST_F(FootprintFixture, StraightAndBentLayouts) {
    Link* straight = Between({0, 0}, {CardinalDirection::EAST, 0}, {100, 0}, {CardinalDirection::WEST, 0});
    const LinkFootprint& f = straight->Footprint();
    EXPECT_EQ(f.LineCount(), 1);
    EXPECT_EQ(f.Corner(), Vector2(100, 0));
    EXPECT_TRUE(f.IsPointBeforeCorner({90, 50}));
    EXPECT_FLOAT_EQ(f.DistanceToPoint({50, 7}), 7.0f);

    Link* bent = Between({0, 0}, {CardinalDirection::EAST, -1}, {100, 50}, {CardinalDirection::SOUTHWEST, 1});
    const LinkFootprint& g = bent->Footprint();
    ASSERT_EQ(g.LineCount(), 4); // stub, run, run, stub
    EXPECT_TRUE(g.HasStartPlatformLine());
    EXPECT_TRUE(g.HasEndPlatformLine());
    EXPECT_EQ(g.GetLine(0).Start(), Vector2(0, 0));
    EXPECT_NEAR(g.GetLine(0).End().y, 12.0f, 1e-4f);
    EXPECT_NEAR(g.Corner().y, 12.0f, 1e-3f);
    EXPECT_EQ(g.End(), Vector2(100, 50));
    EXPECT_TRUE(g.IsPointBeforeCorner({20, 14}));
    EXPECT_FALSE(g.IsPointBeforeCorner({90, 40}));

    // Every read after a stop change rebuilds it.
    bent->Start().SetPlatform(0);
    EXPECT_EQ(bent->Footprint().LineCount(), 3);
    bent->End().SetPlatform(0);
    EXPECT_EQ(bent->Footprint().LineCount(), 2);
}

// A link keeps its footprint while its stops stand, so every kind of stop change must reach the next read: each
// read is checked against a footprint built afresh from the link as it then is.
TEST_F(FootprintFixture, EveryKindOfStopChangeReachesTheNextRead) {
    Link* link = Between({0, 0}, {CardinalDirection::EAST, 0}, {100, 50}, {CardinalDirection::SOUTHWEST, 0});
    Station* elsewhere = At({-40, 80});
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"platform", [&] { link->Start().SetPlatform(1); }},
        {"direction", [&] { link->End().SetDirection(CardinalDirection::WEST); }},
        {"restored stop",
         [&] {
             link->Start().Configure(elsewhere, {CardinalDirection::NORTH, -1});
         }},
        {"reversed", [&] { link->Reverse(); }},
        {"platform after reversing", [&] { link->End().SetPlatform(0); }},
        {"station let go", [&] { link->Start().SetStation(nullptr); }},
    };
    for (const auto& [what, change] : changes) {
        const int before = link->Footprint().LineCount(); // read, so that a kept footprint would be stale
        change();
        LinkFootprint fresh(link);
        fresh.Update(*link);
        const LinkFootprint& kept = link->Footprint();
        ASSERT_EQ(kept.LineCount(), fresh.LineCount()) << what << " (had " << before << ")";
        for (int i = 0; i < fresh.LineCount(); ++i) {
            EXPECT_EQ(kept.GetLine(i).Start(), fresh.GetLine(i).Start()) << what << ", segment " << i;
            EXPECT_EQ(kept.GetLine(i).End(), fresh.GetLine(i).End()) << what << ", segment " << i;
        }
        EXPECT_EQ(kept.StartStation(), fresh.StartStation()) << what;
        EXPECT_EQ(kept.EndStation(), fresh.EndStation()) << what;
        EXPECT_EQ(kept.StartDirection(), fresh.StartDirection()) << what;
        EXPECT_EQ(kept.EndDirection(), fresh.EndDirection()) << what;
    }
}

TEST_F(FootprintFixture, IntersectionsAwayFromTheEnds) {
    Link* across = Between({0, 0}, {CardinalDirection::EAST, 0}, {100, 0}, {CardinalDirection::WEST, 0});
    struct Case {
        float gap; // how far the second footprint's start lies from the first one
        int expected;
    } cases[] = {{0.0f, 0}, {0.002f, 0}, {0.004f, 1}, {10.0f, 1}};
    for (const Case& c : cases) {
        Link* down = Between({50, c.gap}, {CardinalDirection::SOUTH, 0}, {50, -100}, {CardinalDirection::NORTH, 0});
        std::vector<Vector2> points; // the crossing lies c.gap from the second footprint's start
        EXPECT_EQ(across->Footprint().GetIntersections(down->Footprint(), points), c.expected) << c.gap;
        line->RemoveLink(down, false);
    }
}

TEST_F(FootprintFixture, AnEndWithAPendingConnectionStillCounts) {
    Link* across = Between({0, 0}, {CardinalDirection::EAST, 0}, {100, 0}, {CardinalDirection::WEST, 0});
    Link* down = Between({50, 0}, {CardinalDirection::SOUTH, 0}, {50, -100}, {CardinalDirection::NORTH, 0});
    std::vector<Vector2> points;
    EXPECT_EQ(across->Footprint().GetIntersections(down->Footprint(), points), 0);
    // The start stop of `down` is joined to another link: that end no longer counts.
    Link* other = Between({50, 100}, {CardinalDirection::SOUTH, 0}, {50, 0}, {CardinalDirection::NORTH, 0});
    LinkConnection* joint = LinkConnection::Create(&other->End(), &down->Start());
    other->End().SetConnection(joint);
    down->Start().SetConnection(joint);
    ASSERT_TRUE(down->Start().HasPendingConnection());
    EXPECT_EQ(across->Footprint().GetIntersections(down->Footprint(), points), 1);
    EXPECT_EQ(points.front(), Vector2(50, 0));
}

TEST_F(FootprintFixture, APointReachedThroughTwoSegmentPairsIsListedOnce) {
    // A bend whose corner (50, 0) lies on a diagonal footprint.
    Link* bend = Between({0, 0}, {CardinalDirection::EAST, 0}, {50, 50}, {CardinalDirection::SOUTH, 0});
    ASSERT_EQ(bend->Footprint().LineCount(), 2);
    ASSERT_EQ(bend->Footprint().Corner(), Vector2(50, 0));
    Link* diagonal = Between({20, -30}, {CardinalDirection::NORTHEAST, 0}, {80, 30}, {CardinalDirection::SOUTHWEST, 0});
    std::vector<Vector2> points;
    EXPECT_EQ(bend->Footprint().GetIntersections(diagonal->Footprint(), points), 1);
    EXPECT_EQ(bend->Footprint().GetIntersections(diagonal->Footprint(), points), 0); // already listed
}
