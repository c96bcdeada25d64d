// A resumed game's stations and planner: what the saved record lets them make back of the spawns and spawn rates
// the saved game had, which the record itself does not hold.

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Constants.h"
#include "framework/KQRandom.h"
#include "save/CityArchive.h"
#include "save/PeepArchive.h"
#include "simulation/City.h"
#include "simulation/CityPlanner.h"
#include "simulation/Clock.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/StationSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr float H = Constants::HOUR_LENGTH;

// The clock time of an absolute game hour (day x 24 + hour of the day).
float At(float hour) {
    return hour * H;
}

std::vector<std::pair<int, StationType>> Pending(const std::vector<PeepSpawn>& spawns) {
    std::vector<std::pair<int, StationType>> hours;
    for (const PeepSpawn& spawn : spawns) {
        hours.emplace_back(static_cast<int>(std::lround(spawn.AudioScheduleTime() / H)), spawn.PeepType());
    }
    return hours;
}

struct ResumeFixture : ::testing::Test {
    GlobalStateGuard guard; // the shared random source is seeded below
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{7u};
    SimTest::FakeGame game;
    std::unique_ptr<City> city;

    ResumeFixture() {
        KQRandom::SetState(std::mt19937_64(11u));
        game.spawnNewStations = false; // the planner's rate stays 1 unless a test gives it boosts
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
    }
    ~ResumeFixture() override { city->Release(); }

    std::unique_ptr<City> SaveAndRestore() {
        BinaryWriter writer;
        city->CreateArchive()->ToStream(writer);
        std::vector<std::uint8_t> bytes = writer.Take();
        BinaryReader reader(bytes);
        const CityDefinition* known = definition.get();
        std::unique_ptr<CityArchive> record =
            CityArchive::FromStream(reader, [known](std::string_view) { return known; });
        EXPECT_TRUE(record);
        return record ? City::FromArchive(&game, *record, &random) : nullptr;
    }
};

} // namespace

TEST_F(ResumeFixture, ASchedulesSpawnsStillToComeAreMadeBackFromTheClock) {
    // Day 0 is a Monday of week 0 (tension 1); day 1 has tension 1.0048, so its counts draw (fractions near 0,
    // and the seeded shared source draws above them).
    const StationSchedule schedule({{8, DayType::ANY, StationType::TRIANGLE, 6.0f},
                                    {22, DayType::ANY, StationType::CIRCLE, 4.0f},
                                    {12, DayType::WEEKEND, StationType::SQUARE, 4.0f}});
    using P = std::vector<std::pair<int, StationType>>;
    constexpr StationType T = StationType::TRIANGLE;
    constexpr StationType C = StationType::CIRCLE;
    struct Case {
        const char* name;
        float since; // when the station's list was begun
        float now;
        float scale;
        P expected;
    };
    const Case cases[] = {
        {"the rest of a row whose hour has passed, and a row to come",
         Clock::CityStartTime,
         At(11.5f),
         1.0f,
         {{12, T}, {14, T}, {16, T}, {18, T}, {22, C}, {24, C}, {26, C}, {28, C}}},
        {"a station opened after a row's hour made nothing of it",
         At(9.0f),
         At(11.5f),
         1.0f,
         {{22, C}, {24, C}, {26, C}, {28, C}}},
        {"yesterday's spawns past midnight come before today's",
         Clock::CityStartTime,
         At(24.5f),
         1.0f,
         {{26, C}, {28, C}, {32, T}, {34, T}, {36, T}, {38, T}, {40, T}, {42, T}, {46, C}, {48, C}, {50, C}, {52, C}}},
        {"a lower rate makes fewer", Clock::CityStartTime, At(11.5f), 0.5f, {{12, T}, {22, C}, {24, C}}},
        {"a clock before the list was begun makes nothing", At(12.0f), At(11.5f), 1.0f, {}},
    };
    for (const Case& c : cases) {
        city->Clock().SetTime(c.now);
        std::vector<PeepSpawn> spawns;
        const std::uint64_t seed = random.CurrentSeed();
        schedule.RestoreSpawns(
            *city, c.since, [&c](float) { return c.scale; }, spawns);
        EXPECT_EQ(Pending(spawns), c.expected) << c.name;
        EXPECT_EQ(random.CurrentSeed(), seed) << c.name; // the game's sequence goes on untouched
    }
}

TEST_F(ResumeFixture, ADamagedClockOrRateMakesBackABoundedList) {
    const StationSchedule schedule({{8, DayType::ANY, StationType::TRIANGLE, 5.0f}});
    struct Case {
        float now;
        float scale;
    };
    const Case cases[] = {{At(30.0f), 1e30f}, {At(30.0f), std::nanf("")}, {At(30.0f), -5.0f},
                          {1e30f, 1.0f},      {std::nanf(""), 1.0f},      {At(24.0f * 5000.0f), 1e6f}};
    for (const Case& c : cases) {
        city->Clock().SetTime(c.now);
        std::vector<PeepSpawn> spawns;
        schedule.RestoreSpawns(
            *city, Clock::CityStartTime, [&c](float) { return c.scale; }, spawns);
        EXPECT_LE(spawns.size(), StationSchedule::MaxHeldRoom) << c.now << " " << c.scale;
    }
}

TEST_F(ResumeFixture, AResumedStationHoldsTheSpawnsOfItsDayAndDoesNotMakeThemAgain) {
    // A triangle station's Monday: one passenger for a circle at 18:00 (day 0 eases every rate to 1). It opens
    // at 05:00 and is saved at noon.
    Station* station = city->AddStation(StationType::TRIANGLE, 0, {0, 0}, false, -1, false);
    ASSERT_TRUE(station);
    station->Update(SimTest::Step(0.0f));
    city->Clock().SetTime(At(12.0f));
    const auto uninterrupted = Pending(station->PeepSpawns());
    ASSERT_EQ(uninterrupted, (std::vector<std::pair<int, StationType>>{{18, StationType::CIRCLE}}));

    std::unique_ptr<City> resumed = SaveAndRestore();
    ASSERT_TRUE(resumed);
    Station* back = resumed->GetStationById(station->Id());
    ASSERT_TRUE(back);
    EXPECT_EQ(Pending(back->PeepSpawns()), uninterrupted);
    // Its day's pass is done: the next update draws nothing from the game's sequence and adds nothing.
    const std::uint64_t seed = random.CurrentSeed();
    back->Update(SimTest::Step(0.0f));
    EXPECT_EQ(random.CurrentSeed(), seed);
    EXPECT_EQ(Pending(back->PeepSpawns()), uninterrupted);
    resumed->Release();
}

TEST_F(ResumeFixture, OnlyAnOpenStationWithSpawningOnMakesItsSpawnsBack) {
    Station* later = city->AddStation(StationType::TRIANGLE, 14, {50, 0}, false, -1, false);
    Station* off = city->AddStation(StationType::TRIANGLE, 0, {-50, 0}, false, -1, false);
    ASSERT_TRUE(later && off);
    off->SetAreSpawnsSuppressed(true);
    city->Clock().SetTime(At(12.0f));
    std::unique_ptr<City> resumed = SaveAndRestore();
    ASSERT_TRUE(resumed);
    for (Station* station : {later, off}) {
        EXPECT_TRUE(resumed->GetStationById(station->Id())->PeepSpawns().empty()) << station->Id();
    }
    // The station that opens later makes the rest of its day when it opens, as in the uninterrupted game.
    Station* opening = resumed->GetStationById(later->Id());
    resumed->Clock().SetTime(At(14.5f));
    opening->Update(SimTest::Step(0.0f));
    ASSERT_TRUE(opening->IsActive());
    EXPECT_EQ(Pending(opening->PeepSpawns()), (std::vector<std::pair<int, StationType>>{{18, StationType::CIRCLE}}));
    resumed->Release();
}

TEST_F(ResumeFixture, AResumedPlannerCountsTheBoostsItsClockHasPassed) {
    // Boosts at 10, 20 and 30 s before the last planned station at 40 s; the game saved at 25 s had reached two.
    game.spawnNewStations = true;
    CityPlannerArchive plan;
    plan.SetLastStationSpawnTime(40.0f);
    plan.PeepSpawnBoostTimes() = {10.0f, 20.0f, 30.0f};
    CityArchive record(definition.get());
    record.SetPlanner(plan);
    record.SetTime(25.0f);
    std::unique_ptr<City> resumed = City::FromArchive(&game, record, &random);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->Planner().PeepSpawnBoostCount(), 2);
    EXPECT_FLOAT_EQ(resumed->PeepSpawnScale(), 1.0f + 2 * game.PassengerSpawnBoost());
    // Earlier times of the same game, and past the last station every boost with the rise since it.
    EXPECT_FLOAT_EQ(resumed->PeepSpawnScaleAt(15.0f), 1.0f + game.PassengerSpawnBoost());
    EXPECT_FLOAT_EQ(resumed->PeepSpawnScaleAt(46.0f), 1.0f + 4 * game.PassengerSpawnBoost());
    resumed->Release();
}

TEST(ResumedPeep, ARidingPassengerHasBoardedSomewhereAndAWaitingOneOnlyWhereItWaits) {
    GlobalStateGuard guard;
    const Peep riding(nullptr, PeepArchive(4, StationType::SQUARE, 2, -1.0f));
    EXPECT_EQ(riding.VisitedStationsCount(), 1);
    const Peep waiting(nullptr, PeepArchive(5, StationType::SQUARE, -1, 12.0f));
    EXPECT_EQ(waiting.VisitedStationsCount(), 0);
}
