#include "simulation/PeepContainer.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "network/TrainTestSupport.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

namespace {

Peep* Add(PeepContainer& container, StationType type, int id, int index = -1) {
    auto peep = std::make_unique<Peep>(nullptr, type, id);
    Peep* raw = peep.get();
    container.AddPeep(std::move(peep), index);
    return raw;
}

// Shapes whose kerning differs pair by pair, for the queue layouts.
constexpr StationType MixedShapes[] = {StationType::CIRCLE, StationType::TRIANGLE, StationType::CROSS,
                                       StationType::SQUARE, StationType::WEDGE,    StationType::DIAMOND};

} // namespace

TEST(PeepContainer, StationQueueSnakesDownInRows) {
    PeepContainer container(-1, 4, {18, 20}, false, 0);
    std::vector<Peep*> peeps;
    for (int i = 0; i < 13; ++i) {
        peeps.push_back(Add(container, StationType::SQUARE, i + 1));
    }
    const Vector2 expected[] = {{0, 0},    {18, 0},  {36, 0},   {54, 0},   {72, -10}, {54, -20}, {36, -20},
                                {18, -20}, {0, -30}, {18, -40}, {36, -40}, {54, -40}, {72, -50}};
    for (std::size_t i = 0; i < peeps.size(); ++i) {
        EXPECT_NEAR(peeps[i]->Position().x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(peeps[i]->Position().y, expected[i].y, 1e-4f) << i;
    }
    container.SetVisibleRowCount(1); // the end of the last visible row is an ordinary place
    EXPECT_NEAR(peeps[4]->Position().x, 72.0f, 1e-4f);
    EXPECT_NEAR(peeps[4]->Position().y, 0.0f, 1e-4f);
    // Zooming scales the spacing.
    container.SetVisibleRowCount(-1);
    container.Update(SimTest::Step(0.0f), 2.0f);
    EXPECT_NEAR(peeps[1]->Position().x, 36.0f, 1e-4f);
    EXPECT_NEAR(peeps[5]->Position().y, -40.0f, 1e-4f);
}

TEST(PeepContainer, NeighbouringShapesAreKerned) {
    PeepContainer container(-1, 4, {18, 20}, false, 0);
    Peep* a = Add(container, StationType::CIRCLE, 1);
    Peep* b = Add(container, StationType::TRIANGLE, 2); // -0.1 x 15 = -1.5
    Peep* c = Add(container, StationType::CROSS, 3);    // -0.1 x 15 = -1.5
    Peep* d = Add(container, StationType::SQUARE, 4);   // -0.05 x 15 = -0.75
    Peep* turn = Add(container, StationType::CROSS, 5); // turns get no kerning
    Peep* back = Add(container, StationType::CROSS, 6); // first of a row: no previous passenger
    EXPECT_FLOAT_EQ(a->Position().x, 0.0f);
    EXPECT_FLOAT_EQ(b->Position().x, 16.5f);
    EXPECT_FLOAT_EQ(c->Position().x, 33.0f);
    EXPECT_FLOAT_EQ(d->Position().x, 50.25f);
    EXPECT_FLOAT_EQ(turn->Position().x, 68.25f);
    EXPECT_FLOAT_EQ(back->Position().x, 50.25f);
    container.RemovePeep(*b);
    EXPECT_FLOAT_EQ(c->Position().x, 17.25f); // re-laid: circle then cross, -0.05 x 15
}

// Every pair of neighbours, a shape that is not a single one included, is kerned as StationTypes::GetKerning says.
TEST(PeepContainer, EveryPairOfShapesIsKernedAsTheShapesSay) {
    std::vector<StationType> shapes(StationTypes::allStationTypes.begin(), StationTypes::allStationTypes.end());
    shapes.push_back(StationType::STANDARD);
    for (const StationType left : shapes) {
        for (const StationType right : shapes) {
            PeepContainer container(-1, 4, {18, 20}, false, 0);
            Add(container, left, 1);
            const Peep* second = Add(container, right, 2);
            EXPECT_EQ(second->Position().x, 18.0f + 15.0f * StationTypes::GetKerning(left, right))
                << EnumName(left) << " " << EnumName(right);
        }
    }
}

// Arrivals and departures lay out only the places from theirs on: every place must be the one the whole queue
// laid out afresh gives, to the bit.
TEST(PeepContainer, PlacesAfterAChangeMatchTheWholeQueueLaidOutAgain) {
    struct Case {
        int columns;
        int visibleRows;
        float zoom;
    };
    for (const Case c : {Case{1, -1, 1.0f}, Case{3, -1, 1.0f}, Case{4, 2, 1.0f}, Case{5, -1, 1.3f}}) {
        PeepContainer container(-1, c.columns, {18, 20}, false, 0);
        container.SetVisibleRowCount(c.visibleRows);
        container.Update(SimTest::Step(0.0f), c.zoom);
        std::vector<Peep*> peeps;
        auto expectFresh = [&](int step) {
            std::vector<Vector2> places;
            for (const Peep* peep : peeps) {
                places.push_back(peep->Position());
            }
            container.SetVisibleRowCount(c.visibleRows); // the whole queue again
            for (std::size_t i = 0; i < peeps.size(); ++i) {
                EXPECT_EQ(places[i].x, peeps[i]->Position().x) << c.columns << " columns, step " << step << ", " << i;
                EXPECT_EQ(places[i].y, peeps[i]->Position().y) << c.columns << " columns, step " << step << ", " << i;
            }
        };
        for (int i = 0; i < 17; ++i) {
            peeps.push_back(Add(container, MixedShapes[(i * 7) % 6], i + 1));
            expectFresh(i);
        }
        int step = 100;
        for (const std::size_t slot : {16u, 0u, 5u, 4u, 3u, 9u, 1u}) {
            ASSERT_TRUE(container.RemovePeep(*peeps[slot]));
            peeps.erase(peeps.begin() + static_cast<std::ptrdiff_t>(slot));
            expectFresh(step++);
        }
    }
}

// A resumed game adds its passengers with the layout deferred to the end of the run: every passenger must end
// where adding them one by one puts them, drawn node included, in a queue (rows, zoom, kerning between shapes)
// and in a car's seats alike.
TEST(PeepContainer, ADeferredLayoutPlacesPassengersAsAddingThemOneByOneDoes) {
    struct Case {
        int capacity;
        int columns;
        bool seats;
        int visibleRows;
        float zoom;
    };
    for (const Case c : {Case{-1, 3, false, -1, 1.0f}, Case{-1, 4, false, 2, 1.3f}, Case{12, 4, true, -1, 1.0f}}) {
        PeepContainer oneByOne(c.capacity, c.columns, {18, 20}, c.seats, 0);
        PeepContainer deferred(c.capacity, c.columns, {18, 20}, c.seats, 0);
        for (PeepContainer* container : {&oneByOne, &deferred}) {
            container->SetVisibleRowCount(c.visibleRows);
            container->Update(SimTest::Step(0.0f), c.zoom);
        }
        deferred.DeferLayout();
        std::vector<Peep*> expected;
        std::vector<Peep*> laidOutLate;
        for (int i = 0; i < 11; ++i) {
            const StationType shape = MixedShapes[(i * 5) % 6];
            const int index = c.seats ? (i * 7) % c.capacity : -1;
            expected.push_back(Add(oneByOne, shape, i + 1, index));
            laidOutLate.push_back(Add(deferred, shape, i + 1, index));
        }
        deferred.SetVisibleRowCount(c.visibleRows); // asks for the whole layout while it is still deferred
        deferred.EndDeferredLayout();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(oneByOne.GetPeepIndex(*expected[i]), deferred.GetPeepIndex(*laidOutLate[i])) << i;
            EXPECT_EQ(expected[i]->Position(), laidOutLate[i]->Position()) << c.columns << " columns, " << i;
            EXPECT_EQ(expected[i]->NodePosition(), laidOutLate[i]->NodePosition()) << c.columns << " columns, " << i;
        }
        // Laid out again as a whole, nothing moves: the deferred layout was the full one.
        std::vector<Vector2> places;
        for (const Peep* peep : laidOutLate) {
            places.push_back(peep->Position());
        }
        deferred.SetVisibleRowCount(c.visibleRows);
        for (std::size_t i = 0; i < laidOutLate.size(); ++i) {
            EXPECT_EQ(places[i], laidOutLate[i]->Position()) << i;
        }
    }
}

TEST(PeepContainer, RailcarSlotsSpreadRidersAndTrim) {
    PeepContainer car(6, 2, {13, 13}, true, 0);
    Peep* seven = Add(car, StationType::CIRCLE, 7); // 7 mod 6 free slots = slot 1
    EXPECT_EQ(car.GetPeepIndex(*seven), 1);
    EXPECT_FLOAT_EQ(seven->Position().x, 13.0f);
    Peep* placed = Add(car, StationType::CIRCLE, 8, 5);
    EXPECT_EQ(car.GetPeepIndex(*placed), 5);
    EXPECT_FLOAT_EQ(placed->Position().y, -26.0f);
    Peep* taken = Add(car, StationType::CIRCLE, 9, 5); // slot taken: the first empty one
    EXPECT_EQ(car.GetPeepIndex(*taken), 0);
    EXPECT_EQ(car.FreeCapacity(), 3);
    EXPECT_EQ(car.GetPeepOrder(*placed), 2);
    // Over capacity the rider is appended beyond the slots; removing it trims that slot.
    Add(car, StationType::SQUARE, 10);
    Add(car, StationType::SQUARE, 11);
    Add(car, StationType::SQUARE, 12);
    Peep* extra = Add(car, StationType::SQUARE, 13);
    EXPECT_EQ(car.SlotCount(), 7);
    EXPECT_NE(car.RemovePeep(*extra), nullptr);
    EXPECT_EQ(car.SlotCount(), 6);
    car.RemovePeepsOfType(StationType::SQUARE);
    EXPECT_EQ(car.Count(), 3);
    EXPECT_EQ(car.SlotCount(), 6);
}

TEST(PeepContainer, OvercrowdingMakesEveryPassengerImpatient) {
    PeepContainer container(-1, 4, {18, 20}, false, 0);
    Peep* a = Add(container, StationType::CIRCLE, 1);
    container.SetIsOvercrowded(true);
    Peep* b = Add(container, StationType::CIRCLE, 2);
    EXPECT_TRUE(a->IsImpatient());
    EXPECT_TRUE(b->IsImpatient());
    container.SetIsOvercrowded(false);
    EXPECT_FALSE(a->IsImpatient());
    std::unique_ptr<Peep> removed = container.RemovePeep(*b);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->Container(), nullptr);
    EXPECT_EQ(container.GetPeep(1), nullptr);
}

// An update starts at the first passenger still animating: whatever wakes a settled one before it, or moves an
// animating one forward, must still reach it.
TEST(PeepContainer, UpdatesReachEveryPassengerThatMayMove) {
    PeepContainer container(-1, 4, {18, 20}, false, 0);
    std::vector<Peep*> peeps;
    for (int i = 0; i < 4; ++i) {
        peeps.push_back(Add(container, StationType::SQUARE, i + 1));
    }
    auto settle = [&] {
        container.Update(SimTest::Step(2.0f), 1.0f);
        container.Update(SimTest::Step(2.0f), 1.0f);
        for (const Peep* peep : peeps) {
            ASSERT_TRUE(peep->IsAtRest());
        }
    };
    auto jump = [](Peep& peep) {
        peep.Complain();
        peep.UpdateComplaintAnim(SimTest::Step(0.0f), PeepComplaintAnimPhase::Jump, false);
    };
    // Halfway up its first hop the node stands 5 above the resting place.
    auto expectMidHop = [&](const Peep& peep) {
        container.Update(SimTest::Step(0.134f + peep.JumpDelay()), 1.0f);
        EXPECT_NEAR(peep.NodePosition().y - peep.Position().y, 5.0f, 1e-3f);
    };
    // A complaint at the front of a settled queue.
    settle();
    jump(*peeps[0]);
    expectMidHop(*peeps[0]);
    // A jumper at the back, moved forward by the front passenger boarding.
    settle();
    jump(*peeps[3]);
    container.Update(SimTest::Step(0.0f), 1.0f);
    std::unique_ptr<Peep> boarded = container.RemovePeep(*peeps[0]);
    peeps.erase(peeps.begin());
    expectMidHop(*peeps[2]);
    // A new zoom reaches the settled front.
    settle();
    container.Update(SimTest::Step(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(peeps[0]->SpriteScale(), 2.0f);
}

namespace {

// Every passenger's route starts on the scripted hop; counts the searches.
class ScriptedRoutes : public IPeepRouteFinder {
public:
    int searches = 0;
    int connectivityUpdates = 0;
    PeepRouteSearch answer;
    void UpdateConnectivity(City&) override { ++connectivityUpdates; }
    PeepRouteSearch FindPath(Station&, Peep&, Train*, Train*) override {
        ++searches;
        return answer;
    }
};

struct BoardingFixture : ::testing::Test {
    BoardingLists lists; // the decisions' working lists, the test's own
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    City city{*definition, &random, 0, false};
    Station* here = city.AddStation(StationType::SQUARE, 0, {0, 0}, false, -1, false);
    Station* next = city.AddStation(StationType::CIRCLE, 0, {200, 0}, false, -1, false);
    // A train standing at `here`, bound for `next`.
    Train& train = TrainTest::StartOn(*Between(here, next));
    ScriptedRoutes routes;
    SimTest::RouteFinderScope scope{&routes};

    Line* Between(Station* from, Station* to) {
        Line* line = city.AddLine(from, -1, false, nullptr);
        line->FirstLink()->End().SetStation(to);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        return line;
    }
    BoardingFixture() {
        routes.answer.reachedGoal = true;
        routes.answer.hopStation = next;
        routes.answer.hopTrain = &train;
    }
    Peep* Wait(StationType type, int id) {
        auto peep = std::make_unique<Peep>(nullptr, type, id);
        Peep* raw = peep.get();
        here->AddPeep(std::move(peep));
        return raw;
    }
};

} // namespace

TEST_F(BoardingFixture, OneSearchPerShapeGroup) {
    Peep* c1 = Wait(StationType::CIRCLE, 1);
    Peep* c2 = Wait(StationType::CIRCLE, 2);
    Peep* s1 = Wait(StationType::TRIANGLE, 3);
    Peep* c3 = Wait(StationType::CIRCLE, 4);
    const std::vector<Peep*>& going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1);
    EXPECT_EQ(routes.searches, 2);
    EXPECT_EQ(routes.connectivityUpdates, 1);
    // Unreserved candidates are inserted at the front, so the queue's order is reversed.
    EXPECT_EQ(going, (std::vector<Peep*>{c3, c2, c1, s1}));
    EXPECT_TRUE(c1->HasReservationOnTrain(&train));
    EXPECT_EQ(train.NumReservations(nullptr), 4);
}

TEST_F(BoardingFixture, ThoseWithoutASeatHereComeFirstInReverseThenTheReservedInOrder) {
    Peep* c1 = Wait(StationType::CIRCLE, 1);
    Peep* c2 = Wait(StationType::CIRCLE, 2);
    Peep* c3 = Wait(StationType::CIRCLE, 3);
    Peep* c4 = Wait(StationType::CIRCLE, 4);
    c1->MakeReservation(train);
    c3->MakeReservation(train);
    std::vector<Peep*> going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1);
    EXPECT_EQ(routes.searches, 1);
    EXPECT_EQ(going, (std::vector<Peep*>{c4, c2, c1, c3}));
    // Every one of them holds a seat now. Asked who is not going, the reserved come first, in reverse.
    ASSERT_TRUE(c2->HasReservationOnTrain(&train));
    c2->CancelReservation();
    routes.answer.hopStation = here;
    std::vector<Peep*> notGoing = here->GetPeepsNotGoingToStationOnTrain(lists, *here, next, &train, -1);
    EXPECT_EQ(notGoing, (std::vector<Peep*>{c4, c3, c1, c2}));
}

TEST_F(BoardingFixture, TheLastSeatGoesToTheFirstCandidate) {
    for (int i = 0; i < 5; ++i) {
        auto rider = std::make_unique<Peep>(nullptr, StationType::STAR, 100 + i);
        AStarSearchResult ridesOn;
        ridesOn.SetStationsUntilDisembarkCount(3); // nobody leaves at the next station
        rider->SetPath(ridesOn);
        train.GetRailcar(0)->Peeps().AddPeep(std::move(rider), -1);
    }
    ASSERT_EQ(train.ScheduledFreePeepCapacity(), 1);
    Peep* first = Wait(StationType::CIRCLE, 1);
    Peep* second = Wait(StationType::CIRCLE, 2);
    std::vector<Peep*> going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1);
    ASSERT_EQ(going.size(), 1u);
    EXPECT_EQ(going[0], second); // inserted at the front: the newer waits first in candidate order
    EXPECT_TRUE(second->HasReservationOnTrain(&train));
    EXPECT_FALSE(first->HasReservation());
    EXPECT_EQ(routes.searches, 2); // the one left waits for a round of its own and does not go
}

TEST_F(BoardingFixture, ABoundStopsAfterTheRoundThatReachedIt) {
    Wait(StationType::TRIANGLE, 1);
    Wait(StationType::CIRCLE, 2);
    Wait(StationType::CIRCLE, 3);
    const std::vector<Peep*>& going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, 1);
    // The newest passenger is the first candidate: one round places the whole circle group, then it stops.
    ASSERT_EQ(going.size(), 2u);
    EXPECT_EQ(going[0]->Type(), StationType::CIRCLE);
    EXPECT_EQ(routes.searches, 1);
}

TEST_F(BoardingFixture, WithoutARouteNobodyGoesAndReservationsHereAreDropped) {
    routes.answer.reachedGoal = false;
    Peep* peep = Wait(StationType::CIRCLE, 1);
    peep->MakeReservation(train);
    const std::vector<Peep*>& notGoing = here->GetPeepsNotGoingToStationOnTrain(lists, *here, next, &train, -1);
    EXPECT_EQ(notGoing, (std::vector<Peep*>{peep}));
    EXPECT_FALSE(peep->HasReservation());
    EXPECT_TRUE(here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1).empty());
}

// Everyone a round sends to the train holds the round's route afterwards, the searched passenger and the rest
// of its group alike, whether the train's seats are counted (it stands here for the next pickup) or not.
TEST_F(BoardingFixture, EveryoneSentHoldsTheRoundsRoute) {
    for (int pickupDepth : {0, 2}) {
        routes.answer.hopPickupDepth = pickupDepth;
        routes.answer.result.SetStationsUntilDestinationCount(7 + pickupDepth);
        std::vector<Peep*> waiting = {Wait(StationType::CIRCLE, 10 * pickupDepth + 1),
                                      Wait(StationType::CIRCLE, 10 * pickupDepth + 2),
                                      Wait(StationType::CIRCLE, 10 * pickupDepth + 3)};
        waiting[1]->MakeReservation(train); // held already: given the route without a new reservation
        std::vector<Peep*> going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1);
        ASSERT_EQ(going.size(), 3u) << pickupDepth;
        for (const Peep* peep : waiting) {
            EXPECT_EQ(peep->CurrentPath().StationsUntilDestinationCount(), 7 + pickupDepth) << pickupDepth;
            EXPECT_TRUE(peep->HasReservationOnTrain(&train) || pickupDepth != 0) << pickupDepth;
        }
        for (Peep* peep : waiting) {
            peep->CancelReservation();
            here->RemovePeep(*peep);
        }
    }
}

// Riders whose route goes on with the train of the next hop: those in its own cars are aboard and take no seat,
// those in another train's car change to it and reserve one each.
TEST_F(BoardingFixture, RidersAboardTheHopTrainTakeNoSeat) {
    Train& other = TrainTest::StartOn(*Between(here, next));
    for (Train* carrying : {&train, &other}) {
        std::vector<Peep*> riders;
        for (int i = 0; i < 3; ++i) {
            auto rider = std::make_unique<Peep>(nullptr, StationType::STAR, 200 + i);
            riders.push_back(rider.get());
            carrying->GetRailcar(0)->Peeps().AddPeep(std::move(rider), -1);
        }
        bool aboard = carrying == &train;
        int searchesBefore = routes.searches;
        std::vector<Peep*> leaving =
            carrying->GetRailcar(0)->GetPeepsNotGoingToStationOnTrain(lists, *here, next, carrying, -1);
        EXPECT_EQ(routes.searches, searchesBefore + 1) << aboard;
        EXPECT_EQ(leaving.size(), aboard ? 0u : riders.size()) << aboard;
        EXPECT_EQ(train.NumReservations(nullptr), aboard ? 0 : 3) << aboard;
        for (Peep* rider : riders) {
            EXPECT_EQ(rider->HasReservationOnTrain(&train), !aboard) << aboard;
            rider->CancelReservation();
            carrying->GetRailcar(0)->Peeps().RemovePeep(*rider);
        }
    }
}

// A full train makes room for as many waiting passengers as it has riders leaving at its next stop.
TEST_F(BoardingFixture, RidersLeavingMakeRoomOnAFullTrain) {
    for (int i = 0; i < 6; ++i) {
        auto rider = std::make_unique<Peep>(nullptr, StationType::STAR, 100 + i);
        AStarSearchResult route;
        route.SetStationsUntilDisembarkCount(i < 2 ? 0 : 3); // two leave at the next stop
        rider->SetPath(route);
        train.GetRailcar(0)->Peeps().AddPeep(std::move(rider), -1);
    }
    ASSERT_EQ(train.ScheduledFreePeepCapacity(), 0);
    ASSERT_EQ(train.NumDisembarkingPassengersAtNextStation(), 2);
    std::vector<Peep*> waiting = {Wait(StationType::CIRCLE, 1), Wait(StationType::CIRCLE, 2),
                                  Wait(StationType::CIRCLE, 3)};
    std::vector<Peep*> going = here->GetPeepsGoingToStationOnTrain(lists, *here, next, &train, -1);
    // Candidates come newest first: the two newest get the two places, the oldest waits.
    EXPECT_EQ(going, (std::vector<Peep*>{waiting[2], waiting[1]}));
    EXPECT_EQ(train.NumReservations(nullptr), 2);
    EXPECT_FALSE(waiting[0]->HasReservation());
}
