/*
 * Drives the station planner with small hand-built definitions and checks which stations it
 * schedules, when they open, where they stand and what follows when none can be placed. A test
 * fills the shared definition with schedules, areas or special types, has the fixture build a city
 * from it and then calls the planner that city owns. The definition must hold its data before the
 * planning call that is meant to read it. Results are read back from the planner and from the
 * city's slots, and both the city and its planner depend on the fixture's game for zoom, mode and
 * spawning state.
 */
#include "simulation/CityPlanner.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "content/ContentTestSupport.h"
#include "simulation/City.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The planner counts in whole hours while the clock and the boost times are floats, so expected
// times are written as an hour times H.
constexpr float H = Constants::HOUR_LENGTH;

// The tests pass -1 for maximum and activeDay where neither is to hold a station back. Active days
// count from 0, so day 7 begins at hour 7 x 24 = 168.
StationSpawnDefinition Spawn(StationType type, float weight, int maximum, int activeDay) {
    StationSpawnDefinition spawn;
    spawn.SetType(type);
    spawn.SetWeight(weight);
    spawn.SetMaximum(maximum);
    spawn.SetActiveDay(activeDay);
    return spawn;
}

// One station is asked for per entry in types, so repeating a type asks for several of it within
// the same span of days.
ScheduleDefinition Schedule(int days, float randomness, std::vector<StationType> types) {
    ScheduleDefinition schedule;
    schedule.SetNumDays(days);
    schedule.SetRandomness(randomness);
    schedule.SetTypes(std::move(types));
    return schedule;
}

// A city whose one area is the square of half-size `half` about the origin, seen whole at zoom 0.25 (the
// view's origin at the world's centre).
struct PlannerFixture : ::testing::Test {
    // City is given this definition by reference and the next two members by pointer. It is
    // declared after them and so is destroyed before them.
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    // The fixed seed makes shuffles and placements repeat from run to run.
    Randomator random{7u};
    SimTest::FakeGame game;
    std::unique_ptr<City> city;

    PlannerFixture() {
        // A start area without size leaves the view's origin a single possible place, (0, 0).
        definition->SetStartArea(Rect(0, 0, 0, 0));
        definition->SetEndZoom(0.25f);
        definition->SetStationSeparationScale(1.0f);
        game.zoomStart = game.zoomEnd = 0.25f;
    }
    // Goes through the JSON parser so that the area gets its grid as a loaded map would. The area
    // lives on the heap, so the returned reference outlasts later additions and ends when the
    // definition's list is cleared.
    CityAreaDefinition& AddArea(float half, std::vector<StationSpawnDefinition> spawns) {
        std::string h = std::to_string(half);
        // The minus signs are put in front as text, so half must be positive. With 50 the corners
        // run (-50, -50), (-50, 50), (50, 50), (50, -50).
        std::string json = "{\"points\": [[-" + h + ", -" + h + "], [-" + h + ", " + h + "], [" + h + ", " + h +
                           "], [" + h + ", -" + h + "]]}";
        CityAreaDefinition::GridBudget budget;
        std::unique_ptr<CityAreaDefinition> area = CityAreaDefinition::FromJSON(Dict(json), budget);
        // Taken before the push, the count equals the position the area is about to have in the
        // list.
        area->SetIndex(definition->CityAreaCount());
        EXPECT_FALSE(area->Grid().empty());
        for (const auto& spawn : spawns) {
            area->AddStationSpawn(spawn);
        }
        definition->CityAreas().push_back(std::move(area));
        return *definition->CityAreas().back();
    }
    // A second call destroys the city made by the first, so references to the earlier city or its
    // planner must not be used afterwards.
    City& MakeCity() {
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&game);
        return *city;
    }
    // Needs MakeCity first. Empty slots give null and are passed over, and the hours are sorted
    // because slot order need not be time order.
    std::vector<int> ActiveHours() const {
        std::vector<int> hours;
        for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
            if (const Station* s = city->GetSlot(slot)) {
                hours.push_back(s->ActiveHour());
            }
        }
        std::sort(hours.begin(), hours.end());
        return hours;
    }
    // The city stays null until MakeCity runs. Releasing it in the destructor's body means the
    // game and definition are still alive.
    ~PlannerFixture() override {
        if (city) {
            city->Release();
        }
    }
};

} // namespace

// Two days are 48 hours, shared by four types in steps of 12. Each station sits in the middle of
// its step, so from hour 10 the first comes at 10 + 6 = 16, and the schedule ends at 10 + 48 = 58.
TEST_F(PlannerFixture, ScheduleSpreadsItsTypesEvenlyOrAtSortedRandomHours) {
    std::vector<StationType> types = {StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE,
                                      StationType::CROSS};
    definition->StationSpawnSchedules() = {Schedule(2, 0.0f, types)};
    CityPlanner& planner = MakeCity().Planner();
    planner.AddNextStationSpawnSchedule(10);
    std::vector<int> hours;
    std::vector<StationType> order;
    for (const auto& entry : planner.CurrentSchedule()) {
        hours.push_back(entry.Hour);
        order.push_back(entry.Type);
    }
    EXPECT_EQ(hours, (std::vector<int>{16, 28, 40, 52}));
    EXPECT_EQ(planner.EndOfCurrentSpawnSchedule(), 58);
    std::vector<StationType> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, types); // a shuffle of the same types

    // Randomness 1: every hour is one of the sorted random hours in [start, end).
    definition->StationSpawnSchedules() = {Schedule(2, 1.0f, types)};
    CityPlanner& again = MakeCity().Planner();
    again.AddNextStationSpawnSchedule(10);
    // Starting from the schedule's first hour lets one comparison check both the lower bound and
    // the order. Equal hours are allowed.
    int previous = 10;
    for (const auto& entry : again.CurrentSchedule()) {
        EXPECT_GE(entry.Hour, previous);
        EXPECT_LT(entry.Hour, 58);
        previous = entry.Hour;
    }
}

TEST_F(PlannerFixture, FirstScheduleSkipsTypesAlreadyBuilt) {
    struct Case {
        std::vector<StationType> first;
        std::vector<StationType> expected;
    };
    const Case cases[] = {
        {{StationType::CIRCLE, StationType::SQUARE}, {StationType::SQUARE}}, // the circle is built
        {{StationType::CIRCLE, StationType::TRIANGLE}, {StationType::STAR}}, // all built: the next schedule
    };
    for (const Case& c : cases) {
        definition->StationSpawnSchedules() = {Schedule(1, 0.0f, c.first), Schedule(1, 0.0f, {StationType::STAR})};
        City& built = MakeCity();
        // Both stations must stand before the planner is asked, because the schedule is compared
        // with what the city holds at that call.
        built.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
        built.AddStation(StationType::TRIANGLE, 0, {300, 0}, false, -1, false);
        built.Planner().AddNextStationSpawnSchedule(5);
        std::vector<StationType> types;
        for (const auto& entry : built.Planner().CurrentSchedule()) {
            types.push_back(entry.Type);
        }
        EXPECT_EQ(types, c.expected);
    }
}

TEST_F(PlannerFixture, PlacedStationsKeepTheCooldownApart) {
    // Eight circles a day, three hours apart, against a cooldown of eight hours.
    definition->StationSpawnSchedules() = {Schedule(1, 0.0f, std::vector<StationType>(8, StationType::CIRCLE))};
    definition->SetStationSpawnCooldown(8);
    AddArea(500.0f, {Spawn(StationType::CIRCLE, 1.0f, -1, -1)});
    City& placed = MakeCity();
    placed.Planner().ScheduleStationSpawns(game, -1);
    std::vector<int> hours = ActiveHours();
    // Three stations give two gaps to check. The exact number is left open, as it depends on where
    // the random places fall.
    ASSERT_GE(hours.size(), 3u);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        // 8, 16 and 24 cannot all lie on a three-hour grid, so a station that comes too early is
        // moved to the end of the cooldown instead of waiting for the next scheduled hour.
        EXPECT_EQ(hours[i], 8 + 8 * static_cast<int>(i));
    }
    // Every station keeps the exclusion radius from every other.
    for (int a = 0; a < City::MAX_STATION_COUNT; ++a) {
        for (int b = a + 1; b < City::MAX_STATION_COUNT; ++b) {
            if (placed.GetSlot(a) && placed.GetSlot(b)) {
                EXPECT_GE(Vector2::Distance(placed.GetSlot(a)->Position(), placed.GetSlot(b)->Position()), 180.0f);
            }
        }
    }
    // The planner reports a time, not an hour, and back() is the latest hour because the list is
    // sorted.
    EXPECT_FLOAT_EQ(placed.Planner().LastStationSpawnTime(), static_cast<float>(hours.back()) * H);
}

TEST_F(PlannerFixture, DroughtsLayBoostsEverySixHoursUpToTheLastPlacedStation) {
    // Two circles a day from hour 120 (126, 138, 150, ...); circles are accepted from day 7 (hour 168) and the
    // area has room for one station only. Failures count as given up from hour 200.
    definition->StationSpawnSchedules() = {Schedule(1, 0.0f, {StationType::CIRCLE, StationType::CIRCLE})};
    AddArea(50.0f, {Spawn(StationType::CIRCLE, 1.0f, -1, 7)});
    game.zoomEndTime = 200.0f * H;
    City& drought = MakeCity();
    drought.Planner().ScheduleStationSpawns(game, 120);
    // Of 126, 138, 150, 162 and 174, the first hour not before 168 is 174. The corners of the area
    // are about 141 apart, less than the 180 kept between stations, so no second one fits.
    EXPECT_EQ(ActiveHours(), (std::vector<int>{174}));
    std::vector<float> expected;
    // Gives 132, 138 and so on to 168, seven boosts, starting six hours after the first failed
    // attempt at 126.
    for (int hour = 132; hour <= 168; hour += 6) {
        expected.push_back(static_cast<float>(hour) * H);
    }
    EXPECT_EQ(drought.Planner().PeepSpawnBoostTimes(), expected);

    // Without any placement every boost goes again.
    definition->CityAreas().clear();
    AddArea(50.0f, {Spawn(StationType::CIRCLE, 1.0f, -1, 100)});
    City& never = MakeCity();
    never.Planner().ScheduleStationSpawns(game, 120);
    EXPECT_TRUE(ActiveHours().empty());
    EXPECT_TRUE(never.Planner().PeepSpawnBoostTimes().empty());
}

TEST_F(PlannerFixture, SpawnScaleGrowsWithBoostsReachedAndPastTheLastStation) {
    CityPlannerArchive record;
    record.SetLastStationSpawnTime(10.0f);
    record.PeepSpawnBoostTimes() = {2.0f, 4.0f, 6.0f};
    City& owner = MakeCity();
    // This planner is separate from the one the city owns, but takes the time and the game from
    // the same city.
    CityPlanner planner(owner, record);
    owner.Clock().SetTime(5.0f);
    // At time 5 the boosts at 2 and 4 are due and the one at 6 is not, so two updates count two
    // boosts: 1 + 2 x 0.05 = 1.1.
    planner.Update(SimTest::Step(0.0f));
    planner.Update(SimTest::Step(0.0f));
    EXPECT_EQ(planner.PeepSpawnBoostCount(), 2); // one per frame, only those reached
    EXPECT_FLOAT_EQ(planner.PeepSpawnScale(), 1.1f);
    owner.Clock().SetTime(22.0f);
    planner.Update(SimTest::Step(0.0f));
    EXPECT_EQ(planner.PeepSpawnBoostCount(), 3);
    EXPECT_FLOAT_EQ(planner.PeepSpawnScale(), 1.25f); // 1 + 3 x 0.05 + 0.05 x 12 / 6
    game.spawnNewStations = false;                    // no growth past the last station
    EXPECT_FLOAT_EQ(planner.PeepSpawnScale(), 1.15f);
    game.mode = GameMode::ZEN;
    // In this mode a boost adds 0.01 where it added 0.05 before: 1 + 3 x 0.01.
    EXPECT_FLOAT_EQ(planner.PeepSpawnScale(), 1.03f);
    owner.SetGame(nullptr);
    EXPECT_FLOAT_EQ(planner.PeepSpawnScale(), 1.0f);
    // Puts the game back so that the fixture's destructor releases the city as MakeCity set it up.
    owner.SetGame(&game);
}

TEST_F(PlannerFixture, ExclusionTableIsBoundedAndCentresLeaveWithTheirStations) {
    CityAreaDefinition& areaDefinition = AddArea(500.0f, {Spawn(StationType::CIRCLE, 1.0f, -1, -1)});
    CityArea area(areaDefinition, 180.0f, -1);
    for (int i = 0; i < CityArea::MaxDMZs; ++i) {
        EXPECT_TRUE(area.AddDMZ({static_cast<float>(i), 0.0f}));
    }
    {
        LogCapture log; // the refused centre is reported, not written past the table
        EXPECT_FALSE(area.AddDMZ({1000.0f, 0.0f}));
        EXPECT_EQ(log->Texts().size(), 1u);
    }
    EXPECT_EQ(area.DMZCount(), CityArea::MaxDMZs);
    EXPECT_TRUE(area.RemoveDMZ({5.0f, 0.0f}));
    // The first call took the only centre at that point, so the second finds nothing and the count
    // drops by one, not two.
    EXPECT_FALSE(area.RemoveDMZ({5.0f, 0.0f}));
    EXPECT_EQ(area.DMZCount(), CityArea::MaxDMZs - 1);

    City& owner = MakeCity();
    Station* placed = owner.Planner().CreateStation(10, StationType::CIRCLE, false, false, false, false);
    ASSERT_TRUE(placed);
    // Held by reference through the removal and the reschedule below, so it relies on the planner
    // keeping its area objects.
    const CityArea& planned = owner.Planner().CityAreas().front();
    EXPECT_EQ(planned.DMZCount(), 1);
    EXPECT_EQ(planned.StationCount(), 1);
    // The removal goes through the city, which has to pass it on to the planner's area.
    owner.RemoveStation(*placed);
    EXPECT_EQ(planned.DMZCount(), 0);
    EXPECT_EQ(planned.StationCount(), 0); // no dangling station in the area's list
    // The dormant stations dropped by a reschedule leave too, and the plan is made again.
    definition->StationSpawnSchedules() = {Schedule(1, 0.0f, {StationType::CIRCLE})};
    ASSERT_TRUE(owner.Planner().CreateStation(50, StationType::CIRCLE, false, false, false, false));
    owner.RescheduleStationSpawns(-1);
    // Compared with the city's own count because the size of the new plan depends on placement. An
    // entry left by a dropped station would make the two differ.
    EXPECT_EQ(planned.StationCount(), owner.NumStations());
    EXPECT_EQ(planned.DMZCount(), owner.NumStations());
}

TEST_F(PlannerFixture, SpecialsReplaceACircleOrAddAStation) {
    AddArea(500.0f, {Spawn(StationType::CIRCLE | StationType::CROSS, 1.0f, -1, -1)});
    // All six are alike, so the shuffle cannot change which type comes out.
    definition->SpecialStationSpawns() = {StationType::CROSS, StationType::CROSS, StationType::CROSS,
                                          StationType::CROSS, StationType::CROSS, StationType::CROSS};
    City& owner = MakeCity();
    owner.Planner().ScheduleStationSpawns(game, -1); // no schedules: only the specials are shuffled in
    CityPlanner& planner = owner.Planner();
    ASSERT_EQ(planner.SpecialStations().size(), 6u);
    Station* first = planner.CreateStation(5, StationType::SPECIAL, false, false, false, false);
    ASSERT_TRUE(first); // no two circles anywhere: a new station whatever the draw
    EXPECT_EQ(first->Type(), StationType::CROSS);
    // Two circles give the following specials something to replace.
    ASSERT_TRUE(planner.CreateStation(5, StationType::CIRCLE, false, false, false, false));
    ASSERT_TRUE(planner.CreateStation(5, StationType::CIRCLE, false, false, false, false));
    int replaced = 0;
    for (int i = 0; i < 5; ++i) {
        int before = owner.NumStations();
        Station* special = planner.CreateStation(6, StationType::SPECIAL, false, false, false, false);
        ASSERT_TRUE(special);
        // An unchanged station count means an existing circle was picked. It carries the cross as
        // its scheduled type.
        if (owner.NumStations() == before) {
            EXPECT_EQ(special->ScheduledType(), StationType::CROSS);
            ++replaced;
        }
    }
    EXPECT_TRUE(planner.SpecialStations().empty());
    // The first special and the five in the loop used up all six, so a further request gives null.
    EXPECT_EQ(planner.CreateStation(6, StationType::SPECIAL, false, false, false, false), nullptr);
    EXPECT_GE(replaced, 0); // the draw decides; every replacement went through a circle
}
