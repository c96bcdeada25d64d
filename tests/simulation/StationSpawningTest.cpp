#include "simulation/StationSchedule.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "base/Constants.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Peep.h"
#include "simulation/SpawnController.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr float H = Constants::HOUR_LENGTH;

struct SpawnFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{3u};
    SimTest::FakeGame game;
    SimTest::RecordingAudio audio;
    std::unique_ptr<City> city;

    explicit SpawnFixture(bool withGame = true) {
        city = std::make_unique<City>(*definition, &random, 0, false);
        if (withGame) {
            city->SetGame(&game);
        }
    }
    ~SpawnFixture() override { city->Release(); }
    Station& Make(StationType type = StationType::SQUARE, Vector2 position = {0, 0}) {
        return *city->AddStation(type, 0, position, false, -1, false);
    }
    void Fill(Station& station, int count, StationType type = StationType::CIRCLE) {
        for (int i = 0; i < count; ++i) {
            station.AddPeep(std::make_unique<Peep>(nullptr, type, city->NextPeepId()));
        }
    }
    // Hours of the spawns, as absolute hours.
    static std::vector<int> Hours(const std::vector<PeepSpawn>& spawns) {
        std::vector<int> hours;
        for (const PeepSpawn& spawn : spawns) {
            hours.push_back(static_cast<int>(std::lround(spawn.AudioScheduleTime() / H)));
        }
        return hours;
    }
    // A line through the stations in order.
    Line* MakeLine(int index, const std::vector<Station*>& stops) {
        Line* line = city->AddLine(stops[0], index, false, nullptr);
        Link* link = line->FirstLink();
        for (std::size_t j = 1; j < stops.size(); ++j) {
            link->End().SetStation(stops[j]);
            if (j + 1 < stops.size()) {
                link = line->AppendLink(link, LineDirection::FORWARDS, true);
            }
        }
        return line;
    }
};

// Breaches: a game (so that stations can stand over capacity) with line upgrades to build lines of their own
// indices.
struct BreachFixture : SpawnFixture {
    BreachFixture() {
        for (int i = 0; i < 7; ++i) {
            game.assets.AddAsset(AssetType::Line, false);
        }
    }
};

} // namespace

// ---- Daily schedules ----

TEST_F(SpawnFixture, ScheduleRowsBecomeTodaysSpawnsEveryTwoHours) {
    struct Case {
        PeepSpawnType row;
        std::vector<std::vector<int>> allowed; // any of these
        int draws;
    };
    const Case cases[] = {
        {{10, DayType::ANY, StationType::TRIANGLE, 1.0f}, {{10}}, 1},
        {{10, DayType::ANY, StationType::TRIANGLE, 2.5f}, {{10, 12}, {10, 12, 14}}, 1},
        {{22, DayType::ANY, StationType::TRIANGLE, 3.0f}, {{22, 24, 26}}, 1}, // past midnight: the next day
        {{3, DayType::ANY, StationType::TRIANGLE, 5.0f}, {{}}, 1},            // passed, yet it draws
        {{10, DayType::WEEKEND, StationType::TRIANGLE, 5.0f}, {{}}, 0},       // day 0 is a Monday
    };
    for (const Case& c : cases) {
        StationSchedule schedule({c.row});
        Randomator probe(random.CurrentSeed());
        for (int i = 0; i < c.draws; ++i) {
            probe.Generate();
        }
        std::vector<int> hours = Hours(schedule.CreateSpawns(*city, 1.0f));
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), hours), c.allowed.end()) << c.row.Hour();
        EXPECT_EQ(random.CurrentSeed(), probe.CurrentSeed()) << c.row.Hour();
    }
}

TEST_F(SpawnFixture, LargeScalesEaseInOverTheFirstWeek) {
    StationSchedule schedule({{23, DayType::ANY, StationType::TRIANGLE, 10.0f}});
    struct Case {
        int day;
        float scale;
        int low, high;
    };
    // Day 3 (a Thursday, tension 1.0144): 2 is used as sin(3/7) x 2 + 1 - sin(3/7) = 1.4155 -> 14.36.
    const Case cases[] = {{0, 2.0f, 10, 10}, {3, 2.0f, 14, 15}, {3, 0.8f, 8, 9}, {7, 2.0f, 20, 21}};
    for (const Case& c : cases) {
        city->Clock().SetTime(static_cast<float>(c.day) * 20.0f + 5.0f * H);
        std::size_t n = schedule.CreateSpawns(*city, c.scale).size();
        EXPECT_GE(n, static_cast<std::size_t>(c.low)) << c.day << " " << c.scale;
        EXPECT_LE(n, static_cast<std::size_t>(c.high)) << c.day << " " << c.scale;
    }
}

TEST_F(SpawnFixture, ADaysSpawnsTakeTheHeapOnceAtMostThoughTheyPileUpOverDays) {
    // Rows busy enough that each day's spawns run on for days (one every two hours).
    StationSchedule schedule({{1, DayType::ANY, StationType::TRIANGLE, 40.0f},
                              {6, DayType::ANY, StationType::CIRCLE, 25.0f},
                              {12, DayType::WEEKDAY, StationType::SQUARE, 30.5f}});
    std::vector<PeepSpawn> spawns;
    for (int day = 0; day < 5; ++day) {
        SCOPED_TRACE(day);
        city->Clock().SetTime(static_cast<float>(day) * 20.0f);
        const std::size_t before = spawns.size();
        {
            CountAllocations count;
            schedule.CreateSpawns(*city, 1.0f, spawns);
            EXPECT_LE(count.Count(), 1u);
        }
        EXPECT_GE(spawns.size(), before + 95);
    }
}

TEST_F(SpawnFixture, TheRoomHeldForASchedulesSpawnsCoversWhatIsStillPendingAtEveryMidnight) {
    // Rows at odd and even hours, on every day or some, busy enough to run on for days.
    StationSchedule schedule({{0, DayType::ANY, StationType::TRIANGLE, 30.0f},
                              {23, DayType::ANY, StationType::CIRCLE, 17.5f},
                              {7, DayType::WEEKDAY, StationType::SQUARE, 44.0f},
                              {12, DayType::WEEKEND, StationType::CIRCLE, 9.0f}});
    std::vector<PeepSpawn> spawns;
    std::size_t most = 0;
    for (int day = 0; day < 21; ++day) {
        SCOPED_TRACE(day);
        city->Clock().SetTime(static_cast<float>(day) * 20.0f);
        // What has come due by midnight has left the list.
        std::erase_if(spawns,
                      [day](const PeepSpawn& spawn) { return spawn.AudioScheduleTime() < day * 24 * H - 0.01f; });
        schedule.CreateSpawns(*city, 1.0f, spawns);
        most = std::max(most, spawns.size());
        EXPECT_LE(spawns.size(), schedule.HeldSpawns(*city, 1.0f));
        EXPECT_LE(spawns.size(), spawns.capacity());
    }
    EXPECT_GT(most, 150u); // days of spawns piled up
}

TEST_F(SpawnFixture, RoomHeldAheadIsCappedWhateverTheRates) {
    StationSchedule schedule({{5, DayType::ANY, StationType::TRIANGLE, 2.0f}});
    city->Clock().SetTime(10 * 20.0f); // past the first week, where large scales ease in
    struct Case {
        float scale;
        std::size_t room;
    };
    const Case cases[] = {{0.0f, 0u},
                          {-3.0f, 0u},
                          {std::numeric_limits<float>::quiet_NaN(), 0u},
                          {1e9f, StationSchedule::MaxHeldRoom},
                          {std::numeric_limits<float>::infinity(), StationSchedule::MaxHeldRoom}};
    for (const Case& c : cases) {
        EXPECT_EQ(schedule.HeldSpawns(*city, c.scale), c.room) << c.scale;
    }
    std::vector<PeepSpawn> spawns;
    schedule.CreateSpawns(*city, 1.0f, spawns);
    EXPECT_GE(spawns.capacity(), schedule.HeldSpawns(*city, 1.0f));
}

TEST_F(SpawnFixture, WeightedTypeNeedsAStationOfTheShape) {
    StationSchedule schedule(
        {{10, DayType::WEEKEND, StationType::TRIANGLE, 1.0f}, {10, DayType::ANY, StationType::CIRCLE, 3.0f}});
    EXPECT_EQ(schedule.WeightedRandomPeepType(*city), StationType::NONE);
    Make(StationType::TRIANGLE);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(schedule.WeightedRandomPeepType(*city), StationType::TRIANGLE); // days do not matter
    }
}

TEST_F(SpawnFixture, SpawnMakesOnePassengerOnce) {
    PeepSpawn spawn(*city, StationType::CIRCLE, 30);
    EXPECT_FLOAT_EQ(spawn.AudioScheduleTime(), 30.0f * H);
    EXPECT_FLOAT_EQ(spawn.Time(), 30.0f * H); // no audio environment: on the pulse
    int next = city->PeekNextPeepId();
    spawn.IsComplaintForced = true;
    Peep& first = spawn.GetPeep(*city);
    EXPECT_EQ(&spawn.GetPeep(*city), &first);
    EXPECT_EQ(city->PeekNextPeepId(), next + 1);
    EXPECT_TRUE(first.IsComplaintForced());
    EXPECT_TRUE(first.IsImpatient());
}

// ---- Accepting spawns ----

TEST_F(SpawnFixture, ZenDropsSpawnsOverCapacityWithGrowingProbability) {
    game.mode = GameMode::ZEN;
    Make(StationType::CIRCLE, {500, 0});
    struct Case {
        int waiting;
        double dropped;
    };
    const Case cases[] = {{5, 0.0}, {6, 1.0 / 3.0}, {7, 2.0 / 3.0}, {8, 1.0}};
    constexpr int trials = 1500;
    for (const Case& c : cases) {
        int drops = 0;
        for (int t = 0; t < trials; ++t) {
            Station& station = Make(StationType::SQUARE);
            Fill(station, c.waiting);
            station.AddPeepSpawn(PeepSpawn(*city, StationType::CIRCLE, 5));
            station.ScheduleAudioEvents(0.5f, false, false);
            drops += station.PeepSpawns().empty() ? 1 : 0;
            city->RemoveStation(station);
        }
        EXPECT_NEAR(static_cast<double>(drops) / trials, c.dropped, 0.06) << c.waiting;
    }
}

TEST_F(SpawnFixture, DueSpawnsAreJudgedOneLatencyAhead) {
    Station& station = Make(StationType::SQUARE);
    Make(StationType::CIRCLE, {500, 0});
    auto spawnAt = [&](int hour, StationType type = StationType::CIRCLE) {
        station.AddPeepSpawn(PeepSpawn(*city, type, hour));
    };
    // Not due yet: kept, not judged.
    spawnAt(7);
    station.ScheduleAudioEvents(0.5f, false, false);
    ASSERT_EQ(station.PeepSpawns().size(), 1u);
    EXPECT_FALSE(station.PeepSpawns()[0].IsScheduled);

    // A shape no station has is dropped unless forced.
    spawnAt(5, StationType::STAR);
    PeepSpawn forced(*city, StationType::STAR, 5);
    forced.IsForced = true;
    station.AddPeepSpawn(std::move(forced));
    station.ScheduleAudioEvents(0.5f, false, false);
    ASSERT_EQ(station.PeepSpawns().size(), 2u);
    EXPECT_TRUE(station.PeepSpawns()[1].IsForced);
    EXPECT_TRUE(station.PeepSpawns()[1].IsScheduled);
    EXPECT_EQ(audio.Count(AudioEventType::PeepAppears), 1);

    // Two stifled: the next two that would be accepted go, the third stays.
    station.StifleSpawn();
    station.StifleSpawn();
    spawnAt(5);
    spawnAt(5);
    spawnAt(5);
    station.ScheduleAudioEvents(0.5f, false, false);
    EXPECT_EQ(station.PeepSpawns().size(), 3u);
    EXPECT_EQ(station.StifledSpawns(), 0);

    // 17 waiting and one accepted pending: a further due spawn is dropped.
    Station& crowded = Make(StationType::SQUARE, {0, 300});
    Fill(crowded, 17);
    PeepSpawn accepted(*city, StationType::CIRCLE, 5);
    accepted.IsScheduled = true;
    crowded.AddPeepSpawn(std::move(accepted));
    crowded.AddPeepSpawn(PeepSpawn(*city, StationType::CIRCLE, 5));
    crowded.ScheduleAudioEvents(0.5f, false, false);
    EXPECT_EQ(crowded.PeepSpawns().size(), 1u);

    // Accepted passengers appear at their time and are counted.
    int before = station.PeepCount();
    city->Clock().SetTime(5.0f * H + 0.01f);
    station.Update(SimTest::Step(0.0f));
    EXPECT_EQ(station.PeepCount(), before + 2); // the forced star and the surviving circle
    EXPECT_EQ(city->NewPeepCount(), 2);
    EXPECT_EQ(std::count_if(station.PeepSpawns().begin(), station.PeepSpawns().end(),
                            [](const PeepSpawn& spawn) { return std::lround(spawn.AudioScheduleTime() / H) == 7; }),
              1); // hour 7, still pending
}

TEST_F(SpawnFixture, EverySpawnIsJudgedWhenDueAndAppearsOnceWhateverTheListOrder) {
    game.mode = GameMode::ZEN; // over capacity, spawns are dropped at random
    Make(StationType::CIRCLE, {500, 0});
    Station& station = Make(StationType::SQUARE);
    // Spawns over two and a half days in scrambled order, as the daily rows make them; some forced.
    for (int i = 0; i < 300; ++i) {
        PeepSpawn spawn(*city, i % 5 == 0 ? StationType::TRIANGLE : StationType::CIRCLE, 1 + (i * 37) % 60);
        spawn.IsForced = i % 5 == 0;
        station.AddPeepSpawn(std::move(spawn));
    }
    constexpr float Latency = 0.5f;
    int frame = 0;
    for (float t = 0.0f; t < 62.0f * H; t += 0.05f, ++frame) {
        SCOPED_TRACE(t);
        city->Clock().SetTime(t);
        if (frame % 7 == 0) {
            station.AddRandomPeep(false); // put in the middle of the list
        }
        station.ScheduleAudioEvents(Latency, false, false);
        for (const PeepSpawn& spawn : station.PeepSpawns()) {
            ASSERT_FALSE(spawn.IsSpent);
            if (!spawn.IsScheduled) {
                ASSERT_GT(spawn.AudioScheduleTime(), t + Latency); // due ones were judged
            }
        }
        station.Update(SimTest::Step(0.05f));
        int announced = 0;
        for (const PeepSpawn& spawn : station.PeepSpawns()) {
            if (spawn.IsScheduled) {
                ++announced;
                ASSERT_GT(spawn.Time(), t); // those whose time came appeared
            }
        }
        // Each announced passenger appears once.
        ASSERT_EQ(audio.Count(AudioEventType::PeepAppears), city->NewPeepCount() + announced);
        while (station.PeepCount() > 4) {
            station.Peeps().RemoveFront(); // riders taken away, so that the station keeps accepting
        }
    }
    EXPECT_GT(city->NewPeepCount(), 100);
}

TEST_F(SpawnFixture, ARateRisingToTheRoomsScaleTakesNoMoreHeap) {
    // A station's rate moves with its service between days; room is held for the highest rate it can reach.
    StationSchedule schedule(
        {{1, DayType::ANY, StationType::TRIANGLE, 40.0f}, {9, DayType::WEEKDAY, StationType::CIRCLE, 12.5f}});
    const float ceiling = 5.0f;
    const float scales[] = {0.3f, 0.3f, 5.0f, 1.0f, 5.0f, 5.0f, 0.3f, 5.0f, 5.0f, 5.0f, 2.0f, 5.0f, 5.0f, 5.0f};
    // The same day of the week, a week apart and past the weeks in which the clock's tension rises: only the
    // scale changes.
    auto dayOf = [](int k) { return 7 * (Clock::TENSION_MAX_WEEK + 1 + k) + 2; };
    std::vector<PeepSpawn> spawns;
    for (int k = 0; k < static_cast<int>(std::size(scales)); ++k) {
        SCOPED_TRACE(k);
        const int day = dayOf(k);
        city->Clock().SetTime(static_cast<float>(day) * 20.0f);
        std::erase_if(spawns, [day](const PeepSpawn& spawn) {
            return spawn.AudioScheduleTime() < static_cast<float>(day * 24) * H - 0.01f;
        });
        CountAllocations count;
        schedule.CreateSpawns(*city, scales[k], spawns, ceiling);
        // The first day finds the list empty; after it, every rate up to the ceiling fits the room held.
        if (k > 0) {
            EXPECT_EQ(count.Count(), 0u);
        }
        EXPECT_GE(spawns.capacity(), schedule.HeldSpawns(*city, ceiling));
    }
    // Without the ceiling, the first rise past the first day's rate takes the heap.
    std::vector<PeepSpawn> plain;
    city->Clock().SetTime(static_cast<float>(dayOf(0)) * 20.0f);
    schedule.CreateSpawns(*city, 0.3f, plain);
    city->Clock().SetTime(static_cast<float>(dayOf(1)) * 20.0f);
    CountAllocations count;
    schedule.CreateSpawns(*city, 5.0f, plain);
    EXPECT_GT(count.Count(), 0u);
}

TEST_F(SpawnFixture, StationsMakeTheirDaysSpawnsOnTheFirstUpdateOfTheDay) {
    Make(StationType::CIRCLE, {500, 0});
    Make(StationType::TRIANGLE, {-500, 0});
    Station& station = Make(StationType::SQUARE);
    station.Update(SimTest::Step(0.0f));
    EXPECT_GT(station.PeepSpawns().size(), 0u);
    std::size_t today = station.PeepSpawns().size();
    station.Update(SimTest::Step(0.0f));
    EXPECT_EQ(station.PeepSpawns().size(), today); // once a day
    station.SetAreSpawnsSuppressed(true);
    city->Clock().SetTime(25.0f);
    station.Update(SimTest::Step(0.0f));
    EXPECT_EQ(station.PeepSpawns().size(), today);
}

// ---- Breaches ----

TEST(SpawnController, BreachCountIsTheMeanFillInStepsBeyondTheOverfull) {
    struct Case {
        float sum;
        int stations, overfull, expected;
    };
    const Case cases[] = {
        {7.0f / 6.0f + 9 * 0.5f, 10, 1, 1}, // mean 0.567: 2 steps, 1 overfull
        {7.0f / 6.0f + 9 * 0.25f, 10, 1, 0},
        {10.0f, 10, 3, 2}, // mean 1: 5 steps
        {0.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpawnController::BreachCount(c.sum, c.stations, c.overfull), c.expected) << c.sum;
    }
}

TEST_F(BreachFixture, BreachPushesTheLeastFullCandidateThroughAnUnusedLine) {
    SpawnController controller(game);
    std::vector<Station*> stations;
    for (int i = 0; i < 10; ++i) {
        stations.push_back(&Make(StationType::SQUARE, {static_cast<float>(i) * 200.0f, 0}));
    }
    Make(StationType::CIRCLE, {0, 900}); // a shape for the breach's passengers
    // Ten stations of capacity 6: the overflowing one at 7, the rest at 3: k = 1, but no candidate.
    Fill(*stations[0], 7);
    for (int i = 1; i < 10; ++i) {
        Fill(*stations[static_cast<std::size_t>(i)], 3);
    }
    controller.HandleStationOverflow(*stations[0]);
    for (Station* s : stations) {
        EXPECT_FALSE(s->HasHadBreachTriggered());
    }
}

TEST_F(BreachFixture, BreachOrderAndLines) {
    SpawnController controller(game);
    Make(StationType::CIRCLE, {0, 900});
    Station& over = Make(StationType::SQUARE, {0, 0});
    Station& five = Make(StationType::SQUARE, {200, 0});
    Station& six = Make(StationType::SQUARE, {400, 0});
    std::vector<Station*> rest;
    for (int i = 0; i < 7; ++i) {
        rest.push_back(&Make(StationType::SQUARE, {static_cast<float>(i) * 200.0f, -300}));
    }
    Fill(over, 7);
    Fill(five, 5);
    Fill(six, 6);
    for (Station* s : rest) {
        Fill(*s, 2);
    }
    // Fills: 7/6 + 5/6 + 1 + 7 x 1/3 + 0 (circle) = 5.33 over 11 stations: 2 steps, one overfull: k = 1.
    MakeLine(0, {&over, rest[0]});
    MakeLine(1, {rest[1], &five});
    MakeLine(2, {rest[2], &six});
    controller.HandleStationOverflow(over);
    EXPECT_TRUE(five.HasHadBreachTriggered()); // the least full candidate first
    EXPECT_FALSE(six.HasHadBreachTriggered());
    EXPECT_EQ(five.PeepSpawns().size(), 2u); // one over capacity: 7 - 5
    EXPECT_EQ(rest[1]->StifledSpawns(), 1);  // stifled along its line, as far as it has stations
}

TEST_F(BreachFixture, CandidateOnTheOverflowingLineIsBreachedInTheSecondPass) {
    SpawnController controller(game);
    Make(StationType::CIRCLE, {0, 900});
    Station& over = Make(StationType::SQUARE, {0, 0});
    Station& shared = Make(StationType::SQUARE, {200, 0});
    Fill(over, 7);
    Fill(shared, 6);
    for (int i = 0; i < 8; ++i) {
        Fill(Make(StationType::SQUARE, {static_cast<float>(i) * 200.0f, -300}), 3);
    }
    // (7/6 + 1 + 8 x 0.5) / 11 = 0.56: two steps, one overfull: k = 1.
    MakeLine(0, {&over, &shared});
    controller.HandleStationOverflow(over);
    EXPECT_TRUE(shared.HasHadBreachTriggered());
    EXPECT_EQ(shared.PeepSpawns().size(), 1u);
}

TEST_F(SpawnFixture, BreachedStationGetsJustEnoughPassengersAndStiflesItsNeighbours) {
    Make(StationType::CIRCLE, {0, 900});
    Station& lone = Make(StationType::SQUARE, {0, 600});
    city->Clock().SetTime(5.3333333f * H); // 05:20
    Fill(lone, 5);
    lone.AddPeepSpawn(PeepSpawn(*city, StationType::CIRCLE, 6)); // due within 3 s
    lone.TriggerBreach(nullptr);                                 // no line: no stifling
    EXPECT_TRUE(lone.HasHadBreachTriggered());
    ASSERT_EQ(lone.PeepSpawns().size(), 2u);
    EXPECT_EQ(Hours(lone.PeepSpawns())[1], 8); // 6 + 1 - 5 - 1 = 1, the last: floor(5.33 + 1 + 2)

    // Along a line of seven: the third breached earlier and the fifth over capacity are passed over.
    std::vector<Station*> line;
    for (int i = 0; i < 7; ++i) {
        line.push_back(&Make(StationType::SQUARE, {static_cast<float>(i) * 200.0f, 0}));
    }
    MakeLine(0, line);
    line[3]->SetHasHadBreachTriggered(true);
    Fill(*line[5], 7);
    Station& second = *line[1];
    second.StifleSpawn();
    second.StifleSpawn(); // carried on: 2 + 7 to give, four stations to take them
    second.TriggerBreach(city->GetLine(0));
    EXPECT_EQ(second.StifledSpawns(), 0);
    std::vector<int> stifled;
    for (Station* s : line) {
        stifled.push_back(s->StifledSpawns());
    }
    EXPECT_EQ(stifled, (std::vector<int>{1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(second.PeepSpawns().size(), 7u);
}

// ---- Audio timing ----

TEST_F(SpawnFixture, LatentPassengerPulseFollowsTheRhythm) {
    city->OnPulse(8.333333f, 10);
    city->Clock().SetTime(8.7f);
    EXPECT_EQ(city->GetLatentPeepPulse(0.2f), 21);
    EXPECT_EQ(city->GetLatentPeepPulse(0.0f), 20);
    EXPECT_EQ(city->GetLatentPeepPulse(0.6f), 22);
}

TEST_F(SpawnFixture, OpeningAndHourlyEventsAreRaisedOnceAndOnTime) {
    Station& later = *city->AddStation(StationType::CIRCLE, 36, {0, 0}, false, -1, false); // opens at 30 - lead
    float opens = later.ActiveTime();
    city->Clock().SetTime(opens - 0.3f);
    later.ScheduleAudioEvents(0.2f, false, false);
    EXPECT_EQ(audio.Count(AudioEventType::StationSpawn), 0);
    city->Clock().SetTime(opens - 0.2f);
    later.ScheduleAudioEvents(0.2f, false, false);
    later.ScheduleAudioEvents(0.2f, false, false);
    EXPECT_EQ(audio.Count(AudioEventType::StationSpawn), 1);

    // Passengers beyond capacity complain once per hour in classic; zen once per stay.
    Station& full = Make(StationType::SQUARE, {400, 0});
    Fill(full, 8);
    city->Clock().SetTime(40.0f);
    full.ScheduleAudioEvents(0.0f, true, false);
    full.ScheduleAudioEvents(0.0f, true, false);
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), 2);
    city->Clock().SetTime(41.0f);
    full.ScheduleAudioEvents(0.0f, true, false);
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), 4);
    game.mode = GameMode::ZEN;
    city->Clock().SetTime(42.0f);
    full.ScheduleAudioEvents(0.0f, true, false);
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), 4);
}

// The city's pass skips a station only while no step of its scheduling could act: each step's events come
// through the pass as they come from the station itself, once.
TEST_F(SpawnFixture, TheCitysAudioPassMeetsEveryKindOfDueEvent) {
    Station& later = *city->AddStation(StationType::CIRCLE, 36, {0, 0}, false, -1, false);
    Station& changing = Make(StationType::TRIANGLE, {200, 0});
    changing.ScheduleTypeChange(StationType::STAR, 20);
    Station& full = Make(StationType::SQUARE, {400, 0});
    Fill(full, 8); // two beyond the capacity of 6
    Station& spawning = Make(StationType::SQUARE, {0, 300});
    struct Step {
        float time;
        float latency;
        AudioEventType type;
        int count; // of the type, so far
    };
    const float opens = later.ActiveTime();
    const float changes = changing.ScheduledTypeChangeTime();
    const Step steps[] = {
        {changes - 0.3f, 0.2f, AudioEventType::StationMutate, 0},
        {changes - 0.1f, 0.2f, AudioEventType::StationMutate, 1},
        {changes - 0.1f, 0.2f, AudioEventType::StationMutate, 1},
        {opens - 0.3f, 0.2f, AudioEventType::StationSpawn, 0},
        {opens - 0.2f, 0.2f, AudioEventType::StationSpawn, 1},
        {opens - 0.1f, 0.2f, AudioEventType::StationSpawn, 1},
    };
    for (const Step& step : steps) {
        city->Clock().SetTime(step.time);
        city->ScheduleAudioEvents(step.latency);
        EXPECT_EQ(audio.Count(step.type), step.count) << step.time;
    }
    // A new hour: the passengers beyond capacity complain, once within the hour.
    city->Clock().SetTime(39.5f * H);
    city->ScheduleAudioEvents(0.0f);
    const int before = audio.Count(AudioEventType::PeepImpatient);
    city->Clock().SetTime(40.0f * H);
    city->ScheduleAudioEvents(0.0f);
    const int complaints = audio.Count(AudioEventType::PeepImpatient);
    EXPECT_EQ(complaints, before + 2);
    city->Clock().SetTime(40.5f * H);
    city->ScheduleAudioEvents(0.0f);
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), complaints);
    city->Clock().SetTime(41.0f * H);
    city->ScheduleAudioEvents(0.0f);
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), complaints + 2);
    // An appearance within the hour, judged once it is one latency ahead.
    PeepSpawn spawn(*city, StationType::CIRCLE, 42);
    spawn.IsForced = true; // accepted, though no circle is open
    const float due = spawn.AudioScheduleTime();
    spawning.AddPeepSpawn(std::move(spawn));
    city->Clock().SetTime(due - 0.6f);
    city->ScheduleAudioEvents(0.5f);
    EXPECT_EQ(audio.Count(AudioEventType::PeepAppears), 0);
    city->Clock().SetTime(due - 0.4f);
    city->ScheduleAudioEvents(0.5f);
    EXPECT_EQ(audio.Count(AudioEventType::PeepAppears), 1);
    ASSERT_EQ(spawning.PeepSpawns().size(), 1u);
    EXPECT_TRUE(spawning.PeepSpawns()[0].IsScheduled);
}

TEST(StationAudioPass, WholeHoursAreTheOnesAStationCanHaveScheduled) {
    const float big = static_cast<float>(1 << 24);
    const std::pair<float, int> cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.999f, 0},
        {1.0f, 1},
        {41.5f, 41},
        {big - 1.0f, (1 << 24) - 1},
        {big, -1},
        {-0.5f, -1},
        {-1.0f, -1},
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {std::numeric_limits<float>::infinity(), -1},
    };
    for (const auto& [absoluteHour, hour] : cases) {
        EXPECT_EQ(Station::WholeHour(absoluteHour), hour) << absoluteHour;
    }
}

TEST_F(SpawnFixture, ShapeChangeWarningAndCountdownEvents) {
    Station& station = Make(StationType::CIRCLE);
    station.ScheduleTypeChange(StationType::STAR, 20); // clock time 16.67 less the lead
    city->Clock().SetTime(station.ScheduledTypeChangeTime() - 0.1f);
    station.ScheduleAudioEvents(0.2f, false, false);
    station.ScheduleAudioEvents(0.2f, false, false);
    EXPECT_EQ(audio.Count(AudioEventType::StationMutate), 1);

    // Over capacity in classic: the warning pulses every hour, once per hour however often it is asked.
    Station& full = Make(StationType::SQUARE, {300, 0});
    Fill(full, 7);
    full.Update(SimTest::Step(0.01f));
    ASSERT_TRUE(full.IsWarningActive());
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 1);
    city->Clock().SetTime(30.0f);
    full.ScheduleAudioEvents(0.0f, false, true);
    full.ScheduleAudioEvents(0.0f, false, true);
    EXPECT_EQ(audio.Count(AudioEventType::StationWarning), 1);
    EXPECT_FLOAT_EQ(full.NextWarningTime(), std::floor(30.0f / H) * H);
    full.ResumeAudio();
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 2);
    station.ResumeAudio(); // no countdown there
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 2);
    city->ResumeAudio(); // the city resumes every station's sounds: the countdown music comes back
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 3);
}

TEST_F(SpawnFixture, SpawnScaleTakesCentralityAndServiceWhereTheModeSaysSo) {
    Station& station = Make(StationType::SQUARE, {400, 300});
    float base = city->PeepSpawnScale() * station.Centrality();
    EXPECT_FLOAT_EQ(station.PeepSpawnScale(), base); // classic: service has no effect
    game.mode = GameMode::SANDBOX;
    station.AdjustService(0.5f);
    EXPECT_FLOAT_EQ(station.PeepSpawnScale(), city->PeepSpawnScale() * station.Centrality() * 1.5f);
    station.SetArePeepSpawnsBoosted(true);
    EXPECT_FLOAT_EQ(station.PeepSpawnScale(), city->PeepSpawnScale() * station.Centrality() *
                                                  (1.5f + Constants::SandboxBoostedPeepSpawnMultiplier()));
}

TEST_F(SpawnFixture, TheSpawnScalesCeilingIsItsValueAtTheHighestService) {
    Station& station = Make(StationType::SQUARE, {400, 300});
    EXPECT_FLOAT_EQ(station.PeepSpawnScaleCeiling(), station.PeepSpawnScale()); // classic: service has no effect
    game.mode = GameMode::SANDBOX;
    for (const bool boosted : {false, true}) {
        station.SetArePeepSpawnsBoosted(boosted);
        const float boost = boosted ? Constants::SandboxBoostedPeepSpawnMultiplier() : 0.0f;
        const float ceiling = city->PeepSpawnScale() * station.Centrality() * (city->MaxService() + boost);
        for (const float delta : {-100.0f, 0.5f, 2.0f, 100.0f}) {
            station.AdjustService(delta);
            EXPECT_FLOAT_EQ(station.PeepSpawnScaleCeiling(), ceiling) << delta;
            EXPECT_LE(station.PeepSpawnScale(), ceiling) << delta;
        }
        EXPECT_FLOAT_EQ(station.PeepSpawnScale(), ceiling); // driven up to the highest service
    }
}

// The service stays between the floor and the ceiling of the game's mode now, whichever mode it rose in.
TEST_F(SpawnFixture, ServiceIsHeldUnderTheCeilingOfTheModeItIsAdjustedIn) {
    Station& station = Make(StationType::SQUARE, {400, 300});
    struct Case {
        GameMode rose; // the mode the service rose by 3 in
        GameMode now;
        float delta;
        float service; // afterwards
    };
    const float k = std::clamp(4.0f - Station::MinService, 0.0f, 1.0f);
    const Case cases[] = {
        {GameMode::CLASSIC, GameMode::CLASSIC, -0.01f, 4.0f + k * k * -0.01f}, // above the sandbox's ceiling
        {GameMode::CLASSIC, GameMode::SANDBOX, -0.01f, Constants::MaxServiceSandbox},
        {GameMode::CLASSIC, GameMode::SANDBOX, 0.0f, Constants::MaxServiceSandbox},
        {GameMode::CLASSIC, GameMode::CLASSIC, 10.0f, Constants::MaxService},
        {GameMode::SANDBOX, GameMode::SANDBOX, -0.01f, 2.5f + -0.01f},
        {GameMode::SANDBOX, GameMode::SANDBOX, -100.0f, Station::MinService},
    };
    for (const Case& c : cases) {
        game.mode = c.rose;
        station.AdjustService(-100.0f);
        station.AdjustService(0.7f + 3.0f); // from the floor to 4, or to the sandbox's 2.5
        game.mode = c.now;
        station.AdjustService(c.delta);
        EXPECT_FLOAT_EQ(station.Service(), c.service) << static_cast<int>(c.rose) << " " << c.delta;
    }
    game.mode = GameMode::CLASSIC;
}

TEST_F(SpawnFixture, RandomPassengersWantAnotherShapeOfTheCity) {
    Station& station = Make(StationType::SQUARE);
    station.AddRandomPeep(true); // no other shape in the city: nothing
    EXPECT_EQ(station.PeepCount(), 0);
    Make(StationType::CIRCLE, {400, 0});
    station.AddRandomPeep(true);
    ASSERT_EQ(station.PeepCount(), 1);
    EXPECT_EQ(station.GetPeep(0)->Type(), StationType::CIRCLE);
    city->Clock().SetTime(10.0f * H + 0.2f); // 10:12: for 12:00
    station.AddPeepSpawn(PeepSpawn(*city, StationType::CIRCLE, 14));
    station.AddRandomPeep(false);
    ASSERT_EQ(station.PeepSpawns().size(), 2u);
    EXPECT_EQ(Hours(station.PeepSpawns()), (std::vector<int>{12, 14})); // kept in order
    EXPECT_EQ(station.GetPendingPeepCount(StationType::CIRCLE | StationType::STAR), 2);
    EXPECT_EQ(station.GetPendingPeepCount(StationType::TRIANGLE), 0);
}
