// The game's route search over the network's own trains remembers the answers of one frame: a repeated search is
// answered from memory only while nothing it read has changed, and otherwise searches again.

#include "TestSupport.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/BoardingTestSupport.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"
#include "simulation/routes/AStarConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A (circle) -- line 1 -- B (triangle) -- line 1 -- C (square), and line 2 from B to C: one train on each,
// standing at the start of its line's first link.
struct RememberedRoutes : NetTest::TrainFixture {
    AStar astar{TrainTimetable::Trains()};
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* first = nullptr;
    Line* second = nullptr;
    Train* one = nullptr;
    Train* two = nullptr;
    std::vector<std::unique_ptr<Peep>> peeps;

    void SetUp() override {
        TrainFixture::SetUp();
        a = At({0, 0}, StationType::CIRCLE);
        b = At({200, 0}, StationType::TRIANGLE);
        c = At({400, 0}, StationType::SQUARE);
        Stock().AddAsset(AssetType::Line, 2);
        Stock().AddAsset(AssetType::Locomotive, 2);
        first = Through({a, b, c});
        second = Through({b, c});
        one = Run(*first);
        two = Run(*second);
        astar.UpdateConnectivity(*city);
    }
    Train* Run(Line& line) {
        Lay(line);
        Link* link = line.FirstActiveLink();
        if (!line.ApplyAsset(AssetType::Locomotive, TrackPosition(link->FirstTrack(), 0.0f), LineDirection::FORWARDS,
                             nullptr, false, false, false)) {
            ADD_FAILURE() << "no train on line " << line.Index();
            return nullptr;
        }
        return line.GetTrain(0);
    }
    // A new passenger each time: none has a route of its own to reuse.
    Peep& Wanting(StationType type) {
        peeps.push_back(std::make_unique<Peep>(nullptr, type, city->NextPeepId()));
        return *peeps.back();
    }
    PeepRouteSearch Find(Station& from) { return astar.FindPath(from, Wanting(StationType::SQUARE), nullptr, nullptr); }
    // What a search with nothing in memory answers now.
    PeepRouteSearch Fresh(Station& from) {
        AStar fresh(TrainTimetable::Trains());
        return fresh.FindPath(from, Wanting(StationType::SQUARE), nullptr, nullptr);
    }
    static const Train* GoalTrain(const PeepRouteSearch& search) {
        return search.reachedGoal && search.result.Goal() ? search.result.Goal()->GetTrain() : nullptr;
    }
    static void ExpectSame(const PeepRouteSearch& x, const PeepRouteSearch& y) {
        EXPECT_EQ(x.reachedGoal, y.reachedGoal);
        EXPECT_EQ(x.hopStation, y.hopStation);
        EXPECT_EQ(x.hopTrain, y.hopTrain);
        EXPECT_EQ(x.hopPickupDepth, y.hopPickupDepth);
        EXPECT_EQ(GoalTrain(x), GoalTrain(y));
        EXPECT_EQ(x.result.StationsUntilDestinationCount(), y.result.StationsUntilDestinationCount());
        EXPECT_EQ(x.result.StationsUntilDisembarkCount(), y.result.StationsUntilDisembarkCount());
    }
    // Hand-set estimates of the hop of `train` from `from` to `to`, which hold until the next frame's walk.
    void Estimate(Station* from, Station* to, const Train* train, int order, float arrival, float dwell, float ride) {
        AStarConnection* hop = from->GetConnection(to, train);
        ASSERT_NE(hop, nullptr);
        hop->SetEstimate(order, arrival, dwell, ride);
    }
};

TEST_F(RememberedRoutes, ARepeatedSearchIsAnsweredFromMemoryUntilAnEstimateBeyondTheFirstHopChanges) {
    ASSERT_TRUE(one && two);
    Find(*a); // the trains walk their estimates for this frame; from here on the test sets them
    // From A on train one; at B staying aboard beats changing to train two.
    Estimate(a, b, one, 0, 1.0f, 0.5f, 2.0f);
    Estimate(b, c, one, 1, 3.5f, 0.5f, 20.0f);
    Estimate(b, c, two, 0, 30.0f, 0.5f, 2.0f);
    PeepRouteSearch stay = Find(*a);
    ASSERT_TRUE(stay.reachedGoal);
    EXPECT_EQ(stay.hopTrain, one);
    EXPECT_EQ(GoalTrain(stay), one);

    PeepRouteSearch again = Find(*a);
    EXPECT_TRUE(astar.Search().IsRecalled());
    ExpectSame(again, stay);

    // Train two now comes early enough to be worth the change at B: only a hop past the first changed.
    Estimate(b, c, two, 0, 4.0f, 0.0f, 0.1f);
    PeepRouteSearch change = Find(*a);
    EXPECT_FALSE(astar.Search().IsRecalled());
    EXPECT_EQ(GoalTrain(change), two);
    ExpectSame(change, Fresh(*a));
}

TEST_F(RememberedRoutes, SearchesFromOneStationAreRememberedSideBySide) {
    ASSERT_TRUE(one && two);
    Find(*a); // the trains walk their estimates for this frame
    PeepRouteSearch toSquare = Find(*a);
    PeepRouteSearch toTriangle = astar.FindPath(*a, Wanting(StationType::TRIANGLE), nullptr, nullptr);
    ASSERT_TRUE(toSquare.reachedGoal && toTriangle.reachedGoal);
    EXPECT_FALSE(astar.Search().IsRecalled());
    // Both kept: each is answered from memory, the later first and the earlier after it.
    ExpectSame(astar.FindPath(*a, Wanting(StationType::TRIANGLE), nullptr, nullptr), toTriangle);
    EXPECT_TRUE(astar.Search().IsRecalled());
    ExpectSame(Find(*a), toSquare);
    EXPECT_TRUE(astar.Search().IsRecalled());
    // A search from B is B's own, however many are kept for A.
    Find(*b);
    EXPECT_FALSE(astar.Search().IsRecalled());
}

TEST_F(RememberedRoutes, ARememberedAnswerIsNotGivenWhenTheFirstHopsCostDifferently) {
    ASSERT_TRUE(one && two);
    Find(*b);
    Estimate(b, c, one, 0, 1.0f, 0.5f, 2.0f);
    Estimate(b, c, two, 0, 6.0f, 0.5f, 2.0f);
    PeepRouteSearch early = Find(*b);
    ASSERT_TRUE(early.reachedGoal);
    EXPECT_EQ(early.hopTrain, one);

    // Train one cannot be reached in time any more: the first hop is train two's.
    Estimate(b, c, one, 0, -1.0f, 0.5f, 2.0f);
    PeepRouteSearch late = Find(*b);
    EXPECT_FALSE(astar.Search().IsRecalled());
    EXPECT_EQ(late.hopTrain, two);
    ExpectSame(late, Fresh(*b));
}

TEST_F(RememberedRoutes, ARebuiltNetworkIsSearchedAgainWithinTheFrame) {
    ASSERT_TRUE(one && two);
    PeepRouteSearch before = Find(*a);
    ASSERT_TRUE(before.reachedGoal);
    EXPECT_EQ(before.hopStation, b);

    // C becomes a triangle: no square is left, and the rebuild's hop tables and the answers go with the old network.
    c->SetType(StationType::TRIANGLE, false);
    astar.UpdateConnectivity(*city);
    PeepRouteSearch after = Find(*a);
    EXPECT_FALSE(astar.Search().IsRecalled());
    EXPECT_FALSE(after.reachedGoal);
}

} // namespace

TEST_F(RememberedRoutes, ASearchReadsTheEstimatesOfItsOwnFrame) {
    ASSERT_TRUE(one && two);
    FrameScope frames;
    Find(*b); // the trains walk their estimates for this frame
    AStarConnection* hop = b->GetConnection(c, one);
    ASSERT_NE(hop, nullptr);
    float walked = hop->EstimatedArrivalTime();
    ASSERT_GE(walked, 0.0f);

    // Within the frame the walk is not made again: the hand-set estimate holds and train one cannot be reached.
    Estimate(b, c, one, 0, -1.0f, 0.5f, 2.0f);
    PeepRouteSearch sameFrame = Find(*b);
    ASSERT_TRUE(sameFrame.reachedGoal);
    EXPECT_EQ(sameFrame.hopTrain, two);

    // The next frame's search has the trains walk again, over the hand-set estimate.
    frames.Next();
    PeepRouteSearch nextFrame = Find(*b);
    EXPECT_FLOAT_EQ(hop->EstimatedArrivalTime(), walked);
    ExpectSame(nextFrame, Fresh(*b));
}
