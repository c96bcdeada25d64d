#include "simulation/network/Train.h"

#include "BoardingTestSupport.h"
#include "audio/AllocationCounter.h"
#include "base/Constants.h"
#include "simulation/Station.h"
#include "simulation/network/LinkStop.h"

#include <gtest/gtest.h>

using NetTest::TrainFixture;
using Status = Train::EmbarkationStatus;

namespace {
constexpr float PulseLength = Constants::HOUR_LENGTH / 2.0f; // two passenger pulses per hour pulse
}

// A line A - B - C of three shapes; passengers ride to the station of their shape. A train stands at B
// heading for C; the driver moves the clock one passenger pulse per frame.
struct TrainBoardingTest : TrainFixture {
    BoardingLists lists; // the decisions' working lists, the test's own
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* line = nullptr;
    int pulse = 0;

    void SetUp() override {
        TrainFixture::SetUp();
        a = At({0, 0}, StationType::CIRCLE);
        b = At({200, 0}, StationType::TRIANGLE);
        c = At({400, 0}, StationType::SQUARE);
        Stock().AddAsset(AssetType::Line, 1);
        line = Through({a, b, c});
        Lay(*line);
        // Everyone rides towards the station of their shape and leaves the train there.
        routes.ride = [](const Peep& peep, const Station& at, const Train*, const Station*) {
            return peep.Type() != at.Type();
        };
        routes.after = [this](const Station& at) { return &at == a ? b : &at == b ? c : b; };
        pulse = city->GetLatentPeepPulse(0.0f);
    }
    Link* Second() { return line->FirstActiveLink()->NextLink(); }
    // A train standing at B, facing C, with `cars` cars in all.
    Train* StandingAtB(int cars, Status status) {
        Stock().AddAsset(AssetType::Locomotive, 1);
        Stock().AddAsset(AssetType::Carriage, cars - 1);
        EXPECT_TRUE(line->ApplyAsset(AssetType::Locomotive, TrackPosition(Second()->FirstTrack(), 0.0f),
                                     LineDirection::FORWARDS, nullptr, false, false, false));
        Train* train = line->GetTrain(line->TrainCount() - 1);
        for (int i = 1; i < cars; ++i) {
            train->AddCarriage(false, 0.0f, nullptr);
        }
        train->SetEmbarkationStatus(status);
        return train;
    }
    void Ride(Train& train, int car, StationType type, int count = 1) {
        for (int i = 0; i < count; ++i) {
            train.GetRailcar(car)->AddPeep(std::make_unique<Peep>(nullptr, type, city->NextPeepId()), -1);
        }
    }
    void Wait(Station& station, StationType type, int count) {
        for (int i = 0; i < count; ++i) {
            station.AddPeep(std::make_unique<Peep>(nullptr, type, city->NextPeepId()));
        }
    }
    // One frame at the start of the next passenger pulse: every train's boarding step, then the line's update
    // (which carries out what is due). False when the line asked to be removed.
    bool Pulse() {
        ++pulse;
        city->Clock().SetTime(static_cast<float>(pulse) * PulseLength + 0.001f);
        line->UpdateTrainLogic(SimTest::Step(0.0f));
        for (int i = 0; i < line->TrainCount(); ++i) {
            line->GetTrain(i)->ScheduleAudioEvents(0.0f);
        }
        return line->Update(SimTest::Step(0.0f));
    }
    // One frame of `dt` clock seconds.
    bool Frame(float dt) {
        city->Clock().SetTime(city->Clock().Time() + dt);
        line->UpdateTrainLogic(SimTest::Step(dt));
        for (int i = 0; i < line->TrainCount(); ++i) {
            line->GetTrain(i)->ScheduleAudioEvents(0.0f);
        }
        return line->Update(SimTest::Step(dt));
    }
    int CarPeeps(const Train& train, int car) { return train.GetRailcar(car)->PeepCount(); }
};

TEST_F(TrainBoardingTest, OnePassengerPerPulseAlightsThenBoards) {
    Train* train = StandingAtB(3, Status::DISEMBARKING);
    for (int car = 0; car < 3; ++car) {
        Ride(*train, car, StationType::TRIANGLE); // all three leave at B
    }
    Wait(*b, StationType::SQUARE, 2);
    ASSERT_EQ(b->PeepCount(), 2);

    // Running order: the locomotive's rider first, one per pulse.
    std::vector<std::array<int, 3>> riders = {{0, 1, 1}, {0, 0, 1}, {0, 0, 0}};
    for (const auto& expected : riders) {
        ASSERT_TRUE(Pulse());
        EXPECT_EQ((std::array<int, 3>{CarPeeps(*train, 0), CarPeeps(*train, 1), CarPeeps(*train, 2)}), expected);
        EXPECT_EQ(train->GetEmbarkationStatus(), Status::DISEMBARKING);
        EXPECT_EQ(b->PeepCount(), 2); // delivered, not kept
    }
    // Nobody is left to alight: the same pulse already boards one, into the roomiest car (first on a tie).
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::EMBARKING);
    EXPECT_EQ(b->PeepCount(), 1);
    EXPECT_EQ(CarPeeps(*train, 0), 1);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(b->PeepCount(), 0);
    EXPECT_EQ(CarPeeps(*train, 1), 1); // now the roomier one
    // A quiet pulse: the departure is decided and, its note due, carried out.
    SimTest::RecordingAudio audio;
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::NONE);
    EXPECT_FALSE(train->IsAtStop());
    EXPECT_EQ(train->LastVisitedStation(), b);
    EXPECT_EQ(audio.Count(AudioEventType::TrainDeparts), 1);
    EXPECT_EQ(train->PeepCount(), 2);
}

TEST_F(TrainBoardingTest, ParallelLoadingMovesOnePassengerPerCarTheRoomiestFirst) {
    boardingGame.parallel = true;
    Train* train = StandingAtB(3, Status::DISEMBARKING);
    Ride(*train, 0, StationType::TRIANGLE, 2);
    Ride(*train, 1, StationType::TRIANGLE);
    Ride(*train, 2, StationType::SQUARE, 6); // full, and staying on
    Wait(*b, StationType::SQUARE, 3);

    ASSERT_TRUE(Pulse()); // one from each car that has someone to leave
    EXPECT_EQ(CarPeeps(*train, 0), 1);
    EXPECT_EQ(CarPeeps(*train, 1), 0);
    EXPECT_EQ(CarPeeps(*train, 2), 6);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(CarPeeps(*train, 0), 0);
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::DISEMBARKING);
    // Nobody left to alight: one per car with room boards at once; the full car is skipped.
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::EMBARKING);
    EXPECT_EQ(CarPeeps(*train, 0), 1);
    EXPECT_EQ(CarPeeps(*train, 1), 1);
    EXPECT_EQ(CarPeeps(*train, 2), 6);
    EXPECT_EQ(b->PeepCount(), 1);
}

TEST_F(TrainBoardingTest, AtAnInterchangeEveryoneMovesInOnePulse) {
    Stock().AddAsset(AssetType::Interchange, 1);
    ASSERT_TRUE(b->ApplyAsset(AssetType::Interchange, true));
    Train* train = StandingAtB(2, Status::DISEMBARKING);
    Ride(*train, 0, StationType::TRIANGLE, 3);
    Ride(*train, 1, StationType::TRIANGLE, 2);
    Ride(*train, 1, StationType::SQUARE, 1);
    Wait(*b, StationType::SQUARE, 7);

    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::EMBARKING);
    EXPECT_EQ(train->PeepCount(), 1 + 7);
    EXPECT_EQ(b->PeepCount(), 0);
    EXPECT_TRUE(train->IsAtStop()); // departure is for the next pulse
    ASSERT_TRUE(Pulse());
    EXPECT_FALSE(train->IsAtStop());
}

TEST_F(TrainBoardingTest, QuickBoardingEndsWhenNobodyFitsAndNeverRepeatsAPassenger) {
    definition->SetIsEmbarkingQuick(true);
    Train* train = StandingAtB(2, Status::EMBARKING);
    Wait(*b, StationType::SQUARE, 15); // room for 12
    train->ScheduleAudioEvents(0.0f);  // the pulse the train was started in: nothing
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->PeepCount(), 12);
    EXPECT_EQ(b->PeepCount(), 3);
    for (int car = 0; car < 2; ++car) {
        EXPECT_EQ(train->GetRailcar(car)->ScheduledEmbarkCount(), 0);
    }
}

TEST_F(TrainBoardingTest, AStandingTrainKeepsItsDistanceToTheTrainAhead) {
    Train* standing = StandingAtB(1, Status::EMBARKING);
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(line->ApplyAsset(AssetType::Locomotive, TrackPosition(Second()->FirstTrack(), 0.0f),
                                 LineDirection::FORWARDS, nullptr, false, false, false));
    Train* ahead = line->GetTrain(1);
    ahead->SetEmbarkationStatus(Status::NONE); // not boarding: only there to be waited for
    float spacing = 0.8f * line->Length() / 2.0f;
    ASSERT_LT(spacing, Second()->Length());
    ahead->SetDistance(spacing - 5.0f);
    EXPECT_NEAR(standing->DistanceToNextTrain(), spacing - 5.0f, 1e-2f);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Pulse());
        EXPECT_EQ(standing->GetEmbarkationStatus(), Status::EMBARKING) << "held at pulse " << i;
    }
    ahead->SetDistance(spacing + 5.0f);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(standing->GetEmbarkationStatus(), Status::NONE);
}

TEST_F(TrainBoardingTest, ReservationsNobodyUsesAreDroppedAndTheTrainWaitsForLateComers) {
    // Nobody at B wants this train, but two passengers further on hold seats on it.
    Wait(*c, StationType::CIRCLE, 2);
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(line->ApplyAsset(AssetType::Locomotive, TrackPosition(line->FirstActiveLink()->FirstTrack(), 0.0f),
                                 LineDirection::FORWARDS, nullptr, false, false, false));
    Train* train = line->GetTrain(0);
    // Nothing to do at A: it leaves on the first pulse.
    for (int i = 0; i < 100 && train->IsAtStop(); ++i) {
        Frame(0.05f);
    }
    ASSERT_FALSE(train->IsAtStop());
    c->GetPeep(0)->MakeReservation(*train);
    c->GetPeep(1)->MakeReservation(*train);
    ASSERT_EQ(train->NumReservations(nullptr), 2);
    // The reservations make it stop at B, which it would otherwise run through.
    for (int i = 0; i < 400 && !train->IsAtStop(); ++i) {
        Frame(0.02f);
    }
    ASSERT_TRUE(train->IsAtStop());
    ASSERT_EQ(train->CurrentStation(), b);
    float arrival = train->StopTime();
    float departed = -1.0f;
    for (int i = 0; i < 400 && train->IsAtStop(); ++i) {
        Frame(0.02f);
        if (train->HadReservations()) {
            EXPECT_EQ(train->NumReservations(nullptr), 0);
            EXPECT_FALSE(c->GetPeep(0)->HasReservation());
        }
        if (!train->IsAtStop()) {
            departed = city->Clock().Time();
        }
    }
    EXPECT_TRUE(train->HadReservations());
    ASSERT_GE(departed, 0.0f);
    // It had room, so it waited 1.25 s for anyone coming, and left on the first pulse after that.
    EXPECT_GE(departed - arrival, Constants::MinReservationWaitTime);
    EXPECT_LT(departed - arrival, Constants::MinReservationWaitTime + PulseLength + 0.05f);
}

TEST_F(TrainBoardingTest, AWithdrawnTrainUnloadsEveryoneThenDisappears) {
    Train* train = StandingAtB(1, Status::EMBARKING);
    Ride(*train, 0, StationType::SQUARE, 2); // they would ride on, but must leave
    line->Mothball();
    ASSERT_TRUE(line->IsMothballed());
    SimTest::RecordingAudio audio;
    ASSERT_TRUE(Pulse()); // people on board: back to alighting
    EXPECT_EQ(train->GetEmbarkationStatus(), Status::DISEMBARKING);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->PeepCount(), 1);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(train->PeepCount(), 0);
    EXPECT_EQ(b->PeepCount(), 2); // they wait for another line
    // The next quiet pulse schedules the disappearance on its note; the line then goes with its last train.
    EXPECT_FALSE(Pulse());
    EXPECT_EQ(line->TrainCount(), 0);
    EXPECT_EQ(audio.Count(AudioEventType::PeepArrives), 2);
    EXPECT_EQ(audio.Count(AudioEventType::RailcarDisappears), 0); // a withdrawn line's train goes silently
}

TEST_F(TrainBoardingTest, TheBoardingStepAllocatesNothingOnceWarm) {
    Train* train = StandingAtB(2, Status::DISEMBARKING);
    Ride(*train, 0, StationType::TRIANGLE, 3);
    Ride(*train, 1, StationType::TRIANGLE, 3);
    Wait(*b, StationType::SQUARE, 6);
    ASSERT_TRUE(Pulse()); // the train's own lists have room for a stop of six from the start
    std::size_t allocations = 0;
    for (int i = 0; i < 11; ++i) { // five alight, six board
        ++pulse;
        city->Clock().SetTime(static_cast<float>(pulse) * PulseLength + 0.001f);
        {
            CountAllocations count;
            train->ScheduleAudioEvents(0.0f);
            allocations += count.Count();
        }
        ASSERT_TRUE(line->Update(SimTest::Step(0.0f)));
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(b->PeepCount(), 0); // everyone moved in those pulses
    EXPECT_EQ(train->PeepCount(), 6);
}

TEST_F(TrainBoardingTest, WhoWouldGetOnOrOffAhead) {
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(line->ApplyAsset(AssetType::Locomotive, TrackPosition(line->FirstActiveLink()->FirstTrack(), 0.0f),
                                 LineDirection::FORWARDS, nullptr, false, false, false));
    Train* train = line->GetTrain(0);
    EXPECT_FALSE(train->WillAnyPeepsTransferAtStation(b, c)); // nobody anywhere
    Ride(*train, 0, StationType::TRIANGLE);
    EXPECT_TRUE(train->WillAnyPeepsTransferAtStation(b, c)); // a delivery
    train->GetRailcar(0)->Peeps().RemovePeepsOfType(StationType::TRIANGLE);
    Wait(*b, StationType::SQUARE, 1);
    EXPECT_TRUE(train->WillAnyPeepsTransferAtStation(b, c)); // someone to pick up
    Ride(*train, 0, StationType::SQUARE, 6);
    EXPECT_FALSE(train->WillAnyPeepsTransferAtStation(b, c)); // full, and nobody leaves
}

TEST_F(TrainBoardingTest, ACarriageMovedToAnotherTrainEmptiesThenLeavesForItsCopy) {
    Train* from = StandingAtB(2, Status::EMBARKING);
    Train* to = StandingAtB(1, Status::NONE);
    Railcar* moved = from->GetRailcar(1);
    Railcar* copy = to->AddCarriage(false, 0.0f, moved);
    ASSERT_EQ(copy->State(), RailcarState::PENDING);
    moved->SetState(RailcarState::MOTHBALLED);
    Ride(*from, 1, StationType::SQUARE); // would ride on, but its car is going
    SimTest::RecordingAudio audio;

    ASSERT_TRUE(Pulse()); // someone still aboard: back to alighting
    EXPECT_EQ(from->GetEmbarkationStatus(), Status::DISEMBARKING);
    ASSERT_TRUE(Pulse());
    EXPECT_EQ(moved->PeepCount(), 0);
    EXPECT_EQ(b->PeepCount(), 1);
    ASSERT_TRUE(Pulse()); // empty: it goes on this pulse's note, and its copy takes over
    EXPECT_EQ(audio.Count(AudioEventType::RailcarDisappears), 1);
    EXPECT_EQ(from->RailcarCount(), 1);
    EXPECT_EQ(copy->State(), RailcarState::ACTIVE);
    EXPECT_EQ(copy->LinkedRailcar(), nullptr);
}

TEST_F(TrainBoardingTest, ABoardingDueWhereBoardingIsNoLongerAllowedIsDropped) {
    Train* train = StandingAtB(1, Status::EMBARKING);
    Wait(*b, StationType::SQUARE, 1);
    Peep* waiting = b->GetPeep(0);
    ++pulse;
    city->Clock().SetTime(static_cast<float>(pulse) * PulseLength + 0.001f);
    train->ScheduleAudioEvents(0.0f);
    ASSERT_TRUE(waiting->IsEmbarking());
    b->SetAreEmbarksAllowed(false);
    ASSERT_TRUE(line->Update(SimTest::Step(0.0f)));
    EXPECT_EQ(b->PeepCount(), 1); // still waiting, no longer boarding
    EXPECT_FALSE(waiting->IsEmbarking());
    EXPECT_EQ(train->PeepCount(), 0);
    EXPECT_EQ(train->GetRailcar(0)->ScheduledEmbarkCount(), 0);
}

TEST_F(TrainBoardingTest, TrainsRunningBackAndForthDeliverEveryPassengerAndLoseNone) {
    // Riders stay on, whichever way the train runs, until it reaches the station of their shape.
    StandingAtB(2, Status::EMBARKING);
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    ASSERT_EQ(line->TrainCount(), 2);
    // Each train's next hop decides who rides: from a station, the next one the train will call at.
    routes.hop = [](const Station&, const Train* train) { return train ? train->NextStation() : nullptr; };
    Wait(*a, StationType::SQUARE, 5);
    Wait(*a, StationType::TRIANGLE, 3);
    Wait(*c, StationType::CIRCLE, 6);
    Wait(*b, StationType::CIRCLE, 2);
    int start = city->TripCount();
    for (int frame = 0; frame < 3000; ++frame) {
        ASSERT_TRUE(Frame(0.02f));
    }
    EXPECT_EQ(city->TripCount() - start, 16);
    EXPECT_EQ(a->PeepCount() + b->PeepCount() + c->PeepCount(), 0);
    EXPECT_EQ(line->PeepCount(), 0);
}
