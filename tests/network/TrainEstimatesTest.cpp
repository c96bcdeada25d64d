#include "network/Train.h"

#include "BoardingTestSupport.h"
#include "TestSupport.h"
#include "app/Constants.h"
#include "engine/Engine.h"
#include "simulation/AStarConnection.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

#include <cmath>

using NetTest::TrainFixture;

// A line A - B - C run by a slow train (top speed 2, acceleration 1) standing at A.
struct TrainEstimatesTest : TrainFixture {
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* line = nullptr;
    Train* train = nullptr;
    FrameScope frames;

    void SetUp() override {
        TrainFixture::SetUp();
        a = At({0, 0}, StationType::CIRCLE);
        b = At({200, 0}, StationType::TRIANGLE);
        c = At({500, 0}, StationType::SQUARE);
        Stock().AddAsset(AssetType::Line, 1);
        Stock().AddAsset(AssetType::Shinkansen, 1);
        line = Through({a, b, c});
        Lay(*line);
        ASSERT_TRUE(line->ApplyAsset(AssetType::Shinkansen, TrackPosition(First()->FirstTrack(), 0.0f),
                                     LineDirection::FORWARDS, nullptr, false, false, false));
        train = line->GetTrain(0);
    }
    Link* First() { return line->FirstActiveLink(); }
    Link* Second() { return First()->NextLink(); }
    // The ride along a link at the train's top speed (2 units a second).
    static float Ride(const Link* link) { return link->Length() / 2.0f; }
    // The train's hops out and back, chained in the order it serves them.
    std::vector<AStarConnection*> Chain() {
        std::vector<AStarConnection*> hops = {a->AddConnection(b, First(), train), b->AddConnection(c, Second(), train),
                                              c->AddConnection(b, Second(), train),
                                              b->AddConnection(a, First(), train)};
        for (std::size_t i = 0; i < hops.size(); ++i) {
            hops[i]->SetNextConnection(hops[(i + 1) % hops.size()]);
        }
        return hops;
    }
};

TEST_F(TrainEstimatesTest, TimeToCoverADistanceFromRest) {
    ASSERT_FLOAT_EQ(train->GetLocomotive()->Speed(), 0.0f);
    EXPECT_NEAR(train->TimeToCoverDistance(1.0f), std::sqrt(2.0f), 1e-4f); // still accelerating
    EXPECT_NEAR(train->TimeToCoverDistance(2.0f), 2.0f, 1e-4f);            // reaches top speed there
    EXPECT_NEAR(train->TimeToCoverDistance(4.0f), 3.0f, 1e-4f);            // then cruises
    EXPECT_FLOAT_EQ(train->TimeToCoverDistance(-3.0f), 0.0f);
    train->GetLocomotive()->SetSpeed(2.0f);
    EXPECT_NEAR(train->TimeToCoverDistance(4.0f), 2.0f, 1e-4f);
    train->GetLocomotive()->SetSpeed(1.0f); // halfway to top speed: 1 s and 1.5 units to reach it
    EXPECT_NEAR(train->TimeToCoverDistance(3.5f), 1.0f + 2.0f / 2.0f, 1e-4f);
}

TEST_F(TrainEstimatesTest, DwellGrowsWithThePassengersAndIsFullFarAhead) {
    const float cost = Constants::PATH_STATION_LOADING_COST;
    struct Case {
        int waiting;
        int riding;
        int stationsAhead;
        float dwell;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f},        {1, 0, 0, 0.25f * cost}, {0, 1, 1, 0.25f * cost},
        {1, 1, 2, 0.5f * cost}, {2, 1, 0, 0.5f * cost},  {3, 1, 1, cost},
        {0, 6, 0, cost},        {0, 0, 3, cost},         {0, 0, 7, cost},
    };
    for (const Case& k : cases) {
        b->Peeps().RemovePeepsOfType(StationType::SQUARE);
        train->GetLocomotive()->Peeps().RemovePeepsOfType(StationType::SQUARE);
        for (int i = 0; i < k.waiting; ++i) {
            b->AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city->NextPeepId()));
        }
        for (int i = 0; i < k.riding; ++i) {
            train->GetLocomotive()->AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city->NextPeepId()),
                                            -1);
        }
        EXPECT_FLOAT_EQ(train->EstimatedTimeAtStation(b, k.stationsAhead), k.dwell)
            << k.waiting << " waiting, " << k.riding << " riding, " << k.stationsAhead << " ahead";
    }
}

TEST_F(TrainEstimatesTest, TheChainIsPricedFromTheStopOnceAFrame) {
    std::vector<AStarConnection*> hops = Chain();
    frames.Next();
    train->UpdateConnectionEstimates();
    const float cost = Constants::PATH_STATION_LOADING_COST;
    float l0 = Ride(First());
    float l1 = Ride(Second());
    // Standing at A while boarding: the first hop is A's own, at once; nobody travels, so the dwell is 0 for
    // the stations up to two ahead and the full cost further on.
    struct Expected {
        int order;
        float arrival;
        float dwell;
        float ride;
    };
    const Expected expected[] = {
        {0, 0.0f, 0.0f, l0}, {1, l0, 0.0f, l1}, {2, l0 + l1, 0.0f, l1}, {3, l0 + 2 * l1, cost, l0}};
    for (std::size_t i = 0; i < hops.size(); ++i) {
        EXPECT_EQ(hops[i]->EstimatedArrivalOrder(), expected[i].order) << i;
        EXPECT_NEAR(hops[i]->EstimatedArrivalTime(), expected[i].arrival, 1e-3f) << i;
        EXPECT_NEAR(hops[i]->EstimatedDurationAtStartStation(), expected[i].dwell, 1e-4f) << i;
        EXPECT_NEAR(hops[i]->EstimatedDurationOnLink(), expected[i].ride, 1e-3f) << i;
    }
    EXPECT_NEAR(train->EstimatedCycleTime(), 2 * (l0 + l1) + 4 * cost, 1e-3f);
    EXPECT_EQ(train->EstimatedCycleStationCount(), 4);

    // The same frame again: nothing is recomputed, even after the train moved on.
    train->SetEmbarkationStatus(Train::EmbarkationStatus::NONE);
    train->SetDistance(50.0f);
    train->UpdateConnectionEstimates();
    EXPECT_FLOAT_EQ(hops[0]->EstimatedArrivalTime(), 0.0f);
    // The next frame: on its way along the first link, the train's next hop is B's, reached after the rest
    // of the link.
    frames.Next();
    train->UpdateConnectionEstimates();
    float rest = train->TimeToCoverDistance(First()->Length() - 50.0f);
    EXPECT_EQ(hops[1]->EstimatedArrivalOrder(), 0);
    EXPECT_NEAR(hops[1]->EstimatedArrivalTime(), rest, 1e-3f);
    EXPECT_EQ(hops[0]->EstimatedArrivalOrder(), 3);
    EXPECT_NEAR(train->EstimatedCycleTime(), 2 * (l0 + l1) + 4 * cost, 1e-3f);
}

TEST_F(TrainEstimatesTest, AChainOfPendingLinksHasArrivalsButNoCycle) {
    std::vector<AStarConnection*> hops = Chain();
    First()->SetState(LinkState::PENDING);
    Second()->SetState(LinkState::PENDING);
    frames.Next();
    train->UpdateConnectionEstimates();
    EXPECT_FLOAT_EQ(train->EstimatedCycleTime(), -1.0f);
    EXPECT_EQ(train->EstimatedCycleStationCount(), -1);
    EXPECT_EQ(hops[3]->EstimatedArrivalOrder(), 3);
    EXPECT_GT(hops[3]->EstimatedArrivalTime(), 0.0f);
}

TEST_F(TrainEstimatesTest, ACycleStartingPastTheFirstHopRunsBackToTheFirstHop) {
    std::vector<AStarConnection*> hops = Chain();
    First()->SetState(LinkState::PENDING); // the hops A-B and B-A are out of the cycle's start
    frames.Next();
    train->UpdateConnectionEstimates();
    const float cost = Constants::PATH_STATION_LOADING_COST;
    float l0 = Ride(First());
    float l1 = Ride(Second());
    // From B-C on: B-C, C-B and B-A, the walk ending where it began.
    EXPECT_EQ(train->EstimatedCycleStationCount(), 3);
    EXPECT_NEAR(train->EstimatedCycleTime(), (l1 + l1 + l0) + 3 * cost, 1e-3f);
    EXPECT_EQ(hops[3]->EstimatedArrivalOrder(), 3);
    EXPECT_NEAR(hops[3]->EstimatedDurationAtStartStation(), cost, 1e-4f);
    EXPECT_NEAR(hops[3]->EstimatedArrivalTime(), l0 + 2 * l1, 1e-3f);
    EXPECT_EQ(hops[0]->EstimatedArrivalOrder(), 0);
}
