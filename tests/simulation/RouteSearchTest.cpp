#include "RouteTestSupport.h"

#include "SimulationTestSupport.h"
#include "base/Constants.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/routes/AStarSearchResult.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

// A (circle) -- line 1 -- B (triangle) -- line 2 -- C (square), one train on each line heading for C.
struct TwoLines : RouteTest::RouteFixture {
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* first = nullptr;
    Line* second = nullptr;
    Train* trainOne = nullptr;
    Train* trainTwo = nullptr;
    Peep peep{nullptr, StationType::SQUARE, 1};

    void SetUp() override {
        RouteFixture::SetUp();
        a = At({0, 0});
        b = At({100, 0}, StationType::TRIANGLE);
        c = At({200, 0}, StationType::SQUARE);
        first = Through({a, b});
        second = Through({b, c});
        trainOne = &Run(first, first->GetItem(0), LineDirection::FORWARDS);
        trainTwo = &Run(second, second->GetItem(0), LineDirection::FORWARDS);
        city->UpdateConnectivity(timetable);
    }
    Train& T1() { return *trainOne; }
    Train& T2() { return *trainTwo; }
    AStarNode* StartAt(Station* station, Train* riding = nullptr, float time = 0.0f) {
        astar.FindPath(nullptr, peep, nullptr, nullptr); // hands the pool out from its start
        return astar.CreateNode(nullptr, station, riding, nullptr, AStarCost{time, 0.0f}, -1, nullptr);
    }
    // At `station` on `train` at clock `time`, having come from A.
    AStarNode* ArrivedAt(Station* station, Train* train, float time) {
        AStarNode* start = StartAt(a);
        return astar.CreateNode(nullptr, station, train, start, AStarCost{time, 0.0f}, 0, nullptr);
    }
    // Riders that stay aboard past the next station, in every seat.
    void Fill(Train& train) {
        Railcar* car = train.GetRailcar(0);
        while (car->Peeps().FreeCapacity() > 0) {
            auto rider = std::make_unique<Peep>(nullptr, StationType::STAR, 100 + car->PeepCount());
            AStarSearchResult ridesOn;
            ridesOn.SetStationsUntilDisembarkCount(3);
            rider->SetPath(ridesOn);
            car->Peeps().AddPeep(std::move(rider), -1);
        }
    }
};

} // namespace

TEST_F(TwoLines, EachChangeOfTrainCostsFiveAndTheFirstBoardingNothing) {
    Estimate(a, b, T1(), 0, 1.0f, 0.5f, 10.0f);
    Estimate(b, c, T2(), 0, 20.0f, 0.0f, 10.0f);
    AStarSearch& search = astar.FindPath(a, peep, nullptr, nullptr);
    ASSERT_TRUE(search.DidReachGoal());
    EXPECT_EQ(search.Reason(), AStarReason::PICKING_UP);
    const AStarNode* goal = search.Goal();
    EXPECT_EQ(goal->GetStation(), c);
    EXPECT_EQ(goal->GetTrain(), &T2());
    EXPECT_FLOAT_EQ(goal->Cost().time, 30.0f);
    EXPECT_FLOAT_EQ(goal->Cost().penalty, 5.0f);
    EXPECT_FLOAT_EQ(goal->Parent()->Cost().time, 11.5f);
    EXPECT_FLOAT_EQ(goal->Parent()->Cost().penalty, 0.0f);
    EXPECT_EQ(search.SecondNode()->GetStation(), b);
    EXPECT_EQ(search.SecondNode()->GetTrain(), &T1());
    ASSERT_NE(search.NextTransferNode(), nullptr);
    EXPECT_EQ(search.NextTransferNode()->GetStation(), c);
    EXPECT_EQ(goal->CacheIndex(), (static_cast<std::uint64_t>(T2().Id()) << 32) | static_cast<std::uint64_t>(c->Id()));

    AStarSearchResult result(search);
    EXPECT_TRUE(result.DidReachGoal());
    EXPECT_EQ(result.StationsUntilDestinationCount(), 2);
    EXPECT_EQ(result.StationsUntilDisembarkCount(), 1); // one station on the first train
    EXPECT_EQ(result.LastConnectivityFrame(), city->LastConnectivityUpdateFrame());
    EXPECT_EQ(result.Goal()->Parent(), nullptr); // copies never point into the pool
}

TEST_F(TwoLines, CostsOfTakingAHop) {
    AStarConnection* bc = Hop(b, c, T2());
    ASSERT_NE(bc, nullptr);
    SetCycle(T2(), 40.0f, 4);
    ASSERT_EQ(T2().NextEmbarkingStation(), b); // it stands at B
    int stops = -1;

    // The train stands at B with room: the hop costs nothing.
    bc->SetEstimate(0, 0.0f, 2.0f, 10.0f);
    AStarCost cost = bc->GetCost(peep, nullptr, *StartAt(b), timetable, stops);
    EXPECT_FLOAT_EQ(cost.time, 0.0f);
    EXPECT_EQ(stops, 0);
    EXPECT_GT(timetable.estimateRefreshes, 0);

    // Full: the passenger lets it go and takes it one cycle later.
    Fill(T2());
    cost = bc->GetCost(peep, nullptr, *StartAt(b), timetable, stops);
    EXPECT_FLOAT_EQ(cost.time, 40.0f + 2.0f + 10.0f);
    EXPECT_FLOAT_EQ(cost.penalty, 0.0f);
    EXPECT_EQ(stops, 4);
    // ... which a train without a cycle, or a hop on a link going out of service, cannot offer.
    SetCycle(T2(), -1.0f, -1);
    EXPECT_FLOAT_EQ(bc->GetCost(peep, nullptr, *StartAt(b), timetable, stops).time, -1.0f);
    SetCycle(T2(), 40.0f, 4);
    second->GetItem(0)->SetState(LinkState::MOTHBALLED);
    EXPECT_FLOAT_EQ(bc->GetCost(peep, nullptr, *StartAt(b), timetable, stops).time, -1.0f);
    second->GetItem(0)->SetState(LinkState::ACTIVE);
    // A rider of the full train is not asked to let it go.
    EXPECT_FLOAT_EQ(bc->GetCost(peep, &T2(), *StartAt(b, &T2()), timetable, stops).time, 0.0f);

    // Having come to B on another train: a train reaching B less than 0.2 s per stop ahead after the passenger
    // is taken a cycle later, and the change of train costs 5.
    bc->SetEstimate(5, 10.5f, 2.0f, 10.0f);
    cost = bc->GetCost(peep, nullptr, *ArrivedAt(b, &T1(), 10.0f), timetable, stops);
    EXPECT_FLOAT_EQ(cost.time, 50.5f + 12.0f);
    EXPECT_FLOAT_EQ(cost.penalty, 5.0f);
    EXPECT_EQ(stops, 9);
    cost = bc->GetCost(peep, nullptr, *ArrivedAt(b, &T1(), 9.4f), timetable, stops);
    EXPECT_FLOAT_EQ(cost.time, 10.5f + 12.0f);
    EXPECT_EQ(stops, 5);
}

TEST_F(TwoLines, StayingAboardCostsTheDwellAndTheRide) {
    Station* d = At({300, 0}, StationType::STAR);
    Line* third = Through({a, b, d});
    Train& t3 = Run(third, third->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    AStarConnection* ab = Hop(a, b, t3);
    AStarConnection* bd = Hop(b, d, t3);
    ASSERT_EQ(ab->NextConnection(), bd);
    bd->SetEstimate(1, 3.0f, 1.5f, 7.0f); // the arrival estimate plays no part for a rider staying on
    astar.FindPath(nullptr, peep, nullptr, nullptr);
    AStarNode* start = astar.CreateNode(nullptr, a, nullptr, nullptr, AStarCost{0.0f, 0.0f}, -1, nullptr);
    AStarNode* atB = astar.CreateNode(ab, b, &t3, start, AStarCost{20.0f, 5.0f}, 0, nullptr);
    int stops = -1;
    AStarCost cost = bd->GetCost(peep, nullptr, *atB, timetable, stops);
    EXPECT_FLOAT_EQ(cost.time, 28.5f);
    EXPECT_FLOAT_EQ(cost.penalty, 5.0f);
    EXPECT_EQ(stops, 1);
}

TEST_F(TwoLines, APassengerAtItsShapeIsThereAndAMissingShapeFailsAtOnce) {
    AStarSearch& there = astar.FindPath(c, peep, nullptr, nullptr);
    ASSERT_TRUE(there.DidReachGoal());
    EXPECT_EQ(there.Goal()->GetStation(), c);
    EXPECT_EQ(there.SecondNode(), there.Goal());
    EXPECT_EQ(there.NextTransferNode(), nullptr);

    Peep star(nullptr, StationType::STAR, 2);
    AStarSearch& none = astar.FindPath(a, star, nullptr, nullptr);
    EXPECT_FALSE(none.DidReachGoal());
    EXPECT_EQ(none.NumNodesInClosedList(), 0);
    AStarSearchResult result(none);
    EXPECT_EQ(result.StationsUntilDisembarkCount(), -1);
    EXPECT_EQ(result.LastConnectivityFrame(), -1);
}

TEST_F(TwoLines, OfOneLinesTrainsToOneStationOnlyTheCheapestIsANeighbour) {
    Train& early = Run(first, first->GetItem(0), LineDirection::FORWARDS);
    Train& twin = Run(first, first->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    Estimate(a, b, T1(), 0, 9.0f, 0.0f, 10.0f);
    Estimate(a, b, early, 0, 3.0f, 0.0f, 10.0f);
    Estimate(a, b, twin, 0, 3.0f, 0.0f, 10.0f);
    std::vector<AStarNode*>& found = astar.Neighbours(*StartAt(a), peep, nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetTrain(), &early); // equal totals: the lower connection id
    EXPECT_EQ(found[0]->Depth(), 1);
    EXPECT_GE(found[0]->H(), 0.0f);

    // A rider of line 1 at B is offered line 2, never another train of its own line.
    Line* back = first;
    (void)back;
    AStarNode* atB = StartAt(b, &T1());
    std::vector<AStarNode*>& onward = astar.Neighbours(*atB, peep, &T1());
    for (AStarNode* node : onward) {
        EXPECT_TRUE(node->GetTrain() == &T1() || node->GetTrain() == &T2()) << node->GetTrain()->Id();
    }
    EXPECT_TRUE(std::any_of(onward.begin(), onward.end(), [&](AStarNode* n) { return n->GetTrain() == &T2(); }));
}

TEST_F(TwoLines, EqualCostsExpandTheShallowerFirst) {
    astar.FindPath(nullptr, peep, nullptr, nullptr);
    AStarNode* start = astar.CreateNode(nullptr, a, nullptr, nullptr, AStarCost{0.0f, 0.0f}, -1, nullptr);
    AStarNode* shallow = astar.CreateNode(nullptr, b, &T1(), start, AStarCost{10.0f, 0.0f}, 0, nullptr);
    AStarNode* deep = astar.CreateNode(nullptr, c, &T2(), shallow, AStarCost{10.0f, 0.0f}, 0, nullptr);
    shallow->CalculateHeuristic(static_cast<int>(StationTypeIndex::STAR));
    deep->CalculateHeuristic(static_cast<int>(StationTypeIndex::STAR));
    EXPECT_FALSE(shallow->CalculateHeuristic(static_cast<int>(StationTypeIndex::STAR))); // no star station
    // Both heuristics are -1 (none computed): equal f, so depth decides.
    EXPECT_LT(shallow->CompareTo(*deep), 0);
    EXPECT_GT(deep->CompareTo(*shallow), 0);
    deep->CalculateHeuristic(static_cast<int>(StationTypeIndex::SQUARE));
    EXPECT_EQ(deep->CompareTo(*shallow), 1); // f 10 + 0 against 10 - 1
}

TEST_F(TwoLines, AStatesFIsItsCostAndHeuristicHoweverItWasMade) {
    auto expectF = [](const AStarNode& node, const char* how) {
        EXPECT_EQ(node.F(), node.Cost().Total() + node.H()) << how;
    };
    Estimate(a, b, T1(), 0, 9.0f, 0.5f, 10.0f);
    AStarNode* start = StartAt(a, nullptr, 2.0f);
    expectF(*start, "made, heuristic not computed");
    ASSERT_TRUE(start->CalculateHeuristic(static_cast<int>(StationTypeIndex::SQUARE)));
    ASSERT_GT(start->H(), 0.0f);
    expectF(*start, "heuristic computed");
    std::vector<AStarNode*>& found = astar.Neighbours(*start, peep, nullptr);
    ASSERT_FALSE(found.empty());
    for (const AStarNode* node : found) {
        expectF(*node, "neighbour");
    }
    AStarNode copy(*found[0]);
    expectF(copy, "copied");
    copy = *start;
    expectF(copy, "assigned");
    // A pool state used again by a later search starts over.
    AStarNode* again = StartAt(c, &T2(), 7.0f);
    EXPECT_EQ(again, start);
    expectF(*again, "made again");
    EXPECT_EQ(again->F(), 7.0f - 1.0f);
}

TEST_F(TwoLines, ARememberedRouteHoldsUntilTheNetworkIsRebuilt) {
    Estimate(a, b, T1(), 0, 1.0f, 0.0f, 10.0f);
    Estimate(b, c, T2(), 0, 20.0f, 0.0f, 10.0f);
    peep.MakeReservation(T1());
    peep.SetPath(AStarSearchResult(astar.FindPath(a, peep, nullptr, nullptr)));
    AStarSearch& again = astar.FindPath(a, peep, nullptr, nullptr);
    EXPECT_TRUE(again.IsLoadedFromCache());
    EXPECT_EQ(again.SecondNode()->GetStation(), b);
    // At the station of its transfer it searches again.
    EXPECT_FALSE(astar.FindPath(c, peep, nullptr, nullptr).IsLoadedFromCache());

    // Any rebuild, even within the same frame, drops it.
    Rebuild();
    Estimate(a, b, T1(), 0, 1.0f, 0.0f, 10.0f);
    Estimate(b, c, T2(), 0, 20.0f, 0.0f, 10.0f);
    EXPECT_FALSE(astar.FindPath(a, peep, nullptr, nullptr).IsLoadedFromCache());
    peep.SetPath(AStarSearchResult(astar.FindPath(a, peep, nullptr, nullptr)));
    EXPECT_TRUE(astar.FindPath(a, peep, nullptr, nullptr).IsLoadedFromCache());
    // Without a seat held on a train it is searched again.
    peep.CancelReservation();
    EXPECT_FALSE(astar.FindPath(a, peep, nullptr, nullptr).IsLoadedFromCache());
}

namespace {

// The game's search, counting the searches the boarding decision asks for.
class CountingRoutes : public IPeepRouteFinder {
public:
    explicit CountingRoutes(AStar& search) : astar(search) {}
    AStar& astar;
    int searches = 0;
    void UpdateConnectivity(City& city) override { astar.UpdateConnectivity(city); }
    PeepRouteSearch FindPath(Station& at, Peep& peep, Train* train, Train* currentTrain) override {
        ++searches;
        return astar.FindPath(at, peep, train, currentTrain);
    }
};

struct BoardingOnRoutes : TwoLines {
    BoardingLists lists; // the decisions' working lists, the test's own
    CountingRoutes routes{astar};
    SimTest::RouteFinderScope scope{&routes};

    void SetUp() override {
        TwoLines::SetUp();
        Estimate(a, b, T1(), 0, 0.0f, 1.0f, 10.0f); // T1() stands at A, loading
        Estimate(b, c, T2(), 0, 30.0f, 1.0f, 10.0f);
    }
    Peep* Wait(StationType type, int id) {
        auto waiting = std::make_unique<Peep>(nullptr, type, id);
        Peep* raw = waiting.get();
        a->AddPeep(std::move(waiting));
        return raw;
    }
};

} // namespace

TEST_F(BoardingOnRoutes, OneSearchPerShapeGroup) {
    Peep* s1 = Wait(StationType::SQUARE, 1);
    Peep* t = Wait(StationType::TRIANGLE, 2);
    Peep* s2 = Wait(StationType::SQUARE, 3);
    Peep* s3 = Wait(StationType::SQUARE, 4);
    std::vector<Peep*> going = a->GetPeepsGoingToStationOnTrain(lists, *a, b, &T1(), -1);
    EXPECT_EQ(routes.searches, 2);
    EXPECT_EQ(going, (std::vector<Peep*>{s3, s2, s1, t}));
    for (Peep* p : going) {
        EXPECT_TRUE(p->HasReservationOnTrain(&T1()));
        EXPECT_TRUE(p->CurrentPath().DidReachGoal());
    }
    EXPECT_EQ(s1->CurrentPath().Goal()->GetStation(), c);
    EXPECT_EQ(t->CurrentPath().Goal()->GetStation(), b);
    EXPECT_EQ(t->CurrentPath().StationsUntilDisembarkCount(), 1);
}

TEST_F(BoardingOnRoutes, OneSeatTwoPassengers) {
    Railcar* car = T1().GetRailcar(0);
    ASSERT_EQ(T1().NextEmbarkingStation(), a); // it stands at A, loading
    for (int i = 0; car->Peeps().FreeCapacity() > 1; ++i) {
        auto rider = std::make_unique<Peep>(nullptr, StationType::STAR, 100 + i);
        AStarSearchResult ridesOn;
        ridesOn.SetStationsUntilDisembarkCount(3);
        rider->SetPath(ridesOn);
        car->Peeps().AddPeep(std::move(rider), -1);
    }
    ASSERT_EQ(T1().ScheduledFreePeepCapacity(), 1);
    Peep* older = Wait(StationType::SQUARE, 1);
    Peep* newer = Wait(StationType::SQUARE, 2);
    std::vector<Peep*> going = a->GetPeepsGoingToStationOnTrain(lists, *a, b, &T1(), -1);
    // The first candidate (the newer, inserted at the front) takes the seat; the other finds the train full
    // (it has no cycle to wait for) and is left without a route on it.
    EXPECT_EQ(going, (std::vector<Peep*>{newer}));
    EXPECT_TRUE(newer->HasReservationOnTrain(&T1()));
    EXPECT_FALSE(older->HasReservation());
    EXPECT_EQ(routes.searches, 2);
}

TEST(AStarListIndex, AgreesWithAStandardMapThroughGrowthAndClears) {
    AStarListIndex index;
    std::unordered_map<std::uint64_t, AStarListIndex::Entry> reference;
    std::vector<AStarNode> nodes(64);
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    auto randomNode = [&]() -> AStarNode* { return next() % 4 == 0 ? nullptr : &nodes[next() % nodes.size()]; };
    for (int round = 0; round < 3; ++round) {
        // Rounds enter more keys than the index starts with room for, so that it grows with entries in it.
        for (int i = 0; i < 1500; ++i) {
            // Station ids 0..127 and a few train ids: the keys of a search, with many sharing a home slot.
            std::uint64_t key = (static_cast<std::uint64_t>(next() % 9) << 32) | (next() % 128);
            AStarListIndex::Entry& entry = index.At(key);
            AStarListIndex::Entry& kept = reference[key];
            ASSERT_EQ(entry.open, kept.open) << key;
            ASSERT_EQ(entry.closed, kept.closed) << key;
            if (next() % 2 == 0) {
                entry.open = kept.open = randomNode();
            } else {
                entry.closed = kept.closed = randomNode();
            }
            ASSERT_EQ(index.Count(), static_cast<int>(reference.size()));
        }
        for (std::uint64_t station = 0; station < 128; ++station) {
            for (std::uint64_t train = 0; train < 9; ++train) {
                std::uint64_t key = (train << 32) | station;
                auto it = reference.find(key);
                const AStarListIndex::Entry* entry = index.Find(key);
                ASSERT_EQ(entry == nullptr, it == reference.end()) << key;
                if (entry) {
                    ASSERT_EQ(entry->open, it->second.open) << key;
                    ASSERT_EQ(entry->closed, it->second.closed) << key;
                }
            }
        }
        index.Clear();
        reference.clear();
        EXPECT_EQ(index.Find(5), nullptr);
        EXPECT_EQ(index.Count(), 0);
    }
}

TEST_F(TwoLines, ThePoolGrowsByAHundredAndKeepsItsStates) {
    astar.FindPath(nullptr, peep, nullptr, nullptr);
    EXPECT_EQ(astar.PoolSize(), AStar::NODE_POOL_SIZE);
    AStarNode* firstNode = nullptr;
    for (int i = 0; i <= AStar::NODE_POOL_SIZE; ++i) {
        AStarNode* node = astar.CreateNode(nullptr, a, nullptr, firstNode, AStarCost{}, -1, nullptr);
        firstNode = firstNode ? firstNode : node;
    }
    EXPECT_EQ(astar.PoolSize(), AStar::NODE_POOL_SIZE + AStar::NODE_POOL_GROWTH);
    EXPECT_EQ(firstNode->GetStation(), a);
    // The next search hands the pool out from its start again.
    Estimate(a, b, T1(), 0, 1.0f, 0.0f, 10.0f);
    Estimate(b, c, T2(), 0, 20.0f, 0.0f, 10.0f);
    AStarSearch& search = astar.FindPath(a, peep, nullptr, nullptr);
    EXPECT_TRUE(search.DidReachGoal());
    EXPECT_LT(astar.NodesUsed(), 10);
    EXPECT_EQ(astar.PoolSize(), AStar::NODE_POOL_SIZE + AStar::NODE_POOL_GROWTH);
}

// Of one line's trains to one station, a hop listed after a cheaper one is passed over without being priced
// only while its price cannot fall below its estimate: these two ways of falling below it must still win.
TEST_F(TwoLines, ALaterHopPricedBelowItsEstimateStillWins) {
    Train& later = Run(first, first->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    struct Case {
        const char* what;
        float cycleTime;
        int order;
        float arrival;
        float time; // what the later hop costs
        int stops;
    };
    const Case cases[] = {
        // Estimated at 0.1 s + 20 s but too soon to catch: a cycle later it stands 4.9 s in the past.
        {"a cycle running backwards", -5.0f, 1, 0.1f, -4.9f, 3},
        // Standing at A: no wait and no ride are added.
        {"a train standing at the station", 30.0f, 0, 0.0f, 0.0f, 0},
    };
    for (const Case& test : cases) {
        SetCycle(later, test.cycleTime, 2);
        Estimate(a, b, T1(), 0, 5.0f, 0.0f, 10.0f);
        Estimate(a, b, later, test.order, test.arrival, 0.0f, 20.0f);
        std::vector<AStarNode*>& found = astar.Neighbours(*StartAt(a), peep, nullptr);
        ASSERT_EQ(found.size(), 1u) << test.what;
        EXPECT_EQ(found[0]->GetTrain(), &later) << test.what;
        EXPECT_FLOAT_EQ(found[0]->Cost().time, test.time) << test.what;
        EXPECT_EQ(found[0]->PickupDepth(), test.stops) << test.what;
    }
}

TEST_F(TwoLines, ALaterHopStillWinsWhenAChangeOfTrainLowersThePenalty) {
    // Put back however the test ends.
    struct ChangeCostScope {
        float saved = Constants::PATH_ROUTE_CHANGE_COST;
        ~ChangeCostScope() { Constants::PATH_ROUTE_CHANGE_COST = saved; }
    } changeCostScope;
    Train& later = Run(second, second->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    Estimate(b, c, T2(), 0, 5.0f, 0.0f, 10.0f);
    Estimate(b, c, later, 0, 2.0f, 0.0f, 10.0f);
    AStarNode* atB = ArrivedAt(b, &T1(), 0.0f);
    auto onLineTwo = [&]() -> const AStarNode* {
        for (const AStarNode* node : astar.Neighbours(*atB, peep, &T1())) {
            if (node->GetStation() == c) {
                return node;
            }
        }
        return nullptr;
    };
    for (float changeCost : {5.0f, -10.0f}) {
        Constants::PATH_ROUTE_CHANGE_COST = changeCost;
        const AStarNode* next = onLineTwo();
        ASSERT_NE(next, nullptr) << changeCost;
        EXPECT_EQ(next->GetTrain(), &later) << changeCost;
        EXPECT_FLOAT_EQ(next->Cost().Total(), 12.0f + changeCost);
    }
}

TEST_F(TwoLines, ARidersOtherHopOfItsOwnTrainToTheSameStationStillCounts) {
    // Line three runs A - B - D; its train has a second hop from B to D on the same link (as an edit under a
    // running train may leave), which is not the hop of staying aboard and is cheaper.
    Station* d = At({300, 0}, StationType::STAR);
    Line* third = Through({a, b, d});
    Train& t3 = Run(third, third->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    AStarConnection* ab = Hop(a, b, t3);
    AStarConnection* bd = Hop(b, d, t3);
    ASSERT_EQ(ab->NextConnection(), bd);
    AStarConnection* other = b->AddConnection(d, bd->Link(), &t3);
    bd->SetEstimate(1, 3.0f, 1.5f, 7.0f);     // staying aboard: 20 + 1.5 + 7
    other->SetEstimate(0, 21.0f, 0.0f, 1.0f); // boarding it again: 21 + 0 + 1
    Peep star{nullptr, StationType::STAR, 2};
    astar.FindPath(nullptr, star, nullptr, nullptr);
    AStarNode* start = astar.CreateNode(nullptr, a, nullptr, nullptr, AStarCost{0.0f, 0.0f}, -1, nullptr);
    AStarNode* atB = astar.CreateNode(ab, b, &t3, start, AStarCost{20.0f, 5.0f}, 0, nullptr);
    const AStarNode* toD = nullptr;
    for (const AStarNode* node : astar.Neighbours(*atB, star, &t3)) {
        if (node->GetStation() == d) {
            toD = node;
        }
    }
    ASSERT_NE(toD, nullptr);
    EXPECT_EQ(toD->InboundConnection(), other);
    EXPECT_FLOAT_EQ(toD->Cost().time, 22.0f);
    EXPECT_FLOAT_EQ(toD->Cost().penalty, 5.0f);

    // Without the second hop, staying aboard is the only way.
    Rebuild();
    AStarConnection* stay = Hop(b, d, t3);
    stay->SetEstimate(1, 3.0f, 1.5f, 7.0f);
    astar.FindPath(nullptr, star, nullptr, nullptr);
    start = astar.CreateNode(nullptr, a, nullptr, nullptr, AStarCost{0.0f, 0.0f}, -1, nullptr);
    atB = astar.CreateNode(Hop(a, b, t3), b, &t3, start, AStarCost{20.0f, 5.0f}, 0, nullptr);
    toD = nullptr;
    for (const AStarNode* node : astar.Neighbours(*atB, star, &t3)) {
        if (node->GetStation() == d) {
            toD = node;
        }
    }
    ASSERT_NE(toD, nullptr);
    EXPECT_EQ(toD->InboundConnection(), stay);
    EXPECT_FLOAT_EQ(toD->Cost().time, 28.5f);
}
