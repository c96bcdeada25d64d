#include "simulation/network/Train.h"

#include "BoardingTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "engine/Engine.h"
#include "simulation/Station.h"
#include "simulation/routes/AStarConnection.h"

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

// A long ring of hops, walked from its first hop and from its second, then grown and shrunk: every walk gives
// every hop what a plain walk stop by stop gives it, bit for bit, wherever the walk starts in the one before.
TEST_F(TrainEstimatesTest, ALongChainIsPricedTheSameFromEveryStartAndLength) {
    const float cost = Constants::PATH_STATION_LOADING_COST;
    const float speed = train->Definition().Speed();
    auto ring = [&](int rounds) {
        std::vector<AStarConnection*> hops;
        for (int r = 0; r < rounds; ++r) {
            hops.push_back(a->AddConnection(b, First(), train));
            hops.push_back(b->AddConnection(c, Second(), train));
            hops.push_back(c->AddConnection(b, Second(), train));
            hops.push_back(b->AddConnection(a, First(), train));
        }
        return hops;
    };
    auto chain = [](const std::vector<AStarConnection*>& hops) {
        for (std::size_t i = 0; i < hops.size(); ++i) {
            hops[i]->SetNextConnection(hops[(i + 1) % hops.size()]);
        }
    };
    auto expectWalk = [&](const std::vector<AStarConnection*>& hops, std::size_t start, float arrival,
                          const char* what) {
        float cycle = 0.0f;
        const std::size_t n = hops.size();
        for (std::size_t k = 0; k < n; ++k) {
            const AStarConnection* hop = hops[(start + k) % n];
            const int order = static_cast<int>(k);
            const float dwell = k > 2 ? cost : train->EstimatedTimeAtStation(hop->Start(), order);
            const float ride = hop->Link()->Length() / speed;
            EXPECT_EQ(hop->EstimatedArrivalOrder(), order) << what << " stop " << k;
            EXPECT_EQ(hop->EstimatedArrivalTime(), arrival) << what << " stop " << k;
            EXPECT_EQ(hop->EstimatedDurationAtStartStation(), dwell) << what << " stop " << k;
            EXPECT_EQ(hop->EstimatedDurationOnLink(), ride) << what << " stop " << k;
            arrival += dwell + ride;
            cycle += ride;
        }
        EXPECT_EQ(train->EstimatedCycleStationCount(), static_cast<int>(n)) << what;
        EXPECT_EQ(train->EstimatedCycleTime(), cycle + cost * static_cast<float>(n)) << what;
    };
    auto walk = [&](bool standing) {
        train->SetEmbarkationStatus(standing ? Train::EmbarkationStatus::EMBARKING : Train::EmbarkationStatus::NONE);
        train->SetDistance(standing ? 0.0f : 50.0f);
        frames.Next();
        train->UpdateConnectionEstimates();
    };
    const float onTheWay = [&] {
        train->SetDistance(50.0f);
        return train->TimeToCoverDistance(First()->Length() - 50.0f);
    }();

    std::vector<AStarConnection*> hops = ring(10); // 40 hops, far more than are fetched ahead
    chain(hops);
    walk(true); // the first walk: nothing to start from
    expectWalk(hops, 0, 0.0f, "first walk");
    walk(true); // from the start of the last walk
    expectWalk(hops, 0, 0.0f, "again");
    walk(false); // from its second stop
    expectWalk(hops, 1, onTheWay, "on the way");
    walk(true); // back to its first stop, which the last walk met last
    expectWalk(hops, 0, 0.0f, "back at the stop");

    std::vector<AStarConnection*> more = ring(5); // the ring grows past the last walk's length
    hops.insert(hops.end(), more.begin(), more.end());
    chain(hops);
    walk(false);
    expectWalk(hops, 1, onTheWay, "longer, on the way");
    walk(true);
    expectWalk(hops, 0, 0.0f, "longer, at the stop");

    hops.resize(6); // and shrinks again
    chain(hops);
    walk(false);
    expectWalk(hops, 1, onTheWay, "shorter, on the way");
    walk(true);
    expectWalk(hops, 0, 0.0f, "shorter, at the stop");
}
