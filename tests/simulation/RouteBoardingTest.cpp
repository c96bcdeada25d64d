// The game's route search driving real trains: who boards a train standing at a station, and where they leave.

#include "base/Constants.h"
#include "network/BoardingTestSupport.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"

#include <gtest/gtest.h>

namespace {

constexpr float PulseLength = Constants::HOUR_LENGTH / 2.0f; // two passenger pulses per hour pulse

// A line A (circle) - B (triangle) - C (square) with one train standing at B facing C, and passengers routed by
// the game's search over the line's own train.
struct RoutedBoarding : NetTest::TrainFixture {
    AStar search{TrainTimetable::Trains()};
    SimTest::RouteFinderScope searchScope{&search};
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* line = nullptr;
    Train* train = nullptr;
    int pulse = 0;

    void SetUp() override {
        TrainFixture::SetUp();
        a = At({0, 0}, StationType::CIRCLE);
        b = At({200, 0}, StationType::TRIANGLE);
        c = At({400, 0}, StationType::SQUARE);
        Stock().AddAsset(AssetType::Line, 1);
        line = Through({a, b, c});
        Lay(*line);
        Stock().AddAsset(AssetType::Locomotive, 1);
        Link* second = line->FirstActiveLink()->NextLink();
        ASSERT_TRUE(line->ApplyAsset(AssetType::Locomotive, TrackPosition(second->FirstTrack(), 0.0f),
                                     LineDirection::FORWARDS, nullptr, false, false, false));
        train = line->GetTrain(0);
        train->SetEmbarkationStatus(Train::EmbarkationStatus::EMBARKING);
        pulse = city->GetLatentPeepPulse(0.0f);
    }
    Peep* Wait(Station& station, StationType type) {
        auto peep = std::make_unique<Peep>(nullptr, type, city->NextPeepId());
        Peep* raw = peep.get();
        station.AddPeep(std::move(peep));
        return raw;
    }
    // One frame at the start of the next passenger pulse.
    void Pulse() {
        ++pulse;
        city->Clock().SetTime(static_cast<float>(pulse) * PulseLength + 0.001f);
        Step(0.0f);
    }
    void Step(float dt) {
        line->UpdateTrainLogic(SimTest::Step(dt));
        train->ScheduleAudioEvents(0.0f);
        line->Update(SimTest::Step(dt));
    }
};

} // namespace

TEST_F(RoutedBoarding, PassengersForTheNextStationBoardAndTheOthersWaitForTheirHop) {
    Peep* square = Wait(*b, StationType::SQUARE);
    Peep* circle = Wait(*b, StationType::CIRCLE);
    for (int i = 0; i < 4 && b->PeepCount() > 1; ++i) {
        Pulse();
    }
    EXPECT_TRUE(train->ContainsPeep(*square));
    EXPECT_TRUE(b->ContainsPeep(*circle)); // its hop to A is the train's, after it has been to C
    const AStarSearchResult& route = square->CurrentPath();
    ASSERT_TRUE(route.DidReachGoal());
    EXPECT_EQ(route.Goal()->GetStation(), c);
    EXPECT_EQ(route.StationsUntilDisembarkCount(), 1);
    EXPECT_FALSE(circle->HasReservationOnTrain(train));
    // Not going, but its route is known: the same train, once it is back.
    ASSERT_TRUE(circle->CurrentPath().DidReachGoal());
    EXPECT_EQ(circle->CurrentPath().Goal()->GetStation(), a);
    EXPECT_EQ(circle->CurrentPath().SecondNode()->GetTrain(), train);

    // Run the line until the train has been to C: the square-seeker is delivered there.
    int trips = city->TripCount();
    float time = city->Clock().Time();
    for (int frame = 0; frame < 6000 && city->TripCount() == trips; ++frame) {
        time += 0.01f;
        city->Clock().SetTime(time);
        Step(0.01f);
    }
    EXPECT_EQ(city->TripCount(), trips + 1);
    EXPECT_FALSE(train->ContainsPeep(*circle));
}
