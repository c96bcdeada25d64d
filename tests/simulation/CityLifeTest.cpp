// A headless game on the built-in London map without lines: the planner's stations, the passengers of their
// schedules and, in classic, the first station to overcrowd, all reproduced by one seed.
#include "simulation/City.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "framework/KQRandom.h"
#include "simulation/SpawnController.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int plannedStations = 0;
    std::vector<Vector2> positions;
    int spawned = 0;
    int overcrowdedId = -1;
    int overcrowdedHour = -1; // absolute game hour
    bool anyTimerRan = false;
};

struct CityLifeFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> london;

    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        // The view's origin is a fraction of the world's free margin (-1..1 on each axis); the authored start
        // area is in world units, which would put the view far outside the world. Its tenth-of-a-unit
        // equivalent keeps the view near the centre, as the map intends.
        london->SetStartArea(Rect(-0.12f, -0.09f, 0.24f, 0.18f));
    }

    // Frames of 1/60 s until a station overcrowds or `days` game days have passed.
    Outcome Live(GameMode mode, int days) {
        KQRandom::Seed(11);
        Engine::Get().Random().Seed(11);
        SimTest::FakeGame game;
        game.mode = mode;
        game.zoomStart = london->StartZoom();
        game.zoomEnd = london->EndZoom();
        game.zoomEndTime = static_cast<float>(london->ZoomDelay() + london->ZoomDuration()) * 20.0f;
        SpawnController controller(game);
        game.onOverflowStart = [&controller](Station& station) { controller.HandleStationOverflow(station); };
        Randomator random(20240601u);
        City city(*london, &random, 0, false);
        city.SetGame(&game);
        city.Start(false);
        Outcome outcome;
        outcome.plannedStations = city.NumStations();
        for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
            if (const Station* station = city.GetSlot(slot)) {
                outcome.positions.push_back(station->Position());
            }
        }
        TimeInterval frame = SimTest::Step(1.0f / 60.0f);
        int frames = days * 20 * 60;
        for (int i = 0; i < frames; ++i) {
            city.ScheduleAudioEvents(0.1f);
            city.Update(frame);
            for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
                const Station* station = city.GetSlot(slot);
                outcome.anyTimerRan = outcome.anyTimerRan || (station && station->ExpiryTimer());
            }
            if (const Station* over = city.OvercrowdedStation()) {
                outcome.overcrowdedId = over->Id();
                outcome.overcrowdedHour = static_cast<int>(city.Clock().GetAbsoluteHour(0.0f));
                break;
            }
        }
        outcome.spawned = city.NewPeepCount();
        city.SetGame(nullptr);
        city.Release();
        return outcome;
    }
};

} // namespace

TEST_F(CityLifeFixture, ClassicLondonOvercrowdsAtTheSameStationAndHourOnEveryRun) {
    Outcome first = Live(GameMode::CLASSIC, 30);
    EXPECT_GT(first.plannedStations, static_cast<int>(london->Stations().size()) + 10); // the future is planned
    EXPECT_GT(first.spawned, 0);
    ASSERT_NE(first.overcrowdedId, -1);
    Outcome second = Live(GameMode::CLASSIC, 30);
    EXPECT_EQ(second.plannedStations, first.plannedStations);
    EXPECT_EQ(second.positions, first.positions);
    EXPECT_EQ(second.spawned, first.spawned);
    EXPECT_EQ(second.overcrowdedId, first.overcrowdedId);
    EXPECT_EQ(second.overcrowdedHour, first.overcrowdedHour);
    RecordProperty("overcrowdedStation", first.overcrowdedId);
    RecordProperty("overcrowdedHour", first.overcrowdedHour);
    RecordProperty("plannedStations", first.plannedStations);
    RecordProperty("spawned", first.spawned);
}

TEST_F(CityLifeFixture, ZenLondonNeverOvercrowds) {
    Outcome zen = Live(GameMode::ZEN, 6);
    EXPECT_GT(zen.plannedStations, static_cast<int>(london->Stations().size()));
    EXPECT_GT(zen.spawned, 0);
    EXPECT_EQ(zen.overcrowdedId, -1);
    EXPECT_FALSE(zen.anyTimerRan);
}
